// The edit box as a screen reader meets it inside the process: its role and
// states, reading and editing through the text interfaces, and events from
// which a reader can follow the text, the caret and the selection.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include "textbox/text_box.h"
#include "textbox/text_box_accessible.h"
#include "textbox/tests/shown_box.h"

namespace bbcolour::desktop {
namespace {

// One event as Listen records it: `position` holds the change's position, the caret's position or
// the selection's start, by type; `end` is set only for a selection event.
struct Heard {
    QAccessible::Event type;
    int position, end = -1;  // end: of a selection
    QString removed = {}, inserted = {};
};
// Listen records only while this points at a fixture's vector; it is null outside a test, so
// events from before SetUp finishes or after TearDown starts are dropped.
std::vector<Heard>* heard = nullptr;

// Keeps the five text events a reader needs and ignores every other type; each cast matches the
// type checked in its case.
void Listen(QAccessibleEvent* event) {
    if (!heard) return;
    switch (event->type()) {
    case QAccessible::TextInserted: {
        auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
        // An insertion is kept with empty removed text, so replacing zero characters at its
        // position inserts it.
        heard->push_back({e->type(), e->changePosition(), -1, {}, e->textInserted()});
        break;
    }
    case QAccessible::TextRemoved: {
        auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
        // A removal leaves `inserted` empty, so the same replacement deletes its text.
        heard->push_back({e->type(), e->changePosition(), -1, e->textRemoved()});
        break;
    }
    case QAccessible::TextUpdated: {
        auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
        heard->push_back({e->type(), e->changePosition(), -1, e->textRemoved(), e->textInserted()});
        break;
    }
    case QAccessible::TextCaretMoved:
        // A caret event has only a position; `end` stays -1.
        heard->push_back({event->type(), static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition()});
        break;
    case QAccessible::TextSelectionChanged: {
        auto* e = static_cast<QAccessibleTextSelectionEvent*>(event);
        heard->push_back({e->type(), e->selectionStart(), e->selectionEnd()});
        break;
    }
    default:
        break;
    }
}

// The whole text searched by Qt's own helpers: what a short text box answers.
using WholeText = AccessibleStretch;

class TextBoxAccessibleTest : public ShownBoxTest {
protected:
    void SetUp() override {
        ShownBoxTest::SetUp();
        iface_ = QAccessible::queryAccessibleInterface(&box_);
        ASSERT_NE(iface_, nullptr);
        text_ = iface_->textInterface();
        ASSERT_NE(text_, nullptr);
        // Qt tells accessibility events only while a screen reader is
        // there; the handler takes them in its place, as Qt's own tests do.
        platform_ = QGuiApplicationPrivate::platformIntegration()->accessibility();
        ASSERT_NE(platform_, nullptr);
        wasActive_ = platform_->isActive();
        // The handler in place before this is kept so that TearDown can put it back.
        previous_ = QAccessible::installUpdateHandler(Listen);
        platform_->setActive(true);
        // Set last: the checks above have all passed by the time anything is recorded.
        heard = &heard_;
    }
    void TearDown() override {
        // Cleared before the platform is switched back, so events sent while restoring are not
        // written into the vector of a fixture being torn down.
        heard = nullptr;
        if (platform_) platform_->setActive(wasActive_);
        QAccessible::installUpdateHandler(previous_);
    }
    // Reads the text as a screen reader would: `which` -1 before, 0 at, 1 after.
    QString Read(int which, int offset, QAccessible::TextBoundaryType type, int* start, int* end) const {
        // `which` chooses the interface call: negative reads before the offset, positive after it,
        // zero at it.
        return which < 0 ? text_->textBeforeOffset(offset, type, start, end)
               : which > 0 ? text_->textAfterOffset(offset, type, start, end)
                           : text_->textAtOffset(offset, type, start, end);
    }

    QAccessibleInterface* iface_ = nullptr;
    QAccessibleTextInterface* text_ = nullptr;
    QAccessible::UpdateHandler previous_ = nullptr;
    QPlatformAccessibility* platform_ = nullptr;
    bool wasActive_ = false;
    std::vector<Heard> heard_;
};

TEST_F(TextBoxAccessibleTest, AnEditableMultiLineTextThatReadsAndEditsTheBox) {
    EXPECT_EQ(iface_->role(), QAccessible::EditableText);
    const QAccessible::State state = iface_->state();
    EXPECT_TRUE(state.editable && state.multiLine && state.focusable);
    EXPECT_EQ(bool(state.focused), box_.hasFocus());
    ASSERT_NE(iface_->editableTextInterface(), nullptr);

    // The emoji takes four UTF-8 bytes but two UTF-16 units: "ab" 2, emoji 2, " cd" 3, so 7.
    box_.ReplaceRange(0, 0, QString::fromUtf8("ab\xF0\x9F\x98\x80 cd"));
    EXPECT_EQ(text_->characterCount(), 7);  // UTF-16 units: the emoji counts twice
    EXPECT_EQ(text_->text(2, 4), QString::fromUtf8("\xF0\x9F\x98\x80"));

    QAccessibleEditableTextInterface* edit = iface_->editableTextInterface();
    // Traced: "abX😀 cd", then "bX😀 cd" (space at 4, "c" at 5), then 4 to 6 becomes "Y": "bX😀Yd".
    edit->insertText(2, "X");
    edit->deleteText(0, 1);
    edit->replaceText(4, 6, "Y");
    EXPECT_EQ(box_.toPlainText(), QString::fromUtf8("bX\xF0\x9F\x98\x80Yd"));

    // Offsets 1 to 4 take "X" and both halves of the emoji.
    text_->setSelection(0, 1, 4);
    EXPECT_EQ(box_.SelectedText(), QString::fromUtf8("X\xF0\x9F\x98\x80"));
    int start = -1, end = -1;
    text_->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(1, 4));
    text_->removeSelection(0);
    EXPECT_EQ(text_->selectionCount(), 0);
    text_->setCursorPosition(2);
    EXPECT_EQ(box_.CursorPosition(), 2);

    // The character's rectangle on the screen leads back to its offset.
    const QRect rect = text_->characterRect(4);
    ASSERT_FALSE(rect.isEmpty());
    // A point one pixel inside the left edge, halfway down, falls on the character itself rather
    // than a neighbour.
    EXPECT_EQ(text_->offsetAtPoint(rect.topLeft() + QPoint(1, rect.height() / 2)), 4);
}

// A reader keeps its own copy of the text and caret from the events alone.
TEST_F(TextBoxAccessibleTest, EventsLetAReaderFollowEveryChange) {
    QString mirror;
    int caret = 0, selectionStart = 0, selectionEnd = 0;
    const auto follow = [&](const char* step) {
        for (const Heard& h : heard_) {
            // Events are applied in the order heard; a text event replaces `removed.size()`
            // characters at its position with `inserted`, which covers insertion, removal and
            // update alike.
            if (h.type == QAccessible::TextCaretMoved) caret = h.position;
            else if (h.type == QAccessible::TextSelectionChanged)
                std::tie(selectionStart, selectionEnd) = std::pair(h.position, h.end);
            else mirror.replace(h.position, h.removed.size(), h.inserted);
        }
        // Cleared so that each step checks only the events it caused.
        heard_.clear();
        EXPECT_EQ(mirror, box_.toPlainText()) << step;
        EXPECT_EQ(caret, box_.CursorPosition()) << step;
        const std::pair<int, int> selected = std::minmax(box_.CursorPosition(), box_.AnchorPosition());
        // The selection is compared only while one exists; after it goes the mirrored values keep
        // their last event's numbers.
        if (selected.first != selected.second) {
            EXPECT_EQ(std::pair(selectionStart, selectionEnd), selected) << step;
        }
    };
    QTest::keyClicks(&box_, "hello world");
    follow("typing");
    QTest::keyClick(&box_, Qt::Key_Backspace);
    follow("backspace");
    // Whatever this selects is then typed over, so the events must let the mirror drop the
    // selection and add the new text.
    QTest::keyClick(&box_, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    follow("selecting a word");
    QTest::keyClicks(&box_, "there");
    follow("typing over the selection");
    box_.undo();
    follow("undo");
    box_.redo();
    follow("redo");
    // A three-unit insertion at the very start shifts every later offset by three.
    box_.ReplaceRange(0, 0, QString::fromUtf8("\xE4\xB8\xAD\r\n"));
    follow("a line break before");
    box_.SetText(QString::fromUtf8("[color=#2923BE]x[/color]"));
    follow("the whole text set");
    box_.SetText({});
    follow("emptied");
}

TEST_F(TextBoxAccessibleTest, EventsCarryOnlyTheChangedPiece) {
    // A million characters: an event carrying the whole text would fail the totals checked below.
    box_.ReplaceRange(0, 0, QString(1'000'000, u'x'));
    heard_.clear();
    box_.ReplaceRange(500'000, 500'001, "ab");
    QString removed, inserted;
    // Caret and selection events are skipped; every text event must sit at the changed offset, and
    // together they must remove one "x" and insert "ab".
    for (const Heard& h : heard_) {
        if (h.type == QAccessible::TextCaretMoved || h.type == QAccessible::TextSelectionChanged) continue;
        EXPECT_EQ(h.position, 500'000);
        removed += h.removed;
        inserted += h.inserted;
    }
    EXPECT_EQ(removed, "x");
    EXPECT_EQ(inserted, "ab");
}

// Lines are the box's lines as shown: one paragraph wrapped at the width
// reads as several lines, each of characters on one row.
TEST_F(TextBoxAccessibleTest, LinesAreTheLinesShown) {
    // Sixty copies of "word " make 300 characters, wider than the 296-pixel box, so the first
    // paragraph wraps.
    const QString text = QString("word ").repeated(60) + "\r\nend\r\n";
    box_.ReplaceRange(0, 0, text);
    QStringList lines;
    int start = -1, end = -1;
    QString line = text_->textAtOffset(0, QAccessible::LineBoundary, &start, &end);
    int previousTop = -1;
    // Walks forward, each line found with textAfterOffset from the previous line's start.
    while (start >= 0) {
        ASSERT_EQ(line, text.mid(start, end - start));
        const int top = box_.CharacterRect(start).top();
        // Every character of a line shares its first character's top, so the line is one row.
        for (int i = start; i < end; ++i) ASSERT_EQ(box_.CharacterRect(i).top(), top) << "offset " << i;
        if (!lines.isEmpty()) {
            EXPECT_NE(top, previousTop);
            int beforeStart = -1, beforeEnd = -1;
            // Reading back from a line's start gives the line just before, so both directions
            // agree.
            EXPECT_EQ(text_->textBeforeOffset(start, QAccessible::LineBoundary, &beforeStart, &beforeEnd), lines.last());
        }
        previousTop = top;
        lines.append(line);
        // Stops at the text's end; the empty line after the final break is checked on its own
        // below.
        if (end == text.size()) break;
        line = text_->textAfterOffset(start, QAccessible::LineBoundary, &start, &end);
    }
    // The joined lines give the text back, so lines neither overlap nor skip characters.
    EXPECT_EQ(lines.join(QString()), text);
    EXPECT_GT(lines.size(), 3);  // the paragraph wrapped
    EXPECT_EQ(lines.last(), "end\r\n");
    // The caret after the last break stands on an empty line.
    EXPECT_EQ(text_->textAtOffset(-1, QAccessible::LineBoundary, &start, &end), "");
    EXPECT_EQ(std::pair(start, end), std::pair(static_cast<int>(text.size()), static_cast<int>(text.size())));
}

// Characters, words and sentences found near the offset are what Qt's own
// helpers find in the whole text.
TEST_F(TextBoxAccessibleTest, CharactersWordsAndSentencesAsInTheWholeText) {
    QString text;
    // Sentences are added until the text reaches 5000 characters, so offsets far from the start
    // are checked too.
    for (int i = 0; text.size() < 5000; ++i)
        text += QString::fromUtf8("Sentence %1 has w\xC3\xB6rds, \xE4\xB8\xAD\xE6\x96\x87 and \xF0\x9F\x98\x80. ").arg(i);
    box_.ReplaceRange(0, 0, text);
    const WholeText whole(text);
    const auto types = {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary};
    // Steps of 13, with a step of 1 after every multiple of 97: 0, 1, 14, 27 and so on, so the
    // offsets checked drift across word and sentence boundaries.
    for (int offset = 0; offset <= text.size(); offset += (offset % 97 == 0 ? 1 : 13)) {
        for (const auto type : types) {
            for (int which = -1; which <= 1; ++which) {
                // Both pairs start at -2, so they also compare equal when neither call sets them.
                int start = -2, end = -2, wholeStart = -2, wholeEnd = -2;
                const QString found = Read(which, offset, type, &start, &end);
                const QString expected =
                    which < 0   ? whole.textBeforeOffset(offset, type, &wholeStart, &wholeEnd)
                    : which > 0 ? whole.textAfterOffset(offset, type, &wholeStart, &wholeEnd)
                                : whole.textAtOffset(offset, type, &wholeStart, &wholeEnd);
                // ASSERT stops at the first mismatch instead of reporting thousands more.
                ASSERT_EQ(found, expected) << "offset " << offset << " type " << type << " which " << which;
                ASSERT_EQ(std::pair(start, end), std::pair(wholeStart, wholeEnd)) << "offset " << offset;
            }
        }
    }
}

}  // namespace
}  // namespace bbcolour::desktop
