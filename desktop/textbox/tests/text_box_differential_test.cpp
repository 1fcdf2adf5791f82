// The edit box against Qt's own text box: the same seeded stream of keys,
// typed text, input-method commits, clipboard commands, mouse clicks
// anywhere in the box and new text set from outside goes to both, and after
// every step their text (as stored, line separators included), caret and
// selection must agree.
//
// Declared differences, where ours is meant to differ from a stock
// QPlainTextEdit:
// - Tab moves the focus (the window's tab order) instead of typing a tab;
//   Qt's box is set up so with setTabChangesFocus.
// - Page Up and Page Down in a text taller than the box: Qt's box scrolls by
//   whole lines and ours by pixels, so the caret may land a line apart
//   (paging there is tested on its own). Within a text that fits they agree.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <deque>

#include "textbox/text_box.h"
#include "textbox/tests/shown_box.h"

namespace bbcolour::desktop {
namespace {

// What a key may type: scripts, clusters, format and private-use characters.
const char16_t* const kTyped[] = {
    u"a", u"b", u"x", u"Z", u"7", u" ", u" ", u" ", u".", u"-", u"[", u"]", u"=", u"/", u"中", u"文", u"字",
    u"e\u0301", u"ש", u"ל", u"ו", u"ם", u"س", u"ل", u"ا", u"م", u"😀", u"👍🏽", u"\U0001F468\u200D\U0001F469",
    u"\u200D", u"\u200C", u"\u200E", u"\u200F", u"\uE000", u"𠀀",
};

struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};
const Key kKeys[] = {
    {Qt::Key_Return, Qt::NoModifier},
    {Qt::Key_Return, Qt::ShiftModifier},
    {Qt::Key_Tab, Qt::NoModifier},
    {Qt::Key_Backspace, Qt::NoModifier},
    {Qt::Key_Backspace, Qt::NoModifier},
    {Qt::Key_Delete, Qt::NoModifier},
    {Qt::Key_Backspace, Qt::ControlModifier},
    {Qt::Key_Delete, Qt::ControlModifier},
    {Qt::Key_Left, Qt::NoModifier},
    {Qt::Key_Right, Qt::NoModifier},
    {Qt::Key_Up, Qt::NoModifier},
    {Qt::Key_Down, Qt::NoModifier},
    {Qt::Key_Left, Qt::ShiftModifier},
    {Qt::Key_Right, Qt::ShiftModifier},
    {Qt::Key_Up, Qt::ShiftModifier},
    {Qt::Key_Down, Qt::ShiftModifier},
    {Qt::Key_Left, Qt::ControlModifier},
    {Qt::Key_Right, Qt::ControlModifier},
    {Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier},
    {Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier},
    {Qt::Key_Home, Qt::NoModifier},
    {Qt::Key_End, Qt::NoModifier},
    {Qt::Key_Home, Qt::ShiftModifier},
    {Qt::Key_End, Qt::ShiftModifier},
    {Qt::Key_Home, Qt::ControlModifier},
    {Qt::Key_End, Qt::ControlModifier},
    {Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier},
    {Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier},
    {Qt::Key_A, Qt::ControlModifier},
    {Qt::Key_Z, Qt::ControlModifier},
    {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
    {Qt::Key_X, Qt::ControlModifier},
    {Qt::Key_C, Qt::ControlModifier},
    {Qt::Key_V, Qt::ControlModifier},
};
// Paging, sent only while the whole text fits in both boxes.
const Key kPageKeys[] = {
    {Qt::Key_PageDown, Qt::NoModifier},
    {Qt::Key_PageUp, Qt::NoModifier},
    {Qt::Key_PageDown, Qt::ShiftModifier},
    {Qt::Key_PageUp, Qt::ShiftModifier},
};

// A text set from outside, as the window sets the code: pieces of what may
// be typed, spaces, paragraph breaks and line separators.
QString SomeText(QRandomGenerator& random) {
    QString text;
    for (int i = random.bounded(0, 24); i > 0; --i) {
        const int roll = random.bounded(10);
        if (roll == 0) text += u'\n';
        else if (roll == 1) text += QChar::LineSeparator;
        else if (roll == 2) text += u' ';
        else text += QString::fromUtf16(kTyped[random.bounded(int(std::size(kTyped)))]);
    }
    return text;
}

class Pair {
public:
    Pair() {
        ours_.resize(296, 104);
        theirs_.resize(296, 104);
        // Qt's box set up as ours: the same font, frame, wrapping, no scroll bars.
        theirs_.setFont(ours_.font());
        theirs_.setFrameStyle(ours_.frameStyle());
        theirs_.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        theirs_.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        theirs_.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        theirs_.setTabChangesFocus(true);
        // Qt's box fails on a paste from an empty clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("p\nq"));
        // Each box in a window with a field after it, where Tab takes the focus.
        for (QLineEdit* next : {&oursNext_, &theirsNext_}) next->setGeometry(0, 110, 296, 24);
        oursWindow_.setGeometry(0, 0, 296, 140);
        theirsWindow_.setGeometry(400, 0, 296, 140);
        oursWindow_.show();
        theirsWindow_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&oursWindow_));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&theirsWindow_));
    }

    void Type(const QString& text, Qt::KeyboardModifiers modifiers) {
        for (QWidget* w : {static_cast<QWidget*>(&ours_), static_cast<QWidget*>(&theirs_)})
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, text, modifiers);
    }
    void Press(Key key) {
        QTest::keyClick(&ours_, key.key, key.modifiers);
        QTest::keyClick(&theirs_, key.key, key.modifiers);
    }
    void Set(const QString& text) {
        ours_.SetText(text);
        theirs_.setPlainText(text);
    }
    void Commit(const QString& text) {
        for (QWidget* w : {static_cast<QWidget*>(&ours_), static_cast<QWidget*>(&theirs_)}) {
            QInputMethodEvent event;
            event.setCommitString(text);
            QApplication::sendEvent(w, &event);
        }
    }
    // Where `position` is on screen in each box, if both show it: the same
    // x from the start of the text, on the line each box shows it in.
    bool Points(int position, QPointF& ours, QPointF& theirs) {
        constexpr int kMargin = 4;  // between the frame and the text, in both
        const QRect a = ours_.CaretRect(position);
        QTextCursor cursor(theirs_.document());
        cursor.setPosition(position);
        const QRect b = theirs_.cursorRect(cursor);
        // Two pixels right of the boundary: clear of where Qt's box draws
        // the line between extending a selection by a word and not.
        ours = QPointF(a.left() + 2, a.center().y());
        const qreal x = a.left() + 2 - (ours_.contentsRect().left() + kMargin);
        theirs = QPointF(kMargin + x, b.center().y());
        // Right-to-left runs put two positions at one place on screen, and
        // where a click lands among them Qt decides by rules of its own
        // text box: aim only into paragraphs without them.
        const QString text = ours_.toPlainText();
        qsizetype start = position, end = position;
        while (start > 0 && text[start - 1] != u'\n') --start;
        while (end < text.size() && text[end] != u'\n') ++end;
        for (QChar c : QStringView(text).mid(start, end - start))
            if (c.direction() == QChar::DirR || c.direction() == QChar::DirAL || c.isSurrogate()) return false;
        // A place that two positions share (a zero-width mark, the edge of a
        // run of the other direction) is no place to aim at.
        for (int other : {position - 1, position + 1})
            if (other >= 0 && other <= Size() && std::abs(ours_.CaretRect(other).left() - a.left()) < 2 &&
                ours_.CaretRect(other).top() == a.top())
                return false;
        return ours_.contentsRect().contains(a) && theirs_.viewport()->rect().contains(b);
    }
    // Whether the whole text fits in both boxes, neither scrolled.
    bool Fits() {
        QTextCursor end(theirs_.document());
        end.movePosition(QTextCursor::End);
        return ours_.ScrollOffset() == 0 && theirs_.verticalScrollBar()->value() == 0 &&
               ours_.CaretRect(Size()).bottom() < ours_.contentsRect().bottom() &&
               theirs_.cursorRect(end).bottom() < theirs_.viewport()->rect().bottom();
    }
    // A point in the empty part of both boxes below the text, if they show one.
    bool BelowText(QRandomGenerator& random, QPointF& ours, QPointF& theirs) {
        if (!Fits()) return false;
        QTextCursor end(theirs_.document());
        end.movePosition(QTextCursor::End);
        const QRect contents = ours_.contentsRect();
        // Clear of the last line in both boxes by a few pixels.
        const int top = std::max(ours_.CaretRect(Size()).bottom(), contents.top() + theirs_.cursorRect(end).bottom()) + 3;
        if (top >= contents.bottom() - 2) return false;
        ours = QPointF(contents.left() + 1 + random.bounded(contents.width() - 2), random.bounded(top, contents.bottom() - 2));
        theirs = ours - QPointF(contents.topLeft());
        return true;
    }
    // clicks: 1 click, 2 double, 3 triple.
    void Click(QPointF ours, QPointF theirs, int clicks, Qt::KeyboardModifiers modifiers) {
        Mouse(ours, theirs, QEvent::MouseButtonPress, modifiers);
        Mouse(ours, theirs, QEvent::MouseButtonRelease, modifiers);
        if (clicks >= 2) {
            Mouse(ours, theirs, QEvent::MouseButtonDblClick, modifiers);
            doubleClicked_.start();
            Mouse(ours, theirs, QEvent::MouseButtonRelease, modifiers);
        }
        if (clicks >= 3) {
            Mouse(ours, theirs, QEvent::MouseButtonPress, modifiers);
            Mouse(ours, theirs, QEvent::MouseButtonRelease, modifiers);
        }
    }
    // Until neither box would take the next click for a triple click:
    // counted from when the later of them saw the double click, with time
    // for both timers to fire.
    void WaitOutTripleClick() {
        QTest::qWait(int(std::max<qint64>(0, QApplication::doubleClickInterval() - doubleClicked_.elapsed())) + 50);
    }
    void Drag(QPointF ours, QPointF theirs, QPointF oursTo, QPointF theirsTo) {
        Click(ours, theirs, 1, Qt::NoModifier);  // no selection to drag away
        Mouse(ours, theirs, QEvent::MouseButtonPress, Qt::NoModifier);
        Mouse(oursTo, theirsTo, QEvent::MouseMove, Qt::NoModifier);
        Mouse(oursTo, theirsTo, QEvent::MouseButtonRelease, Qt::NoModifier);
    }

    QString Difference() const {
        const QTextCursor c = theirs_.textCursor();
        const auto shown = [](QString text) {
            return "\"" + text.replace(u'\n', u'⏎').replace(QChar::ParagraphSeparator, u'⏎').replace(QChar::LineSeparator, u'↵') + "\"";
        };
        // As stored: Qt's document keeps a paragraph break as U+2029 and a
        // line separator as it is; its plain text would show both as LF.
        QString ours = ours_.toPlainText();
        ours.replace(u'\n', QChar::ParagraphSeparator);
        const QString theirs = theirs_.document()->toRawText();
        if (ours != theirs) return "text: ours " + shown(ours) + ", Qt's " + shown(theirs);
        if (ours_.CursorPosition() != c.position() || ours_.AnchorPosition() != c.anchor())
            return QString("caret/anchor: ours %1/%2, Qt's %3/%4 in \"%5\"")
                .arg(ours_.CursorPosition()).arg(ours_.AnchorPosition()).arg(c.position()).arg(c.anchor())
                .arg(shown(ours_.toPlainText()));
        return {};
    }
    QString State() const {
        QString ours = ours_.toPlainText(), theirs = theirs_.toPlainText();
        return QString("ours %1/%2 \"%3\" | Qt's %4/%5 \"%6\"")
            .arg(ours_.CursorPosition()).arg(ours_.AnchorPosition()).arg(ours.replace(u'\n', u'⏎').replace(QChar::LineSeparator, u'↵'))
            .arg(theirs_.textCursor().position()).arg(theirs_.textCursor().anchor()).arg(theirs.replace(u'\n', u'⏎').replace(QChar::LineSeparator, u'↵'));
    }
    int Size() const { return static_cast<int>(ours_.toPlainText().size()); }
    int Caret() const { return ours_.CursorPosition(); }

private:
    void Mouse(QPointF ours, QPointF theirs, QEvent::Type type, Qt::KeyboardModifiers modifiers) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(Qt::LeftButton);
        QMouseEvent a(type, ours, ours_.mapToGlobal(ours), button, held, modifiers);
        QApplication::sendEvent(&ours_, &a);
        QWidget* viewport = theirs_.viewport();
        QMouseEvent b(type, theirs, viewport->mapToGlobal(theirs), button, held, modifiers);
        QApplication::sendEvent(viewport, &b);
    }

    QWidget oursWindow_, theirsWindow_;
    TextBox ours_{&oursWindow_};
    QElapsedTimer doubleClicked_;
    QPlainTextEdit theirs_{&theirsWindow_};
    QLineEdit oursNext_{&oursWindow_}, theirsNext_{&theirsWindow_};
};

TEST(TextBoxDifferentialTest, EditsAsQtsTextBoxDoes) {
    // BBCOLOUR_DIFFERENTIAL_SEEDS runs more seeds than the suite does.
    const int kSeeds = std::max(16, qEnvironmentVariableIntValue("BBCOLOUR_DIFFERENTIAL_SEEDS"));
    constexpr int kSteps = 300;
    // One pair of boxes for every sequence, each sequence starting with new
    // text set in both: what the boxes keep from before must not show.
    Pair pair;
    for (int seed = 1; seed <= kSeeds; ++seed) {
        QRandomGenerator random(static_cast<quint32>(seed));
        std::deque<QString> history;  // the last steps, to show on a difference
        for (int step = 0; step < kSteps; ++step) {
            QString what;
            const int roll = step == 0 ? 0 : random.bounded(100);
            if (roll < 2) {
                const QString text = SomeText(random);
                pair.Set(text);
                what = "set " + text;
            } else if (roll < 45) {
                const QString typed = QString::fromUtf16(kTyped[random.bounded(int(std::size(kTyped)))]);
                // ZWNJ comes with Shift+Space on Persian keyboards.
                const auto modifiers = typed == u"\u200C" ? Qt::ShiftModifier : Qt::NoModifier;
                pair.Type(typed, modifiers);
                what = "type " + typed;
            } else if (roll < 50) {
                const QString commit = QString::fromUtf16(kTyped[random.bounded(int(std::size(kTyped)))]) +
                                       QString::fromUtf16(kTyped[random.bounded(int(std::size(kTyped)))]);
                pair.Commit(commit);
                what = "commit " + commit;
            } else if (roll < 88) {
                Key key = kKeys[random.bounded(int(std::size(kKeys)))];
                if (random.bounded(8) == 0 && pair.Fits()) key = kPageKeys[random.bounded(int(std::size(kPageKeys)))];
                pair.Press(key);
                what = QKeySequence(key.key | key.modifiers).toString();
            } else {
                // Mouse at places near the caret that both boxes show, or in
                // the empty part of the box below the text.
                const auto near = [&] {
                    return std::clamp(pair.Caret() + random.bounded(-40, 41), 0, pair.Size());
                };
                const auto aim = [&](QPointF& ours, QPointF& theirs, QString& where) {
                    if (random.bounded(4) == 0) {
                        where = "below the text";
                        return pair.BelowText(random, ours, theirs);
                    }
                    const int at = near();
                    where = QString::number(at);
                    return pair.Points(at, ours, theirs);
                };
                QPointF ours, theirs, oursTo, theirsTo;
                QString at, to;
                if (!aim(ours, theirs, at) || !aim(oursTo, theirsTo, to)) continue;
                const int kind = random.bounded(5);
                if (kind == 4) {
                    pair.Drag(ours, theirs, oursTo, theirsTo);
                    what = QString("drag %1 to %2").arg(at, to);
                } else {
                    const auto modifiers = kind == 3 ? Qt::ShiftModifier : Qt::NoModifier;
                    pair.Click(ours, theirs, kind == 3 ? 1 : kind + 1, modifiers);
                    // The next click must not make a triple click of it.
                    if (kind == 1 || kind == 2) pair.WaitOutTripleClick();
                    what = QString("%1click at %2").arg(kind == 3 ? "shift-" : kind == 0 ? "" : kind == 1 ? "double-" : "triple-", at);
                }
            }
            // BBCOLOUR_DIFFERENTIAL_TRACE=seed prints every step of that seed.
            if (qEnvironmentVariableIntValue("BBCOLOUR_DIFFERENTIAL_TRACE") == seed)
                std::printf("%d %s: %s\n", step, qPrintable(what), qPrintable(pair.State()));
            history.push_back(what);
            if (history.size() > 20) history.pop_front();
            const QString difference = pair.Difference();
            if (!difference.isEmpty()) {
                QStringList steps(history.begin(), history.end());
                FAIL() << "seed " << seed << ", step " << step << ": " << difference.toStdString()
                       << "\nlast steps: " << steps.join(" | ").toStdString();
            }
        }
    }
}

}  // namespace
}  // namespace bbcolour::desktop
