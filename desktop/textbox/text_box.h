// The multi-line edit box of the code area. It edits the way Qt's own text
// box does, wraps at its width, has no scroll bars, and lays out only the
// lines it has to show: the code is often one paragraph of millions of
// characters, which a text box that lays out whole paragraphs cannot keep
// up with while typing.
#pragma once

#include <QBasicTimer>
#include <QFrame>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>
#include <utility>
#include <optional>
#include <vector>

#include "textbox/edit_history.h"
#include "textbox/line_layout.h"
#include "textbox/selection.h"

class QMimeData;

namespace bbcolour::desktop {

class TextBox : public QFrame {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent);
    ~TextBox() override;

    // Replaces the whole text, line breaks as they are (CR and LF units
    // included); raises contentChanged exactly once.
    void SetText(QString text);

    // The text as shown, line breaks as they were typed or set.
    const QString& toPlainText() const { return text_; }
    // Replaces the selection with `text` at the caret, as typing it would.
    void insertPlainText(const QString& text);
    void selectAll();
    void copy() const;
    void cut();
    void paste();
    void undo();
    void redo();

    int CursorPosition() const { return selection_.cursor; }
    int AnchorPosition() const { return selection_.anchor; }
    // Replaces [from, to) with `with` as one undoable edit, the caret behind it.
    void ReplaceRange(int from, int to, const QString& with);
    // Where the character at `position` is drawn, in the box's coordinates
    // (empty when the position is outside the text).
    QRect CharacterRect(int position) const;
    // The shown line holding `position`: where it starts and where the line
    // after it starts (its line break included).
    std::pair<int, int> ShownLineAt(int position) const;
    // The caret's rectangle were it at `position`, in the box's coordinates.
    QRect CaretRect(int position) const { return CursorRect(position).toAlignedRect(); }
    // The position nearest to `point`, in the box's coordinates.
    int PositionAtPoint(QPointF point) const { return PositionAt(point); }
    // The selected text, exactly as it stands in the box.
    QString SelectedText() const;
    // Moves the caret to `position`; with `keepAnchor` the selection
    // stretches from where it began.
    void SetCursorPosition(int position, bool keepAnchor = false);
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // How far the view is scrolled down, in pixels.
    qreal ScrollOffset() const { return top_; }

signals:
    // Once per change of the text: typing, deleting, paste, cut, undo, SetText.
    // Composing text of an input method is not a change; its commit is.
    void contentChanged();
    // Every change of the text, with what it replaced: `removed` at
    // `position` became `inserted`. The views are valid during the call
    // only: a new code of millions of characters is not copied for it.
    void spliced(int position, QStringView removed, QStringView inserted);
    // The caret or the selection moved (also after a change of the text).
    void cursorMoved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool event(QEvent* event) override;

private:
    static constexpr qreal kMargin = 4;  // between the frame and the text, as Qt's text box
    // The core of every change: replaces [from, to) with `with`, records it
    // for undo, moves the caret behind it.
    void Replace(int from, int to, const QString& with);
    // Puts `with` in place of `length` characters at `from` and announces
    // the change; Replace, undo and redo end here.
    void Splice(int from, int length, const QString& with);
    void Edit(int from, int to, const QString& with, EditHistory::Kind kind);
    // Replaces [from, to) with `with` within the current undo step (or as
    // a `single` change that may join the step before).
    void ChangeText(int from, int to, const QString& with, bool single);
    void Apply(std::optional<EditHistory::Replay> replay);

    // Positions and points in the box's coordinates.
    QRectF TextArea() const;
    qreal WrapWidth() const;
    int PositionAt(QPointF point) const;
    QRectF CursorRect(int position) const;
    QRectF CursorRect() const { return CursorRect(selection_.cursor); }
    // Tells the layout where the view is, after a scroll or a resize.
    void KeepLayoutsAroundView() { layout_.KeepAround(top_, height()); }

    void MoveCursor(int position, bool keepAnchor, bool keepGoal = false);
    void ExtendByUnits(int position, qreal x);
    void MoveVertically(int lines, bool keepAnchor);
    void MovePage(bool down, bool keepAnchor);
    void EnsureCursorVisible();
    void ScrollTo(qreal top);
    qreal ViewHeight() const;
    qreal ScrollFor(int index) const;
    int TopLineIndex() const;
    qreal MaxTop() const;
    qreal TopLineFor(qreal bottom) const;
    void KeepViewWithinText();
    void RestartBlink();
    bool AcceptsTyped(const QKeyEvent* event) const;
    void InsertFromMime(const QMimeData* data);
    void StartDrag();

    QString text_;
    Selection selection_;
    qreal goalX_ = -1;         // where up and down aim, kept across short lines

    EditHistory history_;

    LineLayout layout_{text_};
    qreal top_ = 0;            // scroll offset in pixels

    QTimer blink_;
    bool caretShown_ = false;
    enum class Selecting { None, Characters, Words, Paragraphs } selecting_ = Selecting::None;
    Selecting unitSelected_ = Selecting::Characters;  // what the last click selected
    int unitStart_ = 0, unitEnd_ = 0;  // the word or paragraph clicked on
    QBasicTimer tripleClick_;
    QPointF tripleClickAt_;
    bool mayDrag_ = false;     // a press in the selection may start a drag
    QPointF pressAt_;
    int dropCaret_ = -1;       // where a drag over the box would drop
    bool draggingOut_ = false; // our own drag is running
};

}  // namespace bbcolour::desktop
