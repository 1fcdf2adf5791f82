// 编辑框1: Qt's own text box, which holds only what the user typed; it
// announces a change of its text once per edit, and never for an input
// method's composing text, which is not yet input.
#pragma once

#include <QPlainTextEdit>

namespace bbcolour::desktop {

class InputBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit InputBox(QWidget* parent);

signals:
    // Once per change of the text: typing, deleting, paste, undo, setPlainText.
    void contentChanged();

protected:
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    bool composing_ = false;
    QFont shapedFont_;     // the box's font; shaping is left out while no text needs it
    bool shaped_ = false;
};

}  // namespace bbcolour::desktop
