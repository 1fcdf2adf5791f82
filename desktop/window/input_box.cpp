#include "window/input_box.h"

#include "textbox/shaping.h"

namespace bbcolour::desktop {

InputBox::InputBox(QWidget* parent) : QPlainTextEdit(parent) {
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A word wider than the box breaks anywhere, as in the code box.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTabChangesFocus(true);
    // Qt lays a paragraph out whole on every key: text that needs no
    // shaping is laid out without, which keeps a long line fast.
    shapedFont_ = font();
    setFont(WithoutShaping(shapedFont_));
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        const bool shaped = NeedsShaping(document()->toRawText());
        if (shaped != shaped_) {
            shaped_ = shaped;
            setFont(shaped ? shapedFont_ : WithoutShaping(shapedFont_));
        }
        if (!composing_) emit contentChanged();
    });
}

void InputBox::inputMethodEvent(QInputMethodEvent* event) {
    // Qt reports composing text as a change of the document; only a change
    // of the text itself (a commit, or a selection the composition replaced)
    // is one.
    const QString before = toPlainText();
    composing_ = true;
    QPlainTextEdit::inputMethodEvent(event);
    composing_ = false;
    if (toPlainText() != before) emit contentChanged();
}

}  // namespace bbcolour::desktop
