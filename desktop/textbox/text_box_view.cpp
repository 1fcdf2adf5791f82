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

QRectF TextBox::TextArea() const {
    return QRectF(contentsRect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
}

qreal TextBox::WrapWidth() const { return std::max<qreal>(TextArea().width(), 1); }

int TextBox::PositionAt(QPointF point) const {
    const QRectF area = TextArea();
    return layout_.PositionAt(point.x() - area.left(), point.y() - area.top() + top_);
}

QRect TextBox::CharacterRect(int position) const {
    if (position < 0 || position >= text_.size()) return {};
    const LineLayout::Line& line = layout_.LineAt(position);
    const qreal x = layout_.CursorX(position, true);
    const int next = layout_.NextPosition(position, false);
    const qreal x2 = next <= line.start + line.length ? layout_.CursorX(next, true) : x + QFontMetricsF(font()).averageCharWidth();
    const QRectF area = TextArea();
    return QRectF(area.left() + std::min(x, x2), area.top() + line.y - top_, std::max<qreal>(1, std::abs(x2 - x)),
                  line.height)
        .toAlignedRect();
}

std::pair<int, int> TextBox::ShownLineAt(int position) const { return layout_.ShownLineAt(position); }

QRectF TextBox::CursorRect(int position) const {
    const LineLayout::Line& line = layout_.LineAt(position);
    const QRectF area = TextArea();
    return QRectF(area.left() + layout_.CursorX(position), area.top() + line.y - top_, 1, line.height);
}

// Scrolling works in the text's own coordinates: a margin above the first
// line and below the last, each line below the one before. The view
// starts at a line, as in Qt's text box: at the top with the margin, or
// scrolled with a line flush at its top.
qreal TextBox::ViewHeight() const { return contentsRect().height(); }

qreal TextBox::ScrollFor(int index) const { return index <= 0 ? 0 : kMargin + layout_.Lines()[index].y; }

int TextBox::TopLineIndex() const { return layout_.LineIndexAtY(std::max<qreal>(0, top_ - kMargin)); }

qreal TextBox::MaxTop() const {
    // The view stops with the end of the text at its bottom. Only a box
    // scrolled near its end needs the whole text laid out for that.
    const int last = layout_.LineIndexAtY(top_ + ViewHeight());
    if (!layout_.LaidAll() || last != static_cast<int>(layout_.Lines().size()) - 1) return 1e12;
    return TopLineFor(kMargin + layout_.DocumentHeight() + kMargin);
}

qreal TextBox::TopLineFor(qreal bottom) const {
    // The scroll offset of the first line from which the view reaches down
    // to `bottom`.
    const qreal height = ViewHeight();
    if (bottom <= height) return 0;
    int index = layout_.LineIndexAtY(std::max<qreal>(0, bottom - height - kMargin));
    if (ScrollFor(index) < bottom - height && index + 1 < static_cast<int>(layout_.Lines().size())) ++index;
    return ScrollFor(index);
}

void TextBox::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    layout_.SetWidth(WrapWidth());
    layout_.Invalidate(0);
    KeepLayoutsAroundView();
    // A wider box has fewer lines: keep the view within the text.
    KeepViewWithinText();
}

void TextBox::KeepViewWithinText() {
    // Laid out anew, the view still starts at a line and shows no space
    // below the text that a line above could fill.
    const qreal top = std::clamp<qreal>(top_, 0, MaxTop());
    top_ = top <= 0 ? 0 : ScrollFor(layout_.LineIndexAtY(top - kMargin));
    KeepLayoutsAroundView();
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
    const int index = layout_.LineIndexAt(selection_.cursor);
    if (goalX_ < 0) goalX_ = layout_.CursorX(selection_.cursor);
    const qreal goal = goalX_;
    int target = index + lines;
    if (target > index) layout_.LineIndexAt(layout_.Lines()[index].next);  // lay out the next line
    if (target < 0 || target >= static_cast<int>(layout_.Lines().size())) {
        // Past the first or last line: only a selection goes on to the end.
        if (keepAnchor) MoveCursor(target < 0 ? 0 : static_cast<int>(text_.size()), true);
        return;
    }
    MoveCursor(layout_.PositionOnLine(target, goal), keepAnchor, true);
    goalX_ = goal;
}

void TextBox::MovePage(bool down, bool keepAnchor) {
    // As Qt's text box pages. When the end of the text (paging down) or its
    // start (paging up) is within reach, the caret goes to the last or first
    // line; otherwise the view scrolls by a page and the caret keeps its
    // distance from the top of the view, moving at least one line.
    const qreal height = ViewHeight();
    if (goalX_ < 0) goalX_ = layout_.CursorX(selection_.cursor);
    const qreal goal = goalX_;
    int index = layout_.LineIndexAt(selection_.cursor);
    const auto top = [this](int line) { return kMargin + layout_.Lines()[line].y; };
    qreal target;
    if (down) {
        const int bottomLine = layout_.LineIndexAtY(top_ + height - kMargin);
        const bool fits = top(bottomLine) + layout_.Lines()[bottomLine].height <= top_ + height;
        if (layout_.LaidAll() && bottomLine == static_cast<int>(layout_.Lines().size()) - 1 && fits) {
            target = 1e12;
        } else {
            // The first line that did not fit comes to the top.
            if (fits) layout_.LineIndexAt(layout_.Lines()[bottomLine].next);
            const int first = fits ? std::min(bottomLine + 1, static_cast<int>(layout_.Lines().size()) - 1) : bottomLine;
            const qreal newTop = std::min(ScrollFor(first), MaxTop());
            target = top(index) - top_ + newTop;
            ScrollTo(newTop);
        }
    } else if (top_ - height <= 0) {
        target = -1;
    } else {
        const int line = layout_.LineIndexAtY(top_ - height - kMargin);
        const qreal newTop = ScrollFor(line) < top_ - height ? ScrollFor(line + 1) : ScrollFor(line);
        target = top(index) - top_ + newTop;
        ScrollTo(newTop);
    }
    // Line by line as the arrow keys go, at least one line; where a step
    // stays in its line (see PositionOnLine), paging goes no further.
    int position = -1;
    do {
        if (down) layout_.LineIndexAt(layout_.Lines()[index].next);
        const int next = index + (down ? 1 : -1);
        if (next < 0 || next >= static_cast<int>(layout_.Lines().size())) break;
        position = layout_.PositionOnLine(next, goal);
        const int reached = layout_.LineIndexAt(position);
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
    KeepLayoutsAroundView();
    update();
}

void TextBox::EnsureCursorVisible() {
    const int index = layout_.LineIndexAt(selection_.cursor);
    const LineLayout::Line& line = layout_.Lines()[index];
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
    for (int i = layout_.LineIndexAtY(std::max<qreal>(0, top_ - kMargin)); i < static_cast<int>(layout_.Lines().size()); ++i) {
        const LineLayout::Line& line = layout_.Lines()[i];
        if (line.y > bottom) break;
        if (line.piece == piece) continue;  // a piece draws its lines in view at once
        piece = line.piece;
        QTextLayout* layout = layout_.LayoutOf(piece);
        const LineLayout::Piece& p = layout_.PieceAt(piece);
        QList<QTextLayout::FormatRange> selections;
        // Past the end of a paragraph's text the selection covers its break,
        // which Qt's layout shows as a space's width.
        const int length = p.end - p.base + (p.endsParagraph && p.end < text_.size() ? 1 : 0);
        if (from < to && from < p.base + length && to > p.base) {
            const int start = layout_.ToLayout(p, std::max(from, p.base));
            const int end = layout_.ToLayout(p, std::min(to, p.base + length));
            selections.push_back({start, end - start, selected});
        }
        const QPointF origin(area.left(), area.top() + p.y - top_);
        // Only the lines in view: the clip is in the painter's coordinates.
        layout->draw(&painter, origin, selections, view);
        if (layout_.LaidAll() && i == static_cast<int>(layout_.Lines().size()) - 1) break;
        layout_.LineIndexAt(layout_.Lines().back().next);  // lay out what follows, if it shows
    }
    layout_.DropFarLayouts(selection_.cursor);

    if (hasFocus() && (caretShown_ || !layout_.Preedit().text.isEmpty())) painter.fillRect(CursorRect(), palette().text());
    // Where text dragged over the box would land.
    if (dropCaret_ >= 0) painter.fillRect(CursorRect(dropCaret_), palette().text());
}

void TextBox::wheelEvent(QWheelEvent* event) {
    // Whole lines at a time, as many a notch as the system says.
    const int lines = -qRound(event->angleDelta().y() / 120.0 * QApplication::wheelScrollLines());
    int index = std::max(0, TopLineIndex() + lines);
    while (index >= static_cast<int>(layout_.Lines().size()) && layout_.LayOutNext()) {
    }
    index = std::min(index, static_cast<int>(layout_.Lines().size()) - 1);
    ScrollTo(std::min(ScrollFor(index), MaxTop()));
    event->accept();
}

}  // namespace bbcolour::desktop
