// The code box's view: the scroll offset, the caret moving and kept in
// view, paging, painting and the wheel.
#include "textbox/text_box.h"

#include <QApplication>
#include <QClipboard>
#include <QPainter>
#include <QStyleHints>
#include <QTextLayout>
#include <QWheelEvent>
#include <algorithm>

namespace bbcolour::desktop {

// Scrolling works in the text's own coordinates: a margin above the first
// line and below the last, each line below the one before. The view
// starts at a line, as in Qt's text box: at the top with the margin, or
// scrolled with a line flush at its top.
qreal TextBox::ViewHeight() const { return contentsRect().height(); }

qreal TextBox::ScrollFor(int index) const { return index <= 0 ? 0 : kMargin + lines_[index].y; }

int TextBox::TopLineIndex() const { return LineIndexAtY(std::max<qreal>(0, top_ - kMargin)); }

qreal TextBox::MaxTop() const {
    // The view stops with the end of the text at its bottom. Only a box
    // scrolled near its end needs the whole text laid out for that.
    const int last = LineIndexAtY(top_ + ViewHeight());
    if (!laidAll_ || last != static_cast<int>(lines_.size()) - 1) return 1e12;
    return TopLineFor(kMargin + DocumentHeight() + kMargin);
}

qreal TextBox::TopLineFor(qreal bottom) const {
    // The scroll offset of the first line from which the view reaches down
    // to `bottom`.
    const qreal height = ViewHeight();
    if (bottom <= height) return 0;
    int index = LineIndexAtY(std::max<qreal>(0, bottom - height - kMargin));
    if (ScrollFor(index) < bottom - height && index + 1 < static_cast<int>(lines_.size())) ++index;
    return ScrollFor(index);
}

void TextBox::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    Invalidate(0);
    // A wider box has fewer lines: keep the view within the text.
    KeepViewWithinText();
}

void TextBox::KeepViewWithinText() {
    // Laid out anew, the view still starts at a line and shows no space
    // below the text that a line above could fill.
    const qreal top = std::clamp<qreal>(top_, 0, MaxTop());
    top_ = top <= 0 ? 0 : ScrollFor(LineIndexAtY(top - kMargin));
    EnsureCursorVisible();
    update();
}

void TextBox::MoveCursor(int position, bool keepAnchor, bool keepGoal) {
    const int oldCursor = selection_.cursor, oldAnchor = selection_.anchor;
    selection_.cursor = std::clamp(position, 0, static_cast<int>(text_.size()));
    if (!keepAnchor) selection_.anchor = selection_.cursor;
    if (!keepGoal) goalX_ = -1;
    if (!selection_.IsEmpty() && QGuiApplication::clipboard()->supportsSelection())
        QGuiApplication::clipboard()->setText(SelectedText(), QClipboard::Selection);
    EnsureCursorVisible();
    RestartBlink();
    update();
    if (selection_.cursor != oldCursor || selection_.anchor != oldAnchor) emit cursorMoved();
}

void TextBox::SetCursorPosition(int position, bool keepAnchor) { MoveCursor(position, keepAnchor); }

void TextBox::MoveVertically(int lines, bool keepAnchor) {
    // Line by line, whatever their heights; the caret aims at the same x.
    const int index = LineIndexAt(selection_.cursor);
    if (goalX_ < 0) goalX_ = CursorX(selection_.cursor);
    const qreal goal = goalX_;
    int target = index + lines;
    if (target > index) LineIndexAt(lines_[index].next);  // lay out the next line
    if (target < 0 || target >= static_cast<int>(lines_.size())) {
        // Past the first or last line: only a selection goes on to the end.
        if (keepAnchor) MoveCursor(target < 0 ? 0 : static_cast<int>(text_.size()), true);
        return;
    }
    MoveCursor(PositionOnLine(target, goal), keepAnchor, true);
    goalX_ = goal;
}

int TextBox::PositionOnLine(int index, qreal x) const {
    // The layout's answer as it is, as Qt's cursor takes it when it moves
    // up or down: at a line separator in a right-to-left paragraph that is
    // the end of the line above, where Qt's box stays too.
    const Line& line = lines_[index];
    QTextLayout* layout = LayoutOf(line.piece);
    const Piece& piece = pieces_[line.piece];
    return std::clamp(FromLayout(piece, layout->lineAt(line.index).xToCursor(x)), piece.base, piece.end);
}

void TextBox::MovePage(bool down, bool keepAnchor) {
    // As Qt's text box pages. When the end of the text (paging down) or its
    // start (paging up) is within reach, the caret goes to the last or first
    // line; otherwise the view scrolls by a page and the caret keeps its
    // distance from the top of the view, moving at least one line.
    const qreal height = ViewHeight();
    if (goalX_ < 0) goalX_ = CursorX(selection_.cursor);
    const qreal goal = goalX_;
    int index = LineIndexAt(selection_.cursor);
    const auto top = [this](int line) { return kMargin + lines_[line].y; };
    qreal target;
    if (down) {
        const int bottomLine = LineIndexAtY(top_ + height - kMargin);
        const bool fits = top(bottomLine) + lines_[bottomLine].height <= top_ + height;
        if (laidAll_ && bottomLine == static_cast<int>(lines_.size()) - 1 && fits) {
            target = 1e12;
        } else {
            // The first line that did not fit comes to the top.
            if (fits) LineIndexAt(lines_[bottomLine].next);
            const int first = fits ? std::min(bottomLine + 1, static_cast<int>(lines_.size()) - 1) : bottomLine;
            const qreal newTop = std::min(ScrollFor(first), MaxTop());
            target = top(index) - top_ + newTop;
            ScrollTo(newTop);
        }
    } else if (top_ - height <= 0) {
        target = -1;
    } else {
        const int line = LineIndexAtY(top_ - height - kMargin);
        const qreal newTop = ScrollFor(line) < top_ - height ? ScrollFor(line + 1) : ScrollFor(line);
        target = top(index) - top_ + newTop;
        ScrollTo(newTop);
    }
    // Line by line as the arrow keys go, at least one line; where a step
    // stays in its line (see PositionOnLine), paging goes no further.
    int position = -1;
    do {
        if (down) LineIndexAt(lines_[index].next);
        const int next = index + (down ? 1 : -1);
        if (next < 0 || next >= static_cast<int>(lines_.size())) break;
        position = PositionOnLine(next, goal);
        const int reached = LineIndexAt(position);
        if (reached == index) break;
        index = reached;
    } while (down ? top(index) < target : top(index) > target);
    if (position < 0) return;
    MoveCursor(position, keepAnchor, true);
    goalX_ = goal;
}

void TextBox::ScrollTo(qreal top) {
    top = std::max<qreal>(0, top);
    if (top == top_) return;
    top_ = top;
    update();
}

void TextBox::EnsureCursorVisible() {
    const int index = LineIndexAt(selection_.cursor);
    const Line& line = lines_[index];
    const qreal bottom = kMargin + line.y + line.height;
    if (ScrollFor(index) < top_) ScrollTo(ScrollFor(index));
    else if (bottom > top_ + ViewHeight()) ScrollTo(std::min(TopLineFor(bottom), ScrollFor(index)));
}

void TextBox::RestartBlink() {
    caretShown_ = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flash > 0) blink_.start(flash / 2);
    else blink_.stop();
}

void TextBox::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRectF area = TextArea();
    painter.setClipRect(contentsRect());
    const int from = selection_.From(), to = selection_.To();
    const auto group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    QTextCharFormat selected;
    selected.setBackground(palette().brush(group, QPalette::Highlight));
    selected.setForeground(palette().brush(group, QPalette::HighlightedText));
    painter.setPen(palette().color(group, QPalette::Text));

    const qreal bottom = top_ - kMargin + ViewHeight();  // in the lines' own coordinates
    const QRectF view(area.left(), contentsRect().top(), area.width() + kMargin, contentsRect().height());
    int piece = -1;
    for (int i = LineIndexAtY(std::max<qreal>(0, top_ - kMargin)); i < static_cast<int>(lines_.size()); ++i) {
        const Line& line = lines_[i];
        if (line.y > bottom) break;
        if (line.piece == piece) continue;  // a piece draws its lines in view at once
        piece = line.piece;
        QTextLayout* layout = LayoutOf(piece);
        const Piece& p = pieces_[piece];
        QList<QTextLayout::FormatRange> selections;
        // Past the end of a paragraph's text the selection covers its break,
        // which Qt's layout shows as a space's width.
        const int length = p.end - p.base + (p.endsParagraph && p.end < text_.size() ? 1 : 0);
        if (from < to && from < p.base + length && to > p.base) {
            const int start = ToLayout(p, std::max(from, p.base));
            const int end = ToLayout(p, std::min(to, p.base + length));
            selections.push_back({start, end - start, selected});
        }
        const QPointF origin(area.left(), area.top() + p.y - top_);
        // Only the lines in view: the clip is in the painter's coordinates.
        layout->draw(&painter, origin, selections, view);
        if (laidAll_ && i == static_cast<int>(lines_.size()) - 1) break;
        LineIndexAt(lines_.back().next);  // lay out what follows, if it shows
    }
    DropFarLayouts();

    if (hasFocus() && (caretShown_ || !preedit_.isEmpty())) painter.fillRect(CursorRect(), palette().text());
    // Where text dragged over the box would land.
    if (dropCaret_ >= 0) painter.fillRect(CursorRect(dropCaret_), palette().text());
}

void TextBox::wheelEvent(QWheelEvent* event) {
    // Whole lines at a time, as many a notch as the system says.
    const int lines = -qRound(event->angleDelta().y() / 120.0 * QApplication::wheelScrollLines());
    int index = std::max(0, TopLineIndex() + lines);
    while (index >= static_cast<int>(lines_.size()) && LayOutNext()) {
    }
    index = std::min(index, static_cast<int>(lines_.size()) - 1);
    ScrollTo(std::min(ScrollFor(index), MaxTop()));
    event->accept();
}

}  // namespace bbcolour::desktop
