// The code box under the pointer: clicks, double and triple clicks and
// Shift-clicks that select, and drag and drop.
#include "textbox/text_box.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <algorithm>

#include "textbox/text_queries.h"

namespace bbcolour::desktop {

void TextBox::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        MoveCursor(PositionAt(at), false);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Selection);
        InsertFromMime(data);
        return;
    }
    if (event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
    const int position = PositionAt(at);
    if (tripleClick_.isActive() &&
        (at - tripleClickAt_).manhattanLength() < QApplication::startDragDistance()) {
        // A third click: the paragraph, its break included.
        tripleClick_.stop();
        unitStart_ = ParagraphStart(text_, selection_.cursor);
        const int end = ParagraphEnd(text_, selection_.cursor);
        unitEnd_ = end + BreakLength(text_, end);
        selection_.anchor = unitStart_;
        MoveCursor(unitEnd_, true);
        // The empty last paragraph selects nothing, and Shift-clicks go on
        // by characters.
        selecting_ = unitSelected_ = unitStart_ != unitEnd_ ? Selecting::Paragraphs : Selecting::Characters;
        return;
    }
    const int from = selection_.From(), to = selection_.To();
    if (event->modifiers() & Qt::ShiftModifier) {
        // After a double or triple click, Shift extends by words or paragraphs.
        selecting_ = unitSelected_;
        if (unitSelected_ == Selecting::Characters) MoveCursor(position, true);
        else ExtendByUnits(position, event->position().x() - TextArea().left());
        return;
    }
    if (from != to && position >= from && position <= to) {
        // Pressed on the selection: a drag may follow.
        mayDrag_ = true;
        pressAt_ = at;
        return;
    }
    selecting_ = unitSelected_ = Selecting::Characters;
    MoveCursor(position, false);
}

void TextBox::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    if (mayDrag_) {
        if ((event->position() - pressAt_).manhattanLength() > QApplication::startDragDistance()) StartDrag();
        return;
    }
    const int position = PositionAt(event->position());
    switch (selecting_) {
        case Selecting::None: return;
        case Selecting::Characters: return MoveCursor(position, true);
        case Selecting::Words:
        case Selecting::Paragraphs: return ExtendByUnits(position, event->position().x() - TextArea().left());
    }
}

void TextBox::ExtendByUnits(int position, qreal x) {
    // As Qt's box extends a double- or triple-click selection. Within the
    // unit first clicked, that unit stays selected.
    if (position >= unitStart_ && position <= unitEnd_) {
        selection_.anchor = unitStart_;
        return MoveCursor(unitEnd_, true);
    }
    if (selecting_ == Selecting::Paragraphs) {
        // Whole paragraphs, the one clicked first included.
        const int end = ParagraphEnd(text_, position);
        selection_.anchor = position < unitEnd_ ? unitEnd_ : unitStart_;
        return MoveCursor(position < unitEnd_ ? ParagraphStart(text_, position) : end + BreakLength(text_, end), true);
    }
    // Words: to the nearer edge of the word pointed at, and only while the
    // pointer is over that word on its line.
    const auto [start, end] = layout_.WordAt(position);
    if (start == end || layout_.LineIndexAt(start) != layout_.LineIndexAt(end)) return;
    const qreal startX = layout_.CursorX(start), endX = layout_.CursorX(end);
    if (x < startX || x > endX) return;
    selection_.anchor = position < unitEnd_ ? unitEnd_ : unitStart_;
    MoveCursor(x - startX < endX - x ? start : end, true);
}

void TextBox::mouseReleaseEvent(QMouseEvent* event) {
    if (mayDrag_ && event->button() == Qt::LeftButton) {
        // A click on the selection keeps the word or paragraph a double or
        // triple click chose for Shift-clicks, as in Qt's box.
        MoveCursor(PositionAt(event->position()), false);
    }
    mayDrag_ = false;
    selecting_ = Selecting::None;
}

void TextBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    mayDrag_ = false;
    const int position = PositionAt(event->position());
    MoveCursor(position, false);
    const LineLayout::Line& line = layout_.LineAt(position);
    if (line.length > 0) {
        std::tie(unitStart_, unitEnd_) = layout_.WordAt(position);
        selection_.anchor = unitStart_;
        MoveCursor(unitEnd_, true);
    } else {
        unitStart_ = unitEnd_ = position;
    }
    // Only a word actually selected makes Shift-clicks extend by words.
    selecting_ = unitSelected_ = unitStart_ != unitEnd_ ? Selecting::Words : Selecting::Characters;
    tripleClickAt_ = event->position();
    tripleClick_.start(QApplication::doubleClickInterval(), this);
}

void TextBox::timerEvent(QTimerEvent* event) {
    if (event->timerId() == tripleClick_.timerId()) tripleClick_.stop();
    QFrame::timerEvent(event);
}

void TextBox::StartDrag() {
    mayDrag_ = false;
    const int from = selection_.From(), to = selection_.To();
    auto* data = new QMimeData;
    data->setText(SelectedText());
    QDrag drag(this);
    drag.setMimeData(data);
    draggingOut_ = true;
    const Qt::DropAction action = drag.exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    draggingOut_ = false;
    // Moved elsewhere: the text leaves this box. A move within the box was
    // done by the drop itself.
    if (action == Qt::MoveAction && drag.target() != this && text_.mid(from, to - from) == data->text())
        Replace(from, to, {});
}

void TextBox::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData()->hasText()) return event->ignore();
    event->acceptProposedAction();
    dropCaret_ = PositionAt(event->position());
    update();
}

void TextBox::dragMoveEvent(QDragMoveEvent* event) {
    if (!event->mimeData()->hasText()) return event->ignore();
    const int position = PositionAt(event->position());
    const int from = selection_.From(), to = selection_.To();
    // Our own selection cannot be dropped into itself.
    if (draggingOut_ && position > from && position < to) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    dropCaret_ = position;
    update();
}

void TextBox::dragLeaveEvent(QDragLeaveEvent*) {
    dropCaret_ = -1;
    update();
}

void TextBox::dropEvent(QDropEvent* event) {
    dropCaret_ = -1;
    if (!event->mimeData()->hasText()) return event->ignore();
    int position = PositionAt(event->position());
    const QString text = event->mimeData()->text();
    const int from = selection_.From(), to = selection_.To();
    if (draggingOut_ && event->dropAction() == Qt::MoveAction && event->source() == this) {
        if (position > from && position < to) return event->ignore();
        // A move within the box: one step, the text taken out and put in.
        history_.BeginStep(EditHistory::Kind::Own);
        ChangeText(from, to, {}, false);
        if (position >= to) position -= to - from;
        ChangeText(position, position, text, false);
        selection_.anchor = position;
        MoveCursor(position + static_cast<int>(text.size()), true);
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    MoveCursor(position, false);
    InsertFromMime(event->mimeData());
    selection_.anchor = position;
    MoveCursor(position + static_cast<int>(text.size()), true);
    event->acceptProposedAction();
}

}  // namespace bbcolour::desktop
