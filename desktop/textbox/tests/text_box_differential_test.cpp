// The edit box against Qt's own text box: the same seeded stream of keys,
// typed text, input-method commits, clipboard commands and mouse clicks goes
// to both, and after every step their text, caret and selection must agree.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTest>
#include <deque>

#include "textbox/text_box.h"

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
// Page Up and Page Down are left out: Qt's box scrolls by whole lines and
// ours by pixels, so after paging through a text taller than the box the
// caret may land a line apart (paging is tested on its own).
const Key kKeys[] = {
    {Qt::Key_Return, Qt::NoModifier},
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
        ours_.move(0, 0);
        theirs_.move(400, 0);
        ours_.show();
        theirs_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&ours_));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&theirs_));
    }

    void Type(const QString& text, Qt::KeyboardModifiers modifiers) {
        for (QWidget* w : {static_cast<QWidget*>(&ours_), static_cast<QWidget*>(&theirs_)})
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, text, modifiers);
    }
    void Press(Key key) {
        QTest::keyClick(&ours_, key.key, key.modifiers);
        QTest::keyClick(&theirs_, key.key, key.modifiers);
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
    // clicks: 1 click, 2 double, 3 triple.
    void Click(QPointF ours, QPointF theirs, int clicks, Qt::KeyboardModifiers modifiers) {
        Mouse(ours, theirs, QEvent::MouseButtonPress, modifiers);
        Mouse(ours, theirs, QEvent::MouseButtonRelease, modifiers);
        if (clicks >= 2) {
            Mouse(ours, theirs, QEvent::MouseButtonDblClick, modifiers);
            Mouse(ours, theirs, QEvent::MouseButtonRelease, modifiers);
        }
        if (clicks >= 3) {
            Mouse(ours, theirs, QEvent::MouseButtonPress, modifiers);
            Mouse(ours, theirs, QEvent::MouseButtonRelease, modifiers);
        }
    }
    void Drag(QPointF ours, QPointF theirs, QPointF oursTo, QPointF theirsTo) {
        Click(ours, theirs, 1, Qt::NoModifier);  // no selection to drag away
        Mouse(ours, theirs, QEvent::MouseButtonPress, Qt::NoModifier);
        Mouse(oursTo, theirsTo, QEvent::MouseMove, Qt::NoModifier);
        Mouse(oursTo, theirsTo, QEvent::MouseButtonRelease, Qt::NoModifier);
    }

    QString Difference() const {
        const QTextCursor c = theirs_.textCursor();
        const auto shown = [](QString text) { return "\"" + text.replace(u'\n', u'⏎') + "\""; };
        if (ours_.toPlainText() != theirs_.toPlainText())
            return "text: ours " + shown(ours_.toPlainText()) + ", Qt's " + shown(theirs_.toPlainText());
        if (ours_.CursorPosition() != c.position() || ours_.AnchorPosition() != c.anchor())
            return QString("caret/anchor: ours %1/%2, Qt's %3/%4 in \"%5\"")
                .arg(ours_.CursorPosition()).arg(ours_.AnchorPosition()).arg(c.position()).arg(c.anchor())
                .arg(shown(ours_.toPlainText()));
        return {};
    }
    QString State() const {
        QString ours = ours_.toPlainText(), theirs = theirs_.toPlainText();
        return QString("ours %1/%2 \"%3\" | Qt's %4/%5 \"%6\"")
            .arg(ours_.CursorPosition()).arg(ours_.AnchorPosition()).arg(ours.replace(u'\n', u'⏎'))
            .arg(theirs_.textCursor().position()).arg(theirs_.textCursor().anchor()).arg(theirs.replace(u'\n', u'⏎'));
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

    TextBox ours_{nullptr};
    QPlainTextEdit theirs_;
};

TEST(TextBoxDifferentialTest, EditsAsQtsTextBoxDoes) {
    // BBCOLOUR_DIFFERENTIAL_SEEDS runs more seeds than the suite does.
    const int kSeeds = std::max(16, qEnvironmentVariableIntValue("BBCOLOUR_DIFFERENTIAL_SEEDS"));
    constexpr int kSteps = 300;
    for (int seed = 1; seed <= kSeeds; ++seed) {
        Pair pair;
        QRandomGenerator random(static_cast<quint32>(seed));
        std::deque<QString> history;  // the last steps, to show on a difference
        for (int step = 0; step < kSteps; ++step) {
            QString what;
            const int roll = random.bounded(100);
            if (roll < 45) {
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
                const Key key = kKeys[random.bounded(int(std::size(kKeys)))];
                pair.Press(key);
                what = QKeySequence(key.key | key.modifiers).toString();
            } else {
                // Mouse at places near the caret that both boxes show.
                const auto near = [&] {
                    return std::clamp(pair.Caret() + random.bounded(-40, 41), 0, pair.Size());
                };
                const int at = near(), to = near();
                QPointF ours, theirs, oursTo, theirsTo;
                if (!pair.Points(at, ours, theirs) || !pair.Points(to, oursTo, theirsTo)) continue;
                const int kind = random.bounded(5);
                if (kind == 4) {
                    pair.Drag(ours, theirs, oursTo, theirsTo);
                    what = QString("drag %1 to %2").arg(at).arg(to);
                } else {
                    const auto modifiers = kind == 3 ? Qt::ShiftModifier : Qt::NoModifier;
                    pair.Click(ours, theirs, kind == 3 ? 1 : kind + 1, modifiers);
                    // The next click must not make a triple click of it.
                    if (kind == 1 || kind == 2) QTest::qWait(QApplication::doubleClickInterval() + 20);
                    what = QString("%1click at %2").arg(kind == 3 ? "shift-" : kind == 0 ? "" : kind == 1 ? "double-" : "triple-").arg(at);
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
