// The window's layout and its edit boxes, as a user and the layout table see them.
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>

#include "window/text_codec.h"
#include "window_fixture.h"

namespace bbcolour::desktop {
namespace {

// One expected control: its object name, its parent's object name, its geometry within that
// parent, and for group boxes the title.
struct Control {
    const char* name;
    const char* parent;
    QRect geometry;
    const char* caption;  // group boxes' titles, or null
};

TEST_F(WindowTest, ControlsSitWhereTheLayoutSays) {
    // Listed front to back; the two children of group boxes are checked for parent and geometry,
    // but stacking is compared only among the window's direct children.
    const Control frontToBack[] = {
        {"标签2", "MainWindow", {110, 464, 104, 24}, nullptr},
        {"分组框3", "MainWindow", {8, 280, 312, 176}, "预览区"},
        {"超文本浏览框1", "分组框3", {8, 16, 296, 152}, nullptr},
        {"标签1", "MainWindow", {-100, -100, 0, 0}, nullptr},
        {"编辑框2", "MainWindow", {16, 159, 296, 104}, nullptr},
        {"分组框2", "MainWindow", {8, 144, 312, 128}, "代码区"},
        {"编辑框1", "分组框1", {8, 16, 296, 104}, nullptr},
        {"分组框1", "MainWindow", {8, 8, 312, 128}, "请输入想要的文字"},
    };
    // Larger than any child index, so the first sibling always passes the stacking check.
    int previousStackIndex = 1 << 20;
    for (const Control& c : frontToBack) {
        SCOPED_TRACE(c.name);
        auto* w = window_->findChild<QWidget*>(QString::fromUtf8(c.name));
        ASSERT_NE(w, nullptr);
        QWidget* parent = w->parentWidget();
        EXPECT_EQ(parent->objectName(), QString::fromUtf8(c.parent));
        EXPECT_EQ(w->geometry(), c.geometry);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->isEnabled());
        if (c.caption) {
            EXPECT_EQ(qobject_cast<QGroupBox*>(w)->title(), QString::fromUtf8(c.caption));
        }
        // Qt paints later children of a parent above earlier ones, so an entry further back in the
        // table must sit at a lower index in children().
        if (parent == window_.get()) {  // siblings: each lies behind the one before
            const int index = static_cast<int>(window_->children().indexOf(w));
            EXPECT_LT(index, previousStackIndex);
            previousStackIndex = index;
        }
    }
    // The credit label must carry text; CaptionsAreNotClipped then checks that this text fits.
    EXPECT_FALSE(window_->findChild<QLabel*>(QString::fromUtf8("标签2"))->text().isEmpty());
}

TEST_F(WindowTest, WindowIsFixedCentredAndHasOnlyACloseButton) {
    EXPECT_EQ(window_->windowTitle(), QString::fromUtf8("Brisolt论坛彩色字体生成器 按F2键复制"));
    // No window manager here: the client area is the bare 330 x 487.
    EXPECT_EQ(window_->size(), QSize(330, 487));
    EXPECT_EQ(window_->minimumSize(), window_->maximumSize());
    const Qt::WindowFlags flags = window_->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // The frame's top left is where a 336 x 516 outer size would be centred on the primary screen.
    EXPECT_EQ(window_->frameGeometry().topLeft(), QPoint((screen.width() - 336) / 2, (screen.height() - 516) / 2));
    EXPECT_FALSE(window_->windowIcon().isNull());
    // On a 1023 x 767 screen, (1023 - 336) / 2 = 343.5 and (767 - 516) / 2 = 125.5, expected as
    // 343 and 125.
    EXPECT_EQ(CentredPosition({1023, 767}), QPoint(343, 125));  // truncated toward zero
}

TEST_F(WindowTest, CaptionsAreNotClipped) {
    // Children of each group box start at y = 16 in the layout table, so a title must be narrower
    // than the box less 16 pixels and lower than 18 pixels.
    for (QGroupBox* group : window_->findChildren<QGroupBox*>()) {
        SCOPED_TRACE(group->objectName().toStdString());
        EXPECT_LT(group->fontMetrics().horizontalAdvance(group->title()), group->width() - 16);
        EXPECT_LT(group->fontMetrics().height(), 16 + 2) << "the caption fits above the child at y = 16";
    }
    auto* credit = window_->findChild<QLabel*>(QString::fromUtf8("标签2"));
    // The credit text fits within the label's 104-pixel width.
    EXPECT_LE(credit->fontMetrics().horizontalAdvance(credit->text()), credit->width());
    // The label reaches one pixel past the client area, as laid out; its text must still show.
    EXPECT_LE(credit->fontMetrics().height(), window_->height() - credit->y());
    // The credit label is left out here: its bottom, at 464 + 24 = 488, lies past the 487-pixel
    // client height.
    for (const char* name : {"分组框1", "分组框2", "分组框3", "编辑框2"}) {
        const QWidget* w = window_->findChild<QWidget*>(QString::fromUtf8(name));
        EXPECT_TRUE(window_->rect().contains(w->geometry())) << name;
    }
}

// The tab order runs input box, code box, then the preview; the fixture's Open leaves focus on the
// input box.
TEST_F(WindowTest, StartsEmptyAndTabVisitsTheThreeStops) {
    EXPECT_TRUE(window_->InputBox()->toPlainText().isEmpty());
    EXPECT_EQ(Code(), "");
    EXPECT_TRUE(window_->InputBox()->hasFocus());
    QTest::keyClick(window_->InputBox(), Qt::Key_Tab);
    EXPECT_TRUE(WaitFor([&] { return window_->CodeBox()->hasFocus(); }));
    EXPECT_TRUE(window_->InputBox()->toPlainText().isEmpty()) << "Tab inserted nothing";
    QTest::keyClick(window_->CodeBox(), Qt::Key_Tab);
    // The preview keeps its focus in a child widget, so focus is checked as lying anywhere inside
    // the browser rather than on it.
    EXPECT_TRUE(WaitFor([&] { return window_->Browser()->focusWidget() != nullptr &&
                                     window_->Browser()->isAncestorOf(QApplication::focusWidget()); }));
}

TEST_F(WindowTest, EditBoxesWrapWithoutScrollBarsInTheSystemColours) {
    // One word far wider than the box: wrapped, the caret scrolled into view.
    const Text word(3000, 'w');
    const auto caretAtEnd = [](QWidget* box) { return box->inputMethodQuery(Qt::ImCursorRectangle).toRect(); };
    QPlainTextEdit* input = window_->InputBox();
    SetControlText(input, word);
    input->moveCursor(QTextCursor::End);
    // Wrapping breaks the 3000-character word across lines, so neither bar shows and the caret at
    // the end stays within the viewport.
    EXPECT_FALSE(input->verticalScrollBar()->isVisible());
    EXPECT_FALSE(input->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(input->viewport()->rect().contains(caretAtEnd(input)));
    TextBox* code = window_->CodeBox();
    // The code box must create no scroll bars at all, not merely hide them.
    EXPECT_TRUE(code->findChildren<QScrollBar*>().isEmpty());
    SetControlText(code, word);
    code->SetCursorPosition(3000);
    const QRect caret = caretAtEnd(code);
    EXPECT_TRUE(code->contentsRect().contains(caret)) << "the caret is scrolled into view, inside the box";
    code->SetCursorPosition(0);
    // With the word wrapped over many lines, the caret at position 0 lies above the caret at the
    // end.
    EXPECT_LT(caretAtEnd(code).top(), caret.top());
    for (QWidget* box : {static_cast<QWidget*>(input), static_cast<QWidget*>(code)}) {
        // Both boxes take base and text colours from the application palette.
        EXPECT_EQ(box->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
        EXPECT_EQ(box->palette().color(QPalette::Text), QApplication::palette().color(QPalette::Text));
    }
}

TEST_F(WindowTest, InputBoxShapesJoinedScripts) {
    // Latin and Chinese are laid out unshaped, for speed; Arabic is joined.
    InputBox* input = window_->InputBox();
    QTest::keyClicks(input, "ab");
    // Only Latin text so far, so the font prefers no shaping.
    EXPECT_TRUE(input->font().styleStrategy() & QFont::PreferNoShaping);
    input->insertPlainText(QString::fromUtf8("سلام"));
    // Arabic needs its letters joined, so shaping is turned back on once it is in the box.
    EXPECT_FALSE(input->font().styleStrategy() & QFont::PreferNoShaping);
    QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(input, Qt::Key_Delete);
    // Select all and Delete empty the box, and with no joined script left the no-shaping strategy
    // returns.
    EXPECT_TRUE(input->font().styleStrategy() & QFont::PreferNoShaping);
}

TEST_F(WindowTest, BoxesAreNamedForScreenReaders) {
    // Each edit box is named after the caption of the group box around it.
    EXPECT_EQ(window_->InputBox()->accessibleName(), QString::fromUtf8("请输入想要的文字"));
    EXPECT_EQ(window_->CodeBox()->accessibleName(), QString::fromUtf8("代码区"));
}

TEST_F(WindowTest, CodeBoxHandsBackItsBytesUntilEdited) {
    // A lone CR, a lone LF and a four-byte GB18030 sequence, all of which come back byte for byte
    // while the box is unedited.
    const Text code = "[color=#2923BE]\r[/color][color=#84E16C]\n[/color][color=#D6AE52]\x94\x39\xFC\x36[/color]";
    SetControlText(window_->CodeBox(), code);
    EXPECT_EQ(Code(), code);
    QTest::keyClick(window_->CodeBox(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(window_->CodeBox(), "x");
    EXPECT_EQ(Code().back(), 'x');
    // After an edit every CR must begin a CR LF pair, so the first CR and the first CR LF are
    // found at the same index.
    EXPECT_EQ(Code().find('\r'), Code().find("\r\n")) << "edited text has CR LF line breaks";
}

TEST_F(WindowTest, EditedCodeBoxGivesEachLineBreakAsCrLf) {
    // CR and LF units of the code, each a line break of its own in the box.
    TextBox* code = window_->CodeBox();
    // Each CR and LF is one position: the selection 2 to 14 spans ']', the CR break, '[/c][c]',
    // the LF break and '[/', and cutting it leaves "[cc]x".
    SetControlText(code, "[c]\r[/c][c]\n[/c]x");
    code->SetCursorPosition(2);
    code->SetCursorPosition(14, true);
    QTest::keyClick(code, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(GetControlText(code), "[cc]x");
    // Pasting the cut text twice at position 2 rebuilds the original around a second copy, every
    // break now written as CR LF.
    QTest::keyClick(code, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(code, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(GetControlText(code), "[c]\r\n[/c][c]\r\n[/]\r\n[/c][c]\r\n[/c]x");
}

TEST(TextCodecTest, LineBreaksBecomeCrLfAndNothingIsLost) {
    // 😀 and 𠀀 are outside GBK; GB18030 holds them in four bytes.
    EXPECT_EQ(UnicodeToText(QString::fromUtf8("中\n😀𠀀") + QChar(0x2029) + "a"),
              "\xD6\xD0\r\n\x94\x39\xFC\x36\x95\x32\x82\x36\r\na");
    // A lone CR becomes CR LF, an existing CR LF stays one break, and LF followed by CR counts as
    // two breaks.
    EXPECT_EQ(UnicodeToText("a\rb\r\nc\n\rd"), "a\r\nb\r\nc\r\n\r\nd");
    // Decoding leaves line breaks as they are: the lone CR comes back as CR.
    EXPECT_EQ(TextToUnicode("\xD6\xD0\r\x94\x39\xFC\x36"), QString::fromUtf8("中\r😀"));
}

}  // namespace
}  // namespace bbcolour::desktop
