// The parts of the code box that need no widget: the text's own queries and
// the edit history's rules, on Qt Core alone.
#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "textbox/edit_history.h"
#include "textbox/text_queries.h"

namespace bbcolour::desktop {
namespace {

// The text's units run a, CR, LF, b, CR, c, LF, d, line separator, e, ten in all; position 2 sits
// inside the CR LF pair and is not checked.
TEST(TextQueriesTest, BreaksAndParagraphs) {
    // CR LF is one break of two units (no caret stands between them); a
    // line separator is no break.
    const QString text = QString("a\r\nb\rc\nd") + QChar(QChar::LineSeparator) + "e";
    struct Case {
        // breakLength is the break that starts at the position, breakBefore the one that ends
        // there: position 3 has the two-unit CR LF before it, and position 7 has the single LF.
        int position, breakLength, breakBefore, paragraphStart, paragraphEnd;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 1}, {1, 2, 0, 0, 1}, {3, 0, 2, 3, 4}, {4, 1, 0, 3, 4},
        {5, 0, 1, 5, 6}, {6, 1, 0, 5, 6}, {7, 0, 1, 7, 10}, {8, 0, 0, 7, 10}, {10, 0, 0, 7, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(BreakLength(text, c.position), c.breakLength);
        EXPECT_EQ(BreakBefore(text, c.position), c.breakBefore);
        EXPECT_EQ(ParagraphStart(text, c.position), c.paragraphStart);
        EXPECT_EQ(ParagraphEnd(text, c.position), c.paragraphEnd);
        // AtParagraphEnd must agree with ParagraphEnd, and is true only where the position is its
        // own paragraph's end.
        EXPECT_EQ(AtParagraphEnd(text, c.position), c.paragraphEnd == c.position);
    }
}

TEST(TextQueriesTest, SurrogatePairsAreNeverSplit) {
    // The units are a at 0, a high surrogate at 1, its low half at 2, b at 3 and the unpaired low
    // surrogate at 4, so the size is 5.
    const QString text = QString::fromUtf8("a😀b") + QChar(0xDC00);  // and a lone low surrogate
    // Only position 2 splits a pair: it moves back to 1 or forward to 3. The lone surrogate at 4
    // has no partner, so 4 and 5 stay as they are.
    const int back[] = {0, 1, 1, 3, 4, 5}, forward[] = {0, 1, 3, 3, 4, 5};
    for (int position = 0; position <= text.size(); ++position) {
        EXPECT_EQ(OutsideSurrogatePair(text, position), back[position]) << position;
        EXPECT_EQ(OutsideSurrogatePair(text, position, true), forward[position]) << position;
    }
}

TEST(TextQueriesTest, TheFirstStrongCharacterGivesTheDirection) {
    // Digits, spaces and the emoji carry no direction, so the Hebrew or Arabic after them decides;
    // the left-to-right mark is strong itself and wins over the Hebrew after it; empty text counts
    // as left to right.
    const std::pair<const char*, bool> cases[] = {
        {"abc", false}, {"שלום", true},  {"123 سلام", true}, {"\u200Eש", false},
        {"😀ש", true},  {"", false},     {"a\nש", false},
    };
    for (const auto& [text, rightToLeft] : cases)
        EXPECT_EQ(ParagraphIsRightToLeft(QString::fromUtf8(text), 0), rightToLeft) << text;
    // Position 2 lies after the LF, in the second paragraph, so its Hebrew decides even though the
    // first paragraph starts with a.
    EXPECT_TRUE(ParagraphIsRightToLeft(QString::fromUtf8("a\nש"), 2)) << "each paragraph on its own";
}

// The edit history over a plain string, driven as the box drives it.
class History {
public:
    // Reset takes the text's length, so undo stops at the text set here.
    explicit History(const char* text) : text_(QString::fromUtf8(text)) { history_.Reset(int(text_.size())); }
    void Edit(EditHistory::Kind kind, int position, int removed, const char* inserted) {
        const QString with = QString::fromUtf8(inserted);
        // BeginStep comes before Record, and the removed text is read before the string changes,
        // in the same order TextBox::Edit and ChangeText use.
        history_.BeginStep(kind);
        history_.Record(position, text_.mid(position, removed), with, kind == EditHistory::Kind::Single);
        text_.replace(position, removed, with);
    }
    void Type(int position, const char* typed) { Edit(EditHistory::Kind::Single, position, 0, typed); }
    bool Undo() { return Replay(history_.Undo()); }
    bool Redo() { return Replay(history_.Redo()); }
    // The text after each undo, until there is nothing left to undo.
    std::vector<QString> Undone() {
        std::vector<QString> texts;
        while (Undo()) texts.push_back(text_);
        return texts;
    }
    const QString& Text() const { return text_; }
    bool PasteAtStartUndone() const { return pasteAtStartUndone_; }

private:
    // An empty optional means nothing was left to undo or redo; the text is then untouched and the
    // flag keeps its old value.
    bool Replay(std::optional<EditHistory::Replay> replay) {
        if (!replay) return false;
        // Changes apply in order, each one on the text the previous ones left.
        for (const TextChange& change : replay->changes) text_.replace(change.position, change.length, change.text);
        pasteAtStartUndone_ = replay->pasteAtStartUndone;
        return true;
    }

    QString text_;
    EditHistory history_;
    bool pasteAtStartUndone_ = false;
};

using Kind = EditHistory::Kind;

TEST(EditHistoryTest, WhatMergesIntoOneStep) {
    struct Case {
        const char* name;
        const char* start;
        std::function<void(History&)> edits;
        std::vector<QString> undone;  // the text after each undo
    };
    // Each case starts a fresh History. For example, Backspace at 3 and then at 2 turns abcd into
    // ab, and one undo brings back abcd.
    const Case cases[] = {
        {"typing is one step", "", [](History& h) { h.Type(0, "a"), h.Type(1, "b"), h.Type(2, "c"); }, {""}},
        {"a line break joins nothing, and nothing joins it", "",
         [](History& h) { h.Type(0, "a"), h.Type(1, "\n"), h.Type(2, "b"), h.Type(3, "c"); }, {"a\n", "a", ""}},
        {"typing elsewhere is a new step", "", [](History& h) { h.Type(0, "a"), h.Type(0, "b"); }, {"a", ""}},
        {"Backspace again and again", "abcd",
         [](History& h) { h.Edit(Kind::Single, 3, 1, ""), h.Edit(Kind::Single, 2, 1, ""); }, {"abcd"}},
        {"Delete again and again", "abcd",
         [](History& h) { h.Edit(Kind::Single, 0, 1, ""), h.Edit(Kind::Single, 0, 1, ""); }, {"abcd"}},
        {"typing joins the insertion that ended a step", "x",
         [](History& h) { h.Edit(Kind::Own, 0, 1, "y"), h.Type(1, "z"); }, {"x"}},
        {"deleting joins no step of its own", "xy",
         [](History& h) { h.Edit(Kind::Own, 0, 1, "ab"), h.Edit(Kind::Single, 2, 1, ""); }, {"aby", "xy"}},
        {"a paste joins no typing before it; typing after it joins the paste", "",
         [](History& h) { h.Type(0, "a"), h.Edit(Kind::Pasted, 1, 0, "b"), h.Type(2, "c"); }, {"a", ""}},
        {"text deleted and typed again is two steps", "ab",
         [](History& h) { h.Edit(Kind::Single, 1, 1, ""), h.Type(1, "b"); }, {"a", "ab"}},
        {"the text set is where undo stops", "ab", [](History& h) { h.Type(2, "c"); }, {"ab"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        History history(c.start);
        c.edits(history);
        // The whole list is compared, so the number of steps is checked too: each undo that
        // succeeds adds one text.
        EXPECT_EQ(history.Undone(), c.undone);
    }
}

TEST(EditHistoryTest, RedoMakesAgainWhatUndoTookBackUntilTheNextEdit) {
    History history("");
    history.Type(0, "a");
    history.Type(1, "\n");
    history.Type(2, "b");
    // The three typings are three steps, because the line break stands alone; two undos leave a.
    ASSERT_TRUE(history.Undo());
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(history.Text(), "a");
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(history.Text(), "a\n");
    // A new edit drops what was left to redo, here the b.
    history.Type(2, "c");
    EXPECT_FALSE(history.Redo());
    // The c did not join the line break before it, so it is undone on its own.
    EXPECT_EQ(history.Undone(), (std::vector<QString>{"a\n", "a", ""}));
}

TEST(EditHistoryTest, APasteAtTheStartIsMarkedWhenTakenBack) {
    // A paste at 0 is marked and one at 1 is not; TextBox::Apply uses the mark to put the caret
    // behind the first paragraph's break.
    for (const auto& [at, marked] : {std::pair(0, true), std::pair(1, false)}) {
        History history("xy");
        history.Edit(Kind::Pasted, at, 0, "p\nq");
        ASSERT_TRUE(history.Undo());
        EXPECT_EQ(history.Text(), "xy");
        EXPECT_EQ(history.PasteAtStartUndone(), marked) << at;
    }
}

}  // namespace
}  // namespace bbcolour::desktop
