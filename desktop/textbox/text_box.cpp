#include "textbox/text_box.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyleHints>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "textbox/shaping.h"
#include "textbox/text_box_accessible.h"
#include "textbox/text_queries.h"

namespace bbcolour::desktop {

namespace {

// A paragraph is laid out in pieces of about this many characters, each
// started where a line of the one before began, so the lines come out as
// if the paragraph had been laid out whole.
constexpr int kPieceLength = 2000;
constexpr qreal kMargin = 4;  // between the frame and the text, as Qt's text box
// Layouts kept beyond the view, in pixels above and below it; the rest are
// dropped and made again when they come back into view.
constexpr qreal kKeptAround = 2000;

}  // namespace

TextBox::TextBox(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_KeyCompression, false);
    setAcceptDrops(true);
    setCursor(Qt::IBeamCursor);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    connect(&blink_, &QTimer::timeout, this, [this] {
        caretShown_ = !caretShown_;
        update(CursorRect().toAlignedRect().adjusted(-1, -1, 1, 1));
    });
    AnnounceToScreenReaders(this);
}

TextBox::~TextBox() = default;

// ---- Text and changes -------------------------------------------------------

void TextBox::SetText(const QString& text) {
    const QString removed = std::exchange(text_, text);
    selection_.cursor = selection_.anchor = 0;
    // Up and down aim at the left edge until the caret moves, as in Qt's
    // box, even where a right-to-left paragraph starts at the right.
    goalX_ = 0;
    // A word or paragraph clicked in the old text extends nothing in the new.
    unitSelected_ = Selecting::Characters;
    unitStart_ = unitEnd_ = 0;
    preedit_.clear();
    preeditAt_ = -1;
    history_.Reset(static_cast<int>(text_.size()));
    Invalidate(0);
    top_ = 0;
    update();
    // Told as the piece that changed: a new code mostly repeats the old one
    // at both ends, and a screen reader should not get the whole text again.
    const qsizetype shorter = std::min(removed.size(), text_.size());
    qsizetype head = 0, tail = 0;
    while (head < shorter && removed[head] == text_[head]) ++head;
    while (tail < shorter - head && removed[removed.size() - 1 - tail] == text_[text_.size() - 1 - tail]) ++tail;
    emit spliced(static_cast<int>(head), QStringView(removed).mid(head, removed.size() - head - tail),
                 QStringView(text_).mid(head, text_.size() - head - tail));
    emit cursorMoved();
    emit contentChanged();
}

void TextBox::ReplaceRange(int from, int to, const QString& with) {
    const int size = static_cast<int>(text_.size());
    from = std::clamp(from, 0, size);
    Replace(from, std::clamp(to, from, size), with);
}

void TextBox::Replace(int from, int to, const QString& with) {
    // One change on its own (a typed character, one Backspace or Delete) may
    // join the step before; anything else is a step of its own, which a
    // character typed right after it may still join.
    const bool single = (from == to) != with.isEmpty() && !HasBreak(with);
    Edit(from, to, with, single ? EditHistory::Kind::Single : EditHistory::Kind::Own);
}

void TextBox::Edit(int from, int to, const QString& with, EditHistory::Kind kind) {
    if (from == to && with.isEmpty()) return;
    history_.BeginStep(kind);
    ChangeText(from, to, with, kind == EditHistory::Kind::Single);
}

void TextBox::ChangeText(int from, int to, const QString& with, bool single) {
    history_.Record(from, text_.mid(from, to - from), with, single);
    Splice(from, to - from, with);
}

void TextBox::Splice(int from, int length, const QString& with) {
    const QString removed = text_.mid(from, length);
    text_.replace(from, length, with);
    // The word or paragraph a click selected follows the text, as a text
    // cursor would; one edited away no longer extends Shift-clicks.
    for (int* unit : {&unitStart_, &unitEnd_}) {
        *unit = *unit >= from + length ? *unit - length : std::min(*unit, from);  // the removal
        if (*unit >= from) *unit += static_cast<int>(with.size());                // then the insertion
    }
    if (unitStart_ == unitEnd_) unitSelected_ = Selecting::Characters;
    Invalidate(from);
    selection_.cursor = selection_.anchor = from + static_cast<int>(with.size());
    goalX_ = -1;
    EnsureCursorVisible();
    RestartBlink();
    update();
    emit spliced(from, removed, with);
    emit cursorMoved();
    emit contentChanged();
}

void TextBox::Apply(std::optional<EditHistory::Replay> replay) {
    if (!replay) return;
    // Each change places the caret at itself.
    int caret = selection_.cursor;
    for (const TextChange& change : replay->changes) {
        Splice(change.position, change.length, change.text);
        caret = change.position + static_cast<int>(change.text.size());
    }
    if (replay->pasteAtStartUndone) {
        const int end = ParagraphEnd(text_, 0);
        caret = end + BreakLength(text_, end);
    }
    MoveCursor(caret, false);
}

void TextBox::undo() { Apply(history_.Undo()); }
void TextBox::redo() { Apply(history_.Redo()); }

void TextBox::insertPlainText(const QString& text) {
    Replace(selection_.From(), selection_.To(), text);
}

QString TextBox::SelectedText() const {
    return text_.mid(selection_.From(), selection_.Length());
}

void TextBox::selectAll() {
    selection_.anchor = 0;
    MoveCursor(static_cast<int>(text_.size()), true);
}

void TextBox::copy() const {
    if (!selection_.IsEmpty()) QGuiApplication::clipboard()->setText(SelectedText());
}

void TextBox::cut() {
    if (selection_.IsEmpty()) return;
    copy();
    insertPlainText({});
}

void TextBox::paste() { InsertFromMime(QGuiApplication::clipboard()->mimeData()); }

void TextBox::InsertFromMime(const QMimeData* data) {
    if (!data || !data->hasText()) return;
    const QString text = data->text();
    const int from = selection_.From(), to = selection_.To();
    if (text.isEmpty() && from == to) return;
    // A paste is always a step of its own, even of one character.
    Edit(from, to, text, EditHistory::Kind::Pasted);
}

// ---- Layout -----------------------------------------------------------------

QRectF TextBox::TextArea() const {
    return QRectF(contentsRect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
}

qreal TextBox::WrapWidth() const { return std::max<qreal>(TextArea().width(), 1); }

void TextBox::Invalidate(int from) {
    // Whole pieces before the one holding the line above the change stay as
    // they are: a line's breaks depend only on the text from its start on.
    int keep = 0;
    if (from > 0 && !lines_.empty()) {
        const auto after = std::upper_bound(lines_.begin(), lines_.end(), from,
                                            [](int position, const Line& line) { return position < line.start; });
        const int above = std::max(0, static_cast<int>(after - lines_.begin()) - 2);
        const int piece = lines_[above].piece;
        keep = above;
        while (keep > 0 && lines_[keep - 1].piece == piece) --keep;
    }
    const int piecesKept = keep == 0 ? 0 : lines_[keep - 1].piece + 1;
    lines_.resize(keep);
    pieces_.resize(piecesKept);
    laidTo_ = lines_.empty() ? 0 : lines_.back().next;
    laidAll_ = false;
}

int TextBox::ToLayout(const Piece& piece, int position) const {
    const int local = position - piece.base;
    return piece.preeditAt >= 0 && local > piece.preeditAt ? local + static_cast<int>(preedit_.size()) : local;
}

int TextBox::FromLayout(const Piece& piece, int position) const {
    if (piece.preeditAt >= 0 && position > piece.preeditAt)
        position = std::max(piece.preeditAt, position - static_cast<int>(preedit_.size()));
    return piece.base + position;
}

void TextBox::MakeLayout(Piece& piece) {
    piece.layout = std::make_unique<QTextLayout>(text_.mid(piece.base, piece.end - piece.base),
                                                 piece.shaped ? font() : WithoutShaping(font()));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The direction of the whole paragraph, as Qt's text box finds it from
    // the first strong character; its lines start at the left all the same.
    option.setTextDirection(piece.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    piece.layout->setTextOption(option);
    piece.layout->setCacheEnabled(true);
    piece.preeditAt = -1;
    if (!preedit_.isEmpty() && preeditAt_ >= piece.base &&
        (preeditAt_ < piece.end || (preeditAt_ == piece.end && piece.endsParagraph))) {
        piece.preeditAt = preeditAt_ - piece.base;
        piece.layout->setPreeditArea(piece.preeditAt, preedit_);
        QTextCharFormat underlined;
        underlined.setFontUnderline(true);
        piece.layout->setFormats({{piece.preeditAt, static_cast<int>(preedit_.size()), underlined}});
    }
    piece.layout->beginLayout();
    qreal y = 0;
    for (QTextLine line = piece.layout->createLine(); line.isValid(); line = piece.layout->createLine()) {
        line.setLeadingIncluded(true);  // line spacing as Qt's text box has it
        line.setLineWidth(WrapWidth());
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    piece.layout->endLayout();
    if (!piece.endsParagraph && piece.layout->lineCount() > 1) {
        // Out of sight, below every other line (and within the range of
        // Qt's fixed-point positions): the next piece shows this line.
        QTextLine last = piece.layout->lineAt(piece.layout->lineCount() - 1);
        last.setPosition(QPointF(0, 1e7));
    }
}

QTextLayout* TextBox::LayoutOf(int piece) {
    Piece& p = pieces_[piece];
    if (!p.layout) MakeLayout(p);
    return p.layout.get();
}

bool TextBox::LayOutNext() {
    if (laidAll_) return false;
    const int size = static_cast<int>(text_.size());
    const int start = laidTo_;
    const int limit = std::min(size, start + kPieceLength);
    int end = start;
    while (end < limit && !IsBreak(text_[end])) ++end;
    // The piece ends its paragraph at a break or at the end of the text;
    // otherwise its last line may be cut short and is laid out again as
    // the start of the next piece.
    const bool paragraphEnds = end < limit || end == size;
    const bool startsParagraph = start == 0 || IsBreak(text_[start - 1]);
    const bool rightToLeft = startsParagraph || pieces_.empty() ? ParagraphIsRightToLeft(text_, start)
                                                                : pieces_.back().rightToLeft;
    // A paragraph is shaped whole or not at all, so that its pieces break
    // their lines as the whole would.
    const bool shaped = startsParagraph || pieces_.empty()
                            ? NeedsShaping(QStringView(text_).mid(start, ParagraphEnd(text_, start) - start))
                            : pieces_.back().shaped;

    Piece piece{nullptr, start, end, lines_.empty() ? 0 : lines_.back().y + lines_.back().height, rightToLeft,
                shaped, paragraphEnds};
    MakeLayout(piece);
    const int lineCount = piece.layout->lineCount();
    const int count = !paragraphEnds && lineCount > 1 ? lineCount - 1 : lineCount;
    const int pieceIndex = static_cast<int>(pieces_.size());
    for (int i = 0; i < count; ++i) {
        const QTextLine line = piece.layout->lineAt(i);
        const int lineStart = FromLayout(piece, line.textStart());
        const int lineEnd = FromLayout(piece, line.textStart() + line.textLength());
        int next = lineEnd;
        if (i == count - 1) {
            if (paragraphEnds) next = end + BreakLength(text_, end);
            else if (count < lineCount) next = FromLayout(piece, piece.layout->lineAt(count).textStart());
        }
        lines_.push_back({lineStart, lineEnd - lineStart, next, piece.y + line.y(), line.height(), pieceIndex, i});
    }
    if (!paragraphEnds) piece.end = lines_.back().next;  // made again, it holds only its own lines
    pieces_.push_back(std::move(piece));
    // Laying out far ahead of the view (a jump to the end of a long text)
    // keeps only the layouts near the view and the newest few.
    constexpr std::size_t kNewest = 8;
    if (pieces_.size() > kNewest) {
        Piece& old = pieces_[pieces_.size() - kNewest - 1];
        const qreal oldBottom = pieces_[pieces_.size() - kNewest].y;
        if (old.layout && (oldBottom < top_ - kKeptAround || old.y > top_ + height() + kKeptAround))
            old.layout.reset();
    }
    laidTo_ = lines_.back().next;
    // A text that ends with a break has an empty last line after it.
    laidAll_ = paragraphEnds && end == size;
    return true;
}

void TextBox::DropFarLayouts() {
    const int caretPiece = lines_.empty() ? -1 : LineAt(selection_.cursor).piece;
    for (int i = 0; i < static_cast<int>(pieces_.size()); ++i) {
        Piece& piece = pieces_[i];
        if (!piece.layout || i == caretPiece) continue;
        const qreal bottom = i + 1 < static_cast<int>(pieces_.size()) ? pieces_[i + 1].y : piece.y + 1e9;
        if (bottom < top_ - kKeptAround || piece.y > top_ + height() + kKeptAround) piece.layout.reset();
    }
}

int TextBox::LineIndexAt(int position) {
    while ((lines_.empty() || lines_.back().next <= position) && LayOutNext()) {
    }
    const auto after = std::upper_bound(lines_.begin(), lines_.end(), position,
                                        [](int p, const Line& line) { return p < line.start; });
    return std::max(0, static_cast<int>(after - lines_.begin()) - 1);
}

const TextBox::Line& TextBox::LineAt(int position) { return lines_[LineIndexAt(position)]; }

int TextBox::LineIndexAtY(qreal y) {
    while ((lines_.empty() || lines_.back().y + lines_.back().height <= y) && LayOutNext()) {
    }
    const auto after = std::upper_bound(lines_.begin(), lines_.end(), y,
                                        [](qreal v, const Line& line) { return v < line.y; });
    return std::max(0, static_cast<int>(after - lines_.begin()) - 1);
}

int TextBox::LastLineOfText() {
    while (LayOutNext()) {
    }
    return static_cast<int>(lines_.size()) - 1;
}

qreal TextBox::DocumentHeight() {
    const Line& last = lines_[LastLineOfText()];
    return last.y + last.height;
}

// Scrolling works in the text's own coordinates: a margin above the first
// line and below the last, each line below the one before. The view
// starts at a line, as in Qt's text box: at the top with the margin, or
// scrolled with a line flush at its top.
qreal TextBox::ViewHeight() const { return contentsRect().height(); }

qreal TextBox::ScrollFor(int index) const { return index <= 0 ? 0 : kMargin + lines_[index].y; }

int TextBox::TopLineIndex() { return LineIndexAtY(std::max<qreal>(0, top_ - kMargin)); }

qreal TextBox::MaxTop() {
    // The view stops with the end of the text at its bottom. Only a box
    // scrolled near its end needs the whole text laid out for that.
    const int last = LineIndexAtY(top_ + ViewHeight());
    if (!laidAll_ || last != static_cast<int>(lines_.size()) - 1) return 1e12;
    return TopLineFor(kMargin + DocumentHeight() + kMargin);
}

qreal TextBox::TopLineFor(qreal bottom) {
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

void TextBox::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        Invalidate(0);
        KeepViewWithinText();
        update();
    } else if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        update();
    }
}

// ---- Positions --------------------------------------------------------------

int TextBox::NextPosition(int position, bool words) {
    const int size = static_cast<int>(text_.size());
    if (position >= size) return size;
    if (const int length = BreakLength(text_, position)) return position + length;
    const auto mode = words ? QTextLayout::SkipWords : QTextLayout::SkipCharacters;
    for (;;) {
        const Line& line = LineAt(position);
        const int index = line.piece;
        QTextLayout* layout = LayoutOf(index);
        const Piece& piece = pieces_[index];
        const int next = FromLayout(piece, layout->nextCursorPosition(ToLayout(piece, position), mode));
        // A word may go on in the next piece of the same paragraph.
        if (next < piece.end || piece.endsParagraph || !words) return std::min(next, piece.end);
        position = piece.end;
        if (position >= size || AtParagraphEnd(text_, position)) return position;
    }
}

int TextBox::PreviousPosition(int position, bool words) {
    if (position <= 0) return 0;
    if (const int length = BreakBefore(text_, position)) return position - length;
    const auto mode = words ? QTextLayout::SkipWords : QTextLayout::SkipCharacters;
    for (;;) {
        // At the start of a wrapped line the character before belongs to the
        // line above, whose piece holds it.
        int index = LineIndexAt(position);
        if (lines_[index].start == position && index > 0) --index;
        const int pieceIndex = lines_[index].piece;
        QTextLayout* layout = LayoutOf(pieceIndex);
        const Piece& piece = pieces_[pieceIndex];
        const int previous = FromLayout(piece, layout->previousCursorPosition(ToLayout(piece, position), mode));
        if (previous > piece.base || !words || piece.base == 0 || IsBreak(text_[piece.base - 1])) return previous;
        position = piece.base;
    }
}

std::pair<int, int> TextBox::WordAt(int position) {
    // Qt's word under the cursor: back to the start of the word (unless at
    // the end of the paragraph after a space or separator), then on to its end.
    const int paragraphStart = ParagraphStart(text_, position), paragraphEnd = ParagraphEnd(text_, position);
    int start = position;
    if (position > paragraphStart) {
        const QChar before = text_[position - 1];
        if (!(position == paragraphEnd && (before.isSpace() || IsWordSeparator(before)))) {
            start = PreviousPosition(position < paragraphEnd ? position + 1 : position, true);
            start = std::max(start, paragraphStart);
        }
    }
    int end = start;
    if (end < paragraphEnd) {
        if (IsWordSeparator(text_[end])) {
            ++end;
            while (end < paragraphEnd && IsWordSeparator(text_[end])) ++end;
        } else {
            while (end < paragraphEnd && !text_[end].isSpace() && !IsWordSeparator(text_[end])) ++end;
        }
    }
    return {start, end};
}

int TextBox::PositionAt(QPointF point) {
    const QRectF area = TextArea();
    const qreal y = point.y() - area.top() + top_;
    const int index = LineIndexAtY(std::max<qreal>(0, y));
    const Line& line = lines_[index];
    // Below the last line, as in Qt's box, is the end of the text.
    if (laidAll_ && index == static_cast<int>(lines_.size()) - 1 && y >= line.y + line.height)
        return static_cast<int>(text_.size());
    QTextLayout* layout = LayoutOf(line.piece);
    const Piece& piece = pieces_[line.piece];
    const int position = FromLayout(piece, layout->lineAt(line.index).xToCursor(point.x() - area.left()));
    return std::clamp(position, line.start, line.start + line.length);
}

qreal TextBox::CursorX(int position, bool character) {
    const Line& line = LineAt(position);
    QTextLayout* layout = LayoutOf(line.piece);
    const Piece& piece = pieces_[line.piece];
    int local = ToLayout(piece, position);
    // At the composing text the caret stands inside it; the character
    // there stands after it.
    if (position == preeditAt_ && piece.preeditAt >= 0)
        local += character ? static_cast<int>(preedit_.size()) : preeditCursor_;
    return layout->lineAt(line.index).cursorToX(local);
}

QRect TextBox::CharacterRect(int position) {
    if (position < 0 || position >= text_.size()) return {};
    const Line& line = LineAt(position);
    const qreal x = CursorX(position, true);
    const int next = NextPosition(position, false);
    const qreal x2 = next <= line.start + line.length ? CursorX(next, true) : x + QFontMetricsF(font()).averageCharWidth();
    const QRectF area = TextArea();
    return QRectF(area.left() + std::min(x, x2), area.top() + line.y - top_, std::max<qreal>(1, std::abs(x2 - x)),
                  line.height)
        .toAlignedRect();
}

std::pair<int, int> TextBox::ShownLineAt(int position) {
    const Line& line = LineAt(std::clamp(position, 0, static_cast<int>(text_.size())));
    return {line.start, line.next};
}

QRectF TextBox::CursorRect(int position) {
    const Line& line = LineAt(position);
    const QRectF area = TextArea();
    return QRectF(area.left() + CursorX(position), area.top() + line.y - top_, 1, line.height);
}

// ---- Caret and movement -----------------------------------------------------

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

int TextBox::PositionOnLine(int index, qreal x) {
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

// ---- Painting ---------------------------------------------------------------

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

// ---- Keyboard, mouse, focus -------------------------------------------------

bool TextBox::event(QEvent* event) {
    // Editing keys belong to the box, not to shortcuts elsewhere.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        for (auto standard : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo,
                              QKeySequence::Redo, QKeySequence::SelectAll, QKeySequence::Delete,
                              QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord,
                              QKeySequence::DeleteEndOfLine, QKeySequence::MoveToStartOfLine,
                              QKeySequence::MoveToEndOfLine, QKeySequence::MoveToNextWord,
                              QKeySequence::MoveToPreviousWord, QKeySequence::MoveToStartOfDocument,
                              QKeySequence::MoveToEndOfDocument})
            if (key->matches(standard)) {
                event->accept();
                return true;
            }
        if (AcceptsTyped(key)) {
            event->accept();
            return true;
        }
    }
    return QFrame::event(event);
}

bool TextBox::AcceptsTyped(const QKeyEvent* event) const {
    // What a key may type, as Qt's text box takes it.
    const QString text = event->text();
    if (text.isEmpty()) return false;
    const QChar c = text.at(0);
    // Format characters (ZWNJ, ZWJ, LRM, RLM) come with Ctrl+Shift on some keyboards.
    if (c.category() == QChar::Other_Format) return true;
    if (event->modifiers() == Qt::ControlModifier || event->modifiers() == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    if (c.isPrint() || c.category() == QChar::Other_PrivateUse) return true;
    if (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate()) return true;
    return false;
}

void TextBox::keyPressEvent(QKeyEvent* event) {
    const bool hasSelection = !selection_.IsEmpty();
    const int from = selection_.From(), to = selection_.To();
    if (event->matches(QKeySequence::SelectAll)) return selectAll();
    if (event->matches(QKeySequence::Copy)) return copy();
    if (event->matches(QKeySequence::MoveToNextPage) || event->matches(QKeySequence::SelectNextPage))
        return MovePage(true, event->matches(QKeySequence::SelectNextPage));
    if (event->matches(QKeySequence::MoveToPreviousPage) || event->matches(QKeySequence::SelectPreviousPage))
        return MovePage(false, event->matches(QKeySequence::SelectPreviousPage));

    // Movement. Left and Right follow the paragraph's direction: in
    // right-to-left text Left goes on in the text.
    const bool rightToLeft = pieces_.empty() ? ParagraphIsRightToLeft(text_, ParagraphStart(text_, selection_.cursor))
                                             : pieces_[LineAt(selection_.cursor).piece].rightToLeft;
    enum Op { None, Next, Previous, NextWord, PreviousWord, LineStart, LineEnd, Up, Down, Start, End };
    struct Move {
        QKeySequence::StandardKey key;
        Op op;
        bool select;
    };
    const Op right = rightToLeft ? Previous : Next, left = rightToLeft ? Next : Previous;
    const Op wordRight = rightToLeft ? PreviousWord : NextWord, wordLeft = rightToLeft ? NextWord : PreviousWord;
    const Move moves[] = {
        {QKeySequence::MoveToNextChar, right, false},          {QKeySequence::MoveToPreviousChar, left, false},
        {QKeySequence::SelectNextChar, right, true},           {QKeySequence::SelectPreviousChar, left, true},
        {QKeySequence::SelectNextWord, wordRight, true},       {QKeySequence::SelectPreviousWord, wordLeft, true},
        {QKeySequence::SelectStartOfLine, LineStart, true},    {QKeySequence::SelectEndOfLine, LineEnd, true},
        {QKeySequence::SelectStartOfDocument, Start, true},    {QKeySequence::SelectEndOfDocument, End, true},
        {QKeySequence::SelectPreviousLine, Up, true},          {QKeySequence::SelectNextLine, Down, true},
        {QKeySequence::MoveToNextWord, wordRight, false},      {QKeySequence::MoveToPreviousWord, wordLeft, false},
        {QKeySequence::MoveToNextLine, Down, false},           {QKeySequence::MoveToPreviousLine, Up, false},
        {QKeySequence::MoveToStartOfLine, LineStart, false},   {QKeySequence::MoveToEndOfLine, LineEnd, false},
        {QKeySequence::MoveToStartOfDocument, Start, false},   {QKeySequence::MoveToEndOfDocument, End, false},
    };
    for (const Move& move : moves) {
        if (!event->matches(move.key)) continue;
        switch (move.op) {
            case Next:
                // Without shift, a selection collapses to its end.
                MoveCursor(hasSelection && !move.select ? to : NextPosition(selection_.cursor, false), move.select);
                break;
            case Previous:
                MoveCursor(hasSelection && !move.select ? from : PreviousPosition(selection_.cursor, false), move.select);
                break;
            case NextWord: MoveCursor(NextPosition(selection_.cursor, true), move.select); break;
            case PreviousWord: MoveCursor(PreviousPosition(selection_.cursor, true), move.select); break;
            case Up: MoveVertically(-1, move.select); break;
            case Down: MoveVertically(1, move.select); break;
            case LineStart: MoveCursor(LineAt(selection_.cursor).start, move.select); break;
            case LineEnd: {
                const int index = LineIndexAt(selection_.cursor);
                const Line line = lines_[index];
                int end = line.start + line.length;
                // A line that another line of its paragraph follows (wrapped,
                // or ended by a line separator) ends before the space it
                // ends with; the last line of a paragraph ends after its spaces.
                LineIndexAt(line.next);  // lay out the line after it
                const bool followed = index + 1 < static_cast<int>(lines_.size()) && lines_[index + 1].start == end;
                if (followed && end > line.start && text_[end - 1].isSpace()) --end;
                MoveCursor(end, move.select);
                break;
            }
            case Start: MoveCursor(0, move.select); break;
            case End: MoveCursor(static_cast<int>(text_.size()), move.select); break;
            case None: break;
        }
        return;
    }

    if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~(Qt::ShiftModifier | Qt::GroupSwitchModifier))) {
        // One code point (a surrogate pair whole), or the selection.
        if (hasSelection) return Replace(from, to, {});
        if (selection_.cursor == 0) return;
        const int other = OutsideSurrogatePair(text_, selection_.cursor - std::max(1, BreakBefore(text_, selection_.cursor)));
        return Replace(other, selection_.cursor, {});
    }
    if (event->matches(QKeySequence::InsertParagraphSeparator)) return Replace(from, to, QStringLiteral("\n"));
    if (event->matches(QKeySequence::InsertLineSeparator)) return Replace(from, to, QString(QChar::LineSeparator));
    if (event->matches(QKeySequence::Undo)) return undo();
    if (event->matches(QKeySequence::Redo)) return redo();
    if (event->matches(QKeySequence::Cut)) return cut();
    if (event->matches(QKeySequence::Paste)) return paste();
    if (event->matches(QKeySequence::Delete)) {
        // A whole character as shown (a cluster), or the selection.
        if (hasSelection) return Replace(from, to, {});
        return Replace(selection_.cursor, NextPosition(selection_.cursor, false), {});
    }
    const auto removeTo = [&](int other) {
        // A word is a step of its own.
        if (hasSelection) return Edit(from, to, {}, EditHistory::Kind::Own);
        Edit(std::min(other, selection_.cursor), std::max(other, selection_.cursor), {}, EditHistory::Kind::Own);
    };
    if (event->matches(QKeySequence::DeleteEndOfWord)) return removeTo(NextPosition(selection_.cursor, true));
    if (event->matches(QKeySequence::DeleteStartOfWord)) return removeTo(PreviousPosition(selection_.cursor, true));
    if (event->matches(QKeySequence::DeleteEndOfLine)) {
        const int end = ParagraphEnd(text_, selection_.cursor);
        return removeTo(end == selection_.cursor ? NextPosition(selection_.cursor, false) : end);
    }
    if (AcceptsTyped(event)) {
        const QString typed = event->text();
        // Typing over a selection is one step; what follows may join it.
        if (hasSelection) return Edit(from, to, typed, EditHistory::Kind::Own);
        return Replace(from, to, typed);
    }
    QFrame::keyPressEvent(event);
}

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
    const auto [start, end] = WordAt(position);
    if (start == end || LineIndexAt(start) != LineIndexAt(end)) return;
    const qreal startX = CursorX(start), endX = CursorX(end);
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
    const Line& line = LineAt(position);
    if (line.length > 0) {
        std::tie(unitStart_, unitEnd_) = WordAt(position);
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

void TextBox::focusInEvent(QFocusEvent* event) {
    QFrame::focusInEvent(event);
    RestartBlink();
    update();
}

void TextBox::focusOutEvent(QFocusEvent* event) {
    QFrame::focusOutEvent(event);
    blink_.stop();
    update();
}

void TextBox::contextMenuEvent(QContextMenuEvent* event) {
    // The usual edit menu, in Qt's own words (and translations).
    const auto text = [](const char* source) { return QCoreApplication::translate("QWidgetTextControl", source); };
    QMenu menu(this);
    const bool hasSelection = !selection_.IsEmpty();
    menu.addAction(text("&Undo"), QKeySequence::Undo, this, &TextBox::undo)->setEnabled(history_.CanUndo());
    menu.addAction(text("&Redo"), QKeySequence::Redo, this, &TextBox::redo)->setEnabled(history_.CanRedo());
    menu.addSeparator();
    menu.addAction(text("Cu&t"), QKeySequence::Cut, this, &TextBox::cut)->setEnabled(hasSelection);
    menu.addAction(text("&Copy"), QKeySequence::Copy, this, &TextBox::copy)->setEnabled(hasSelection);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    menu.addAction(text("&Paste"), QKeySequence::Paste, this, &TextBox::paste)->setEnabled(data && data->hasText());
    menu.addAction(text("Delete"), this, [this] { insertPlainText({}); })->setEnabled(hasSelection);
    menu.addSeparator();
    menu.addAction(text("Select All"), QKeySequence::SelectAll, this, &TextBox::selectAll)
        ->setEnabled(!text_.isEmpty());
    menu.exec(event->globalPos());
}

// ---- Input methods ----------------------------------------------------------

void TextBox::inputMethodEvent(QInputMethodEvent* event) {
    const int from = selection_.From(), to = selection_.To();
    const bool changes = !event->commitString().isEmpty() || event->replacementLength() != 0 ||
                         (from != to && !event->preeditString().isEmpty());
    if (changes) {
        int start = from, end = to;
        if (event->replacementLength() != 0 || event->replacementStart() != 0) {
            start = std::clamp(selection_.cursor + event->replacementStart(), 0, static_cast<int>(text_.size()));
            end = std::clamp(start + event->replacementLength(), start, static_cast<int>(text_.size()));
            if (from != to) start = std::min(start, from), end = std::max(end, to);
        }
        // A commit is a step of its own.
        Edit(start, end, event->commitString(), EditHistory::Kind::Own);
    }
    const QString preedit = event->preeditString();
    int preeditCursor = static_cast<int>(preedit.size());
    for (const QInputMethodEvent::Attribute& attribute : event->attributes())
        if (attribute.type == QInputMethodEvent::Cursor) preeditCursor = attribute.start;
    if (preedit != preedit_ || (!preedit.isEmpty() && preeditAt_ != selection_.cursor) || preeditCursor != preeditCursor_) {
        // The composing text stands in the line at the caret and pushes
        // what follows aside: its lines are laid out again with it.
        const int relayFrom = std::min(preeditAt_ >= 0 ? preeditAt_ : selection_.cursor, selection_.cursor);
        preedit_ = preedit;
        preeditAt_ = preedit.isEmpty() ? -1 : selection_.cursor;
        preeditCursor_ = preeditCursor;
        Invalidate(relayFrom);
        EnsureCursorVisible();
    }
    update();
    event->accept();
}

QVariant TextBox::inputMethodQuery(Qt::InputMethodQuery query) const {
    auto* self = const_cast<TextBox*>(this);
    // Around the caret only: the text may be millions of characters. Never
    // starting or ending inside a surrogate pair.
    constexpr int kAround = 256;
    const int size = static_cast<int>(text_.size());
    const int start = OutsideSurrogatePair(text_, std::max(0, selection_.From() - kAround));
    const int end = OutsideSurrogatePair(text_, std::min(size, selection_.To() + kAround), true);
    switch (query) {
        case Qt::ImEnabled: return true;
        case Qt::ImCursorRectangle: return self->CursorRect().toAlignedRect();
        case Qt::ImFont: return font();
        case Qt::ImCursorPosition: return selection_.cursor - start;
        case Qt::ImAnchorPosition: return selection_.anchor - start;
        case Qt::ImSurroundingText: return text_.mid(start, end - start);
        case Qt::ImCurrentSelection: return SelectedText();
        case Qt::ImHints: return static_cast<int>(Qt::ImhMultiLine);
        case Qt::ImAbsolutePosition: return selection_.cursor;
        case Qt::ImTextBeforeCursor: return text_.mid(start, selection_.cursor - start);
        case Qt::ImTextAfterCursor: return text_.mid(selection_.cursor, end - selection_.cursor);
        default: return QFrame::inputMethodQuery(query);
    }
}

}  // namespace bbcolour::desktop
