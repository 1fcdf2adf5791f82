// The edit box: every editing behaviour of a text box, and lines that come
// out as if its longest paragraph had been laid out whole.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QMimeData>
#include <QDropEvent>
#include <QPlainTextEdit>
#include <cmath>
#include <QPainter>
#include <QWheelEvent>
#include <malloc.h>

#include "textbox/shaping.h"
#include "textbox/text_box.h"
#include "textbox/tests/shown_box.h"

namespace bbcolour::desktop {
namespace {

// Adds to the shown-box fixture a helper that sends key clicks to box_, each key with its own
// modifiers.
class TextBoxTest : public ShownBoxTest {
protected:
    // Sends the keys in list order, each as a press and release; an empty list sends nothing.
    void Keys(const QList<std::pair<int, Qt::KeyboardModifiers>>& keys) {
        for (const auto& [key, modifiers] : keys) QTest::keyClick(&box_, Qt::Key(key), modifiers);
    }
};

// Short names that keep the case tables below narrow.
constexpr auto kNone = Qt::NoModifier;
constexpr auto kShift = Qt::ShiftModifier;
constexpr auto kCtrl = Qt::ControlModifier;

// One editing case: the box gets `start` with the caret at its end, then `keys`, then `typedAfter`
// one character per key event, then `keysAfter`, and its plain text must equal `result`.
struct EditCase {
    const char* name;
    const char* start;  // UTF-8, the caret at its end
    QList<std::pair<int, Qt::KeyboardModifiers>> keys;
    const char* typedAfter;  // typed after the keys
    const char* result;
    QList<std::pair<int, Qt::KeyboardModifiers>> keysAfter = {};  // pressed after typing
};

// The cases share one box, one after another. For example, "undo and redo" goes "ab", Backspace to
// "a", Ctrl+Z back to "ab", Ctrl+Shift+Z to "a"; "typing is one undo step" types "abc" into an
// empty box and a single Ctrl+Z must take away all three characters.
TEST_F(TextBoxTest, EditingKeys) {
    const EditCase cases[] = {
        {"backspace", "abc", {{Qt::Key_Backspace, kNone}}, "", "ab"},
        {"left then type", "abc", {{Qt::Key_Left, kNone}}, "X", "abXc"},
        {"home then delete", "abc", {{Qt::Key_Home, kNone}, {Qt::Key_Delete, kNone}}, "", "bc"},
        {"shift selection replaced", "abcd", {{Qt::Key_Left, kShift}, {Qt::Key_Left, kShift}}, "X", "abX"},
        {"select all and delete", "ab\ncd", {{Qt::Key_A, kCtrl}, {Qt::Key_Delete, kNone}}, "", ""},
        {"up keeps the column", "abc\ndef", {{Qt::Key_Up, kNone}}, "X", "abcX\ndef"},
        {"down from the first line", "abc\ndef", {{Qt::Key_Home, kCtrl}, {Qt::Key_Down, kNone}}, "X", "abc\nXdef"},
        {"surrogate pair is one step", "a\xF0\x9F\x98\x80", {{Qt::Key_Left, kNone}}, "X", "aX\xF0\x9F\x98\x80"},
        {"backspace takes a whole pair", "a\xF0\x9F\x98\x80", {{Qt::Key_Backspace, kNone}}, "", "a"},
        {"backspace joins lines", "ab\n", {{Qt::Key_Backspace, kNone}}, "", "ab"},
        {"enter breaks the line", "ab", {{Qt::Key_Left, kNone}, {Qt::Key_Return, kNone}}, "", "a\nb"},
        {"word left", "one two", {{Qt::Key_Left, kCtrl}}, "X", "one Xtwo"},
        {"typing is one undo step", "", {}, "abc", "", {{Qt::Key_Z, kCtrl}}},
        {"undo and redo", "ab", {{Qt::Key_Backspace, kNone}, {Qt::Key_Z, kCtrl}, {Qt::Key_Z, kCtrl | kShift}}, "",
         "a"},
        {"up from a taller line", "abc\ndef\n中", {{Qt::Key_Up, kNone}}, "X", "abc\ndeXf\n中"},
        {"ctrl+backspace takes a word", "one two", {{Qt::Key_Backspace, kCtrl}}, "", "one "},
        {"end after a trailing space", "hello ", {{Qt::Key_Home, kNone}, {Qt::Key_End, kNone}}, "x", "hello x"},
        {"right goes back in right-to-left text", "שלום", {{Qt::Key_Right, kNone}}, "X", "שלוXם"},
        {"left goes on in right-to-left text", "שלום", {{Qt::Key_Home, kNone}, {Qt::Key_Left, kNone}}, "X", "שXלום"},
        {"format and private-use characters are typed", "a", {}, "\u200C\u200D\u200E\u200F\uE000",
         "a\u200C\u200D\u200E\u200F\uE000"},
        {"backspaces are one undo step", "abcd", {{Qt::Key_Backspace, kNone}, {Qt::Key_Backspace, kNone}}, "",
         "abcd", {{Qt::Key_Z, kCtrl}}},
    };
    // SCOPED_TRACE puts the case's name on any failure inside this iteration.
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString start = QString::fromUtf8(c.start);
        box_.SetText(start);
        // The end is counted in UTF-16 units: for "a😀" the caret goes to 3, after both halves of
        // the surrogate pair.
        box_.SetCursorPosition(static_cast<int>(box_.toPlainText().size()));
        Keys(c.keys);
        // Each character its own key, as a keyboard types it.
        const QString typed = QString::fromUtf8(c.typedAfter);
        // Each event carries one UTF-16 unit; every typedAfter here is in the Basic Multilingual
        // Plane, so each unit is a whole character.
        for (qsizetype i = 0; i < typed.size(); ++i)
            QTest::sendKeyEvent(QTest::Click, &box_, Qt::Key_unknown, QString(typed[i]), Qt::NoModifier);
        Keys(c.keysAfter);
        // Checked only after keysAfter, so undo cases are judged on the text the undo leaves.
        EXPECT_EQ(box_.toPlainText(), QString::fromUtf8(c.result));
    }
}

// The positions count single units: in "[c]\r[/c][c]\n[/c]x" the CR is at 3 and the LF at 11, so 2
// to 14 covers "]\r[/c][c]\n[/" with both breaks kept as they are.
TEST_F(TextBoxTest, CopyAndCutGiveExactlyTheSelection) {
    // CR and LF units of the code, each a line break of its own.
    box_.SetText("[c]\r[/c][c]\n[/c]x");
    box_.SetCursorPosition(2);
    // With `true` the caret moves to 14 while the anchor stays at 2, which makes a selection of 12
    // units.
    box_.SetCursorPosition(14, true);
    box_.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString("]\r[/c][c]\n[/"));
    // Cutting leaves "[c" and "c]x" joined, with the caret at 2 where the selection began.
    QTest::keyClick(&box_, Qt::Key_X, kCtrl);
    EXPECT_EQ(box_.toPlainText(), QString("[cc]x"));
    // Each paste inserts the clipboard at the caret and leaves the caret after it, so two pastes
    // put the cut text in twice, one after the other.
    QTest::keyClick(&box_, Qt::Key_V, kCtrl);
    QTest::keyClick(&box_, Qt::Key_V, kCtrl);
    EXPECT_EQ(box_.toPlainText(), QString("[c]\r[/c][c]\n[/]\r[/c][c]\n[/c]x"));
}

// Each word is followed by " x", so the double-click's word ends at the space. In the first word
// position 2 falls between the two halves of a surrogate pair; the selection must still be the
// whole word, no half character or half of the joined sequence left out.
TEST_F(TextBoxTest, DoubleClickSelectsWholeCharacters) {
    for (const char* word : {"陈𠀀明", "\xF0\x9F\x91\xA8\u200D\xF0\x9F\x91\xA9"}) {
        const QString text = QString::fromUtf8(word) + " x";
        box_.SetText(text);
        QTest::mouseDClick(&box_, Qt::LeftButton, {}, box_.CaretRect(2).center() + QPoint(1, 0));
        EXPECT_EQ(box_.SelectedText(), QString::fromUtf8(word));
        QTest::qWait(QApplication::doubleClickInterval() + 20);  // the next click is no triple click
    }
}

TEST_F(TextBoxTest, ShiftSpaceTypesAZeroWidthNonJoiner) {
    // Persian keyboards give ZWNJ on Shift+Space.
    box_.SetText("a");
    box_.SetCursorPosition(1);
    // The key is Space but the event's text is U+200C; the box must insert the text the event
    // carries, not a space.
    QTest::sendKeyEvent(QTest::Click, &box_, Qt::Key_Space, QString(QChar(0x200C)), Qt::ShiftModifier);
    EXPECT_EQ(box_.toPlainText(), QString("a") + QChar(0x200C));
}

// Positions are found from the font's advances: 6 pixels into the text area is before the first
// letter, and the advance of "alpha b" lands inside "beta".
TEST_F(TextBoxTest, MouseSetsTheCaretAndSelects) {
    box_.SetText("alpha beta gamma");
    const QPoint origin = box_.contentsRect().topLeft() + QPoint(6, 8);
    QTest::mouseClick(&box_, Qt::LeftButton, {}, origin);
    EXPECT_EQ(box_.CursorPosition(), 0);
    QTest::mouseDClick(&box_, Qt::LeftButton, {}, origin + QPoint(box_.fontMetrics().horizontalAdvance("alpha b"), 0));
    EXPECT_EQ(box_.SelectedText(), "beta");
    QTest::mousePress(&box_, Qt::LeftButton, {}, origin);
    // A move with the left button held, to the end of "alpha", extends the selection from the
    // press at position 0; the release then keeps it.
    QMouseEvent drag(QEvent::MouseMove, origin + QPoint(box_.fontMetrics().horizontalAdvance("alpha"), 0),
                     box_.mapToGlobal(origin), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&box_, &drag);
    QTest::mouseRelease(&box_, Qt::LeftButton, {}, origin);
    EXPECT_EQ(box_.SelectedText(), "alpha");
}

// One short line leaves the bottom of the box empty. A click 5 pixels above the bottom of the text
// area must put the caret at the end (7), and a Shift-click there from 1 selects "bc def".
TEST_F(TextBoxTest, ThePartBelowTheTextIsTheEndOfTheText) {
    box_.SetText("abc def");
    const QPoint below(box_.contentsRect().left() + 10, box_.contentsRect().bottom() - 5);
    QTest::mouseClick(&box_, Qt::LeftButton, {}, below);
    EXPECT_EQ(box_.CursorPosition(), 7);
    box_.SetCursorPosition(1);
    QTest::mouseClick(&box_, Qt::LeftButton, Qt::ShiftModifier, below);
    EXPECT_EQ(box_.SelectedText(), "bc def");
}

// Position 25 lies inside "six", so the double-click selects that word. Once new text is set, a
// Shift-click at 1 must extend a plain selection from 0 to 1, not a selection by words taken from
// the old text.
TEST_F(TextBoxTest, NewTextForgetsTheWordClickedInTheOld) {
    box_.SetText("one two three four five six");
    QTest::mouseDClick(&box_, Qt::LeftButton, {}, box_.CaretRect(25).center() + QPoint(1, 0));
    ASSERT_EQ(box_.SelectedText(), "six");
    box_.SetText("ab");
    QTest::mouseClick(&box_, Qt::LeftButton, Qt::ShiftModifier, box_.CaretRect(1).center() + QPoint(1, 0));
    EXPECT_EQ(box_.AnchorPosition(), 0);
    EXPECT_EQ(box_.CursorPosition(), 1);
}

// Ctrl+End goes after the separator, onto the empty line it starts; Up goes back to the first
// line, and End there, with or without Shift, must stop at 2, before the separator.
TEST_F(TextBoxTest, EndStopsBeforeALineSeparatorThatEndsTheText) {
    for (const auto key : {kNone, kShift}) {
        box_.SetText(QString("ab") + QChar(QChar::LineSeparator));
        Keys({{Qt::Key_End, kCtrl}, {Qt::Key_Up, kNone}, {Qt::Key_End, key}});
        EXPECT_EQ(box_.CursorPosition(), 2);
    }
}

// Each piece of the markup is "[color=#" plus six hex digits, "]", one letter and "[/color]": 24
// units, so 10,000 pieces make 240,000 units with no paragraph break.
TEST_F(TextBoxTest, OneLongParagraphWrapsAsIfLaidOutWhole) {
    // About 240,000 characters of markup in one paragraph, laid out here
    // whole with Qt's own layout at the box's width and font.
    QString markup;
    // The unsigned product wraps, and its remainder is printed as six upper-case hex digits. When
    // i is a multiple of 3 the letter is a CJK character from U+4E00 upward, otherwise a Latin
    // letter.
    for (int i = 0; i < 10000; ++i)
        markup += QString("[color=#%1]").arg(i * 2654435761u % 0xFFFFFF, 6, 16, QChar('0')).toUpper() +
                  (i % 3 ? QChar(u'a' + i % 26) : QChar(char16_t(0x4E00 + i % 0x5000))) + "[/color]";
    box_.SetText(markup);
    // The reference layout uses the unshaped font, so the markup must be text that NeedsShaping
    // turns down.
    ASSERT_FALSE(NeedsShaping(markup));
    QTextLayout whole(markup, WithoutShaping(box_.font()));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    whole.setTextOption(option);
    whole.beginLayout();
    // The text area less 4 pixels of margin on each side, the same inset that Reference uses
    // below.
    const qreal width = box_.contentsRect().width() - 8;
    for (QTextLine line = whole.createLine(); line.isValid(); line = whole.createLine()) line.setLineWidth(width);
    whole.endLayout();
    // More than 1000 lines, so the checks below reach far into the paragraph.
    ASSERT_GT(whole.lineCount(), 1000);
    // Each line's start, found with Home from a position inside it.
    for (int index = 0; index < whole.lineCount(); index += 97) {
        // Every 97th line is sampled: the caret goes to the middle of the line, and Home must land
        // on the start Qt's whole layout gives that line.
        const QTextLine line = whole.lineAt(index);
        box_.SetCursorPosition(line.textStart() + line.textLength() / 2);
        QTest::keyClick(&box_, Qt::Key_Home);
        ASSERT_EQ(box_.CursorPosition(), line.textStart()) << "line " << index;
    }
    // Down walks the lines one by one.
    box_.SetCursorPosition(0);
    // 299 presses of Down from position 0; after the n-th press the caret must be on line n of the
    // whole layout, with no line skipped or repeated.
    for (int index = 1; index < 300; ++index) {
        QTest::keyClick(&box_, Qt::Key_Down);
        ASSERT_EQ(whole.lineForTextPosition(box_.CursorPosition()).lineNumber(), index);
    }
    // The end, an edit there, and the bytes it gives.
    QTest::keyClick(&box_, Qt::Key_End, kCtrl);
    // Ctrl+End lands on the last unit, 240,000 here.
    EXPECT_EQ(box_.CursorPosition(), markup.size());
    QTest::keyClicks(&box_, "!");
    EXPECT_EQ(box_.toPlainText(), markup + "!");
}

// The longest run of rows in the box's text area without a dark (text) pixel.
int LongestBlankRun(TextBox& box) {
    const QImage image = box.grab().toImage();
    const QRect area = box.contentsRect().adjusted(4, 4, -4, -4);
    int longest = 0, run = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool text = false;
        for (int x = area.left(); x <= area.right() && !text; ++x) text = qGray(image.pixel(x, y)) < 96;
        // A text row resets the run, so `longest` is the tallest gap between drawn rows.
        run = text ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

// 30,000 characters with no spaces, so the box wraps them anywhere. A gap shorter than one line
// spacing means no line in view was left unpainted.
TEST_F(TextBoxTest, PaintsEveryLineInViewWhereverItIsScrolled) {
    QString text;  // Latin and CJK, whose lines are of two heights
    for (int i = 0; i < 30000; ++i) text += i % 2 ? QChar(char16_t(0x4E00 + (i * 37) % 0x5000)) : QChar(u'a' + i % 26);
    box_.SetText(text);
    const int line = box_.fontMetrics().lineSpacing();
    EXPECT_LT(LongestBlankRun(box_), line);
    // 30000 is the end of the text; each position scrolls the view further before the check.
    for (const int position : {7000, 15000, 30000}) {
        box_.SetCursorPosition(position);  // scrolls the caret's line into view
        EXPECT_LT(LongestBlankRun(box_), line) << "no line missing at " << position;
    }
}

// The preedit "zhong" has its cursor at 2, after "zh". The 'c' at position 1 must move right by
// more than 20 pixels, and the caret rectangle the input method is given must lie between the
// 'c''s old left edge and its new one.
TEST_F(TextBoxTest, ComposingTextPushesTheRestAsideWithTheCaretInIt) {
    box_.SetText("ac");
    box_.SetCursorPosition(1);
    const QRect cBefore = box_.CharacterRect(1);
    QInputMethodEvent composing(QString::fromUtf8("zhong"), {{QInputMethodEvent::Cursor, 2, 1, {}}});
    QApplication::sendEvent(&box_, &composing);
    const QRect cDuring = box_.CharacterRect(1);
    EXPECT_GT(cDuring.left(), cBefore.left() + 20) << "the c moved right of the composing text";
    const QRect caret = box_.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_GT(caret.left(), cBefore.left() + 5) << "the caret is inside the composing text, after zh";
    EXPECT_LT(caret.left(), cDuring.left());
    // An event with neither preedit nor commit ends the composition, and the 'c' must return
    // exactly to its old place.
    QInputMethodEvent done;
    QApplication::sendEvent(&box_, &done);
    EXPECT_EQ(box_.CharacterRect(1), cBefore);
}

// The text is 601 units long. The carets tried are 600, before the 'x', and 599, between the two
// halves of the last pair.
TEST_F(TextBoxTest, SurroundingTextNeverStartsInsideASurrogatePair) {
    // 300 characters before the caret, each a surrogate pair: the window
    // of 256 units around the caret would start on a low surrogate.
    QString text;
    for (int i = 0; i < 300; ++i) text += QString::fromUtf8("\xF0\x9F\x98\x80");
    text += "x";
    box_.SetText(text);
    for (int caret : {static_cast<int>(text.size()) - 1, static_cast<int>(text.size()) - 2}) {
        box_.SetCursorPosition(caret);
        const QString around = box_.inputMethodQuery(Qt::ImSurroundingText).toString();
        EXPECT_FALSE(around.front().isLowSurrogate());
        EXPECT_FALSE(around.back().isHighSurrogate());
        const int at = box_.inputMethodQuery(Qt::ImCursorPosition).toInt();
        // ImCursorPosition is the caret's offset within the surrounding text, so everything from
        // there on must match the document from the caret.
        EXPECT_EQ(around.mid(at), text.mid(caret, around.size() - at));
    }
}

// Position 4 is just before "two". The drag must be accepted on entering, the drop must insert
// "NEW " there and select it, and one undo must remove it whole.
TEST_F(TextBoxTest, TextDroppedFromAnotherProgramGoesWhereItIsDropped) {
    box_.SetText("one two");
    QMimeData data;
    data.setText("NEW ");
    const QPointF at = box_.CaretRect(4).center() + QPointF(0.5, 0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&box_, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&box_, &drop);
    EXPECT_EQ(box_.toPlainText(), "one NEW two");
    EXPECT_EQ(box_.SelectedText(), "NEW ") << "the dropped text is selected";
    box_.undo();
    EXPECT_EQ(box_.toPlainText(), "one two");
}

// The preedit "b" is not part of the text: it sends no contentChanged and leaves the surrounding
// text "ac". The commit inserts at the caret, moves it to 2 and sends exactly one change.
TEST_F(TextBoxTest, InputMethodCommitsAtTheCaret) {
    box_.SetText("ac");
    box_.SetCursorPosition(1);
    QSignalSpy changes(&box_, &TextBox::contentChanged);
    QInputMethodEvent composing(QString::fromUtf8("b"), {});
    QApplication::sendEvent(&box_, &composing);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(box_.inputMethodQuery(Qt::ImSurroundingText).toString(), "ac");
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("乙"));
    QApplication::sendEvent(&box_, &commit);
    EXPECT_EQ(box_.toPlainText(), QString::fromUtf8("a乙c"));
    EXPECT_EQ(box_.inputMethodQuery(Qt::ImCursorPosition).toInt(), 2);
    EXPECT_EQ(changes.count(), 1);
}

}  // namespace
}  // namespace bbcolour::desktop

namespace bbcolour::desktop {
namespace {

// What Qt draws for the same text laid out whole: each paragraph one
// QTextLayout, its lines one under another from the top of the text area,
// scrolled as the box is.
QImage Reference(TextBox& box, bool shapeAll = false) {
    // Sized in device pixels so it can be compared with a grab of the box pixel for pixel.
    QImage image(box.size() * box.devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(box.devicePixelRatio());
    image.fill(box.palette().color(QPalette::Base));
    QPainter painter(&image);
    // The text area less a 4-pixel margin on every side; the clip keeps scrolled-away lines out of
    // the frame.
    const QRectF area = QRectF(box.contentsRect()).adjusted(4, 4, -4, -4);
    painter.setClipRect(box.contentsRect());
    painter.setPen(box.palette().color(QPalette::Text));
    // The first paragraph starts above the area by the box's scroll offset, and each paragraph is
    // stacked below the one before it.
    qreal y = area.top() - box.ScrollOffset();
    // One layout for each paragraph between LF characters; an empty text gives one empty
    // paragraph.
    for (const QString& paragraph : box.toPlainText().split(u'\n')) {
        // The font as the user has it, shaping on, for text that needs it.
        QFont shapedFont = box.font();
        // PreferDefault turns shaping back on in a copy of the box's font; paragraphs that don't
        // need it use WithoutShaping, or the whole text when shapeAll is set.
        shapedFont.setStyleStrategy(QFont::PreferDefault);
        const bool shaped = shapeAll || NeedsShaping(paragraph);
        QTextLayout layout(paragraph, shaped ? shapedFont : WithoutShaping(box.font()));
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setTextDirection(paragraph.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        // AlignAbsolute keeps lines at the left even in right-to-left paragraphs, whose direction
        // comes from their own text.
        option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal height = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // Leading is counted in each line's height, and the heights add up to where the next
            // paragraph begins.
            line.setLeadingIncluded(true);
            line.setLineWidth(area.width());
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        layout.endLayout();
        layout.draw(&painter, QPointF(area.left(), y));
        y += height;
    }
    return image;
}

// The text area of the box as painted, the frame left out.
QImage Painted(TextBox& box) {
    // Contents rectangle scaled by the device pixel ratio, so the frame is left out of the
    // comparison.
    const QRect inside = box.contentsRect();
    const qreal ratio = box.devicePixelRatio();
    return box.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied).copy(
        QRect(inside.topLeft() * ratio, inside.size() * ratio));
}

QImage ReferenceInside(TextBox& box, bool shapeAll = false) {
    const QRect inside = box.contentsRect();
    const qreal ratio = box.devicePixelRatio();
    // The same region of the reference as Painted takes from the grab.
    return Reference(box, shapeAll).copy(QRect(inside.topLeft() * ratio, inside.size() * ratio));
}

TEST(TextBoxPaintingTest, PaintsWhatQtPaintsForTheWholeText) {
    TextBox box(nullptr);
    box.resize(296, 104);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // Several paragraphs, one long enough to be laid out in many pieces,
    // Chinese lines taller than Latin ones, right-to-left text.
    QString text = QString::fromUtf8("abc\ndef\n中文字 and more\n");
    for (int i = 0; i < 600; ++i) text += QString("word%1 ").arg(i);
    text += QString::fromUtf8("\nשלום עולם\nسلام عليكم\nlast");
    box.SetText(text);
    // The reference draws no caret, so the box is compared without focus.
    box.clearFocus();
    const auto same = [&](const char* step) {
        // Runs pending updates so the grab shows the box after its latest change.
        QCoreApplication::processEvents();
        const QImage painted = Painted(box), reference = ReferenceInside(box);
        EXPECT_EQ(painted, reference) << step << " (scrolled to " << box.ScrollOffset() << ")";
        // On a mismatch both images are saved under the step's name for inspection.
        if (painted != reference) {
            painted.save(QString("/tmp/textbox-%1-painted.png").arg(step));
            reference.save(QString("/tmp/textbox-%1-reference.png").arg(step));
        }
    };
    same("set");
    const auto wheel = [&](int notches) {
        // An angle delta of -120 is one notch toward the end, so positive counts scroll down and
        // negative ones up; the large counts reach the ends of the text.
        QWheelEvent event(QPointF(50, 50), box.mapToGlobal(QPointF(50, 50)), {}, QPoint(0, -120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&box, &event);
    };
    for (int notches : {3, 40, 250, -100, 1000}) {
        wheel(notches);
        same("scrolled");
    }
    box.SetCursorPosition(40);  // in the Chinese line
    QTest::keyClicks(&box, "typed ");
    same("typed");
    // Twelve backspaces remove the six characters just typed and six more before them.
    for (int i = 0; i < 12; ++i) QTest::keyClick(&box, Qt::Key_Backspace);
    same("deleted");
    QGuiApplication::clipboard()->setText("pasted\nlines\nhere");
    box.paste();
    same("pasted");
    box.undo();
    same("undone");
    box.SetCursorPosition(2000);
    QTest::keyClick(&box, Qt::Key_X);
    same("typed in the long paragraph");
    // Each resize and the font change wrap every paragraph anew, and the comparison checks the new
    // lines.
    box.resize(380, 140);
    same("wider");
    box.resize(200, 104);
    same("narrower");
    QFont bigger = box.font();
    bigger.setPointSizeF(bigger.pointSizeF() * 1.5);
    box.setFont(bigger);
    same("bigger font");
    // Far more notches than the text is long, so the view is back at offset 0.
    wheel(-10000);
    same("back at the top");
    QPalette dark = box.palette();
    dark.setColor(QPalette::Base, QColor(20, 20, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 200));
    // The reference fills with Base and draws with Text, so both follow the new palette.
    box.setPalette(dark);
    same("dark palette");
}

TEST(TextBoxPaintingTest, JoinedScriptsAreShaped) {
    // Arabic drawn joined, as Qt draws it with the font's shaping; unshaped
    // it would come apart.
    TextBox box(nullptr);
    box.resize(296, 104);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    box.SetText(QString::fromUtf8("abc سلام عليكم xyz"));
    box.clearFocus();
    QCoreApplication::processEvents();
    // With shapeAll the reference shapes the whole one-paragraph text, Latin parts included.
    EXPECT_EQ(Painted(box), ReferenceInside(box, true));
    // One line of the text drawn with `font`.
    const auto drawn = [&](const QFont& font) {
        QTextLayout layout(box.toPlainText(), font);
        layout.beginLayout();
        layout.createLine().setLineWidth(280);
        layout.endLayout();
        QImage image(200, 30, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        layout.draw(&painter, {});
        return image;
    };
    QFont shapedFont = box.font();
    shapedFont.setStyleStrategy(QFont::PreferDefault);
    const QImage shaped = drawn(shapedFont), unshaped = drawn(WithoutShaping(box.font()));
    // If shaped and unshaped drawing looked alike, the comparison above would prove nothing about
    // shaping.
    EXPECT_NE(shaped, unshaped) << "without shaping the text would look different";
}

// Memory in use is measured after the first paint and again after paints at four positions through
// the text.
TEST(TextBoxMemoryTest, KeepsLayoutsOnlyNearTheView) {
    // 20 million characters pasted, then the whole text scrolled through.
    TextBox box(nullptr);
    box.resize(296, 104);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QString text;
    text.reserve(20'000'000);
    while (text.size() < 20'000'000) text += QLatin1StringView("[color=#2923BE]a[/color] ");
    box.SetText(text);
    // Drops the test's own reference to the text before the first measurement.
    text = {};
    box.repaint();
    // mallinfo2().uordblks is the number of bytes glibc's allocator has handed out and not yet
    // freed.
    const std::size_t before = mallinfo2().uordblks;
    for (int position : {5'000'000, 10'000'000, 15'000'000, 20'000'000}) {
        box.SetCursorPosition(position);
        box.repaint();
    }
    const std::size_t after = mallinfo2().uordblks;
    // The min keeps the unsigned difference at 0 when memory shrank; growth of at most 64 MiB
    // passes.
    EXPECT_LE(after - std::min(after, before), std::size_t{64} << 20)
        << "the box kept " << (after - before) / 1024 / 1024 << " MiB for its lines";
}

}  // namespace
}  // namespace bbcolour::desktop

namespace bbcolour::desktop {
namespace {

// "first line\n" is 11 units, so 14 is in "second", three characters in. Both boxes get the same
// keys, and caret and anchor must agree after each; the last Page Up, without Shift, must also
// drop the selection.
TEST_F(TextBoxTest, PagingGoesAsFarAsQtsTextBoxInAShortText) {
    // All lines in view: Page Down goes to the last line and Page Up to the
    // first, at the same x, as in Qt's box; Shift selects on the way.
    QPlainTextEdit qt;
    qt.resize(box_.size());
    qt.setFont(box_.font());
    qt.setFrameStyle(box_.frameStyle());
    qt.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QString text = QString::fromUtf8("first line\nsecond\n中文 third\nfourth one");
    box_.SetText(text);
    qt.setPlainText(text);
    box_.SetCursorPosition(14);
    QTextCursor cursor = qt.textCursor();
    cursor.setPosition(14);
    qt.setTextCursor(cursor);
    for (const auto& [key, modifiers] : QList<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
             {Qt::Key_PageDown, Qt::NoModifier}, {Qt::Key_PageUp, Qt::NoModifier}, {Qt::Key_PageDown, Qt::ShiftModifier},
             {Qt::Key_PageUp, Qt::ShiftModifier}, {Qt::Key_PageUp, Qt::NoModifier}}) {
        QTest::keyClick(&box_, key, modifiers);
        QTest::keyClick(&qt, key, modifiers);
        EXPECT_EQ(box_.CursorPosition(), qt.textCursor().position()) << QKeySequence(key | modifiers).toString().toStdString();
        EXPECT_EQ(box_.AnchorPosition(), qt.textCursor().anchor());
    }
}

TEST_F(TextBoxTest, PagingALongTextScrollsByAPageAndKeepsTheCaretInView) {
    QString text;
    for (int i = 0; i < 60; ++i) text += QString("line %1\n").arg(i);
    box_.SetText(text);
    const int lineHeight = box_.CaretRect(7).top() - box_.CaretRect(0).top();
    QTest::keyClick(&box_, Qt::Key_PageDown);
    const qreal firstPage = box_.ScrollOffset();
    EXPECT_GT(firstPage, 3 * lineHeight) << "scrolled by about a page";
    // The 4 is the top margin: an offset of 4 plus a whole number of lines puts a line flush with
    // the top of the view.
    EXPECT_EQ(std::fmod(firstPage - 4, lineHeight), 0) << "a line is flush with the top of the view";
    EXPECT_TRUE(box_.contentsRect().contains(box_.CaretRect(box_.CursorPosition())));
    QTest::keyClick(&box_, Qt::Key_PageDown);
    EXPECT_GT(box_.ScrollOffset(), firstPage);
    // Two pages back up undo the two pages down, leaving the view at 0 and the caret at the start.
    QTest::keyClick(&box_, Qt::Key_PageUp);
    QTest::keyClick(&box_, Qt::Key_PageUp);
    EXPECT_EQ(box_.ScrollOffset(), 0);
    EXPECT_EQ(box_.CursorPosition(), 0);
}

}  // namespace
}  // namespace bbcolour::desktop
