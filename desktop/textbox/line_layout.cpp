#include "textbox/line_layout.h"

#include <algorithm>

#include "textbox/shaping.h"
#include "textbox/text_queries.h"

namespace bbcolour::desktop {

namespace {

// A paragraph is laid out in pieces of about this many characters, each
// started where a line of the one before began, so the lines come out as
// if the paragraph had been laid out whole.
constexpr int kPieceLength = 2000;
// Layouts kept beyond the view, in pixels above and below it; the rest are
// dropped and made again when they come back into view.
constexpr qreal kKeptAround = 2000;

}  // namespace

void LineLayout::Invalidate(int from) {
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

int LineLayout::ToLayout(const Piece& piece, int position) const {
    const int local = position - piece.base;
    return piece.preeditAt >= 0 && local > piece.preeditAt ? local + static_cast<int>(composing_.text.size()) : local;
}

int LineLayout::FromLayout(const Piece& piece, int position) const {
    if (piece.preeditAt >= 0 && position > piece.preeditAt)
        position = std::max(piece.preeditAt, position - static_cast<int>(composing_.text.size()));
    return piece.base + position;
}

void LineLayout::MakeLayout(Piece& piece) const {
    piece.layout = std::make_unique<QTextLayout>(text_.mid(piece.base, piece.end - piece.base),
                                                 piece.shaped ? font_ : WithoutShaping(font_));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The direction of the whole paragraph, as Qt's text box finds it from
    // the first strong character; its lines start at the left all the same.
    option.setTextDirection(piece.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    piece.layout->setTextOption(option);
    piece.layout->setCacheEnabled(true);
    piece.preeditAt = -1;
    if (!composing_.text.isEmpty() && composing_.at >= piece.base &&
        (composing_.at < piece.end || (composing_.at == piece.end && piece.endsParagraph))) {
        piece.preeditAt = composing_.at - piece.base;
        piece.layout->setPreeditArea(piece.preeditAt, composing_.text);
        QTextCharFormat underlined;
        underlined.setFontUnderline(true);
        piece.layout->setFormats({{piece.preeditAt, static_cast<int>(composing_.text.size()), underlined}});
    }
    piece.layout->beginLayout();
    qreal y = 0;
    for (QTextLine line = piece.layout->createLine(); line.isValid(); line = piece.layout->createLine()) {
        line.setLeadingIncluded(true);  // line spacing as Qt's text box has it
        line.setLineWidth(width_);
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

QTextLayout* LineLayout::LayoutOf(int piece) const {
    Piece& p = pieces_[piece];
    if (!p.layout) MakeLayout(p);
    return p.layout.get();
}

bool LineLayout::LayOutNext() const {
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
        if (old.layout && (oldBottom < top_ - kKeptAround || old.y > top_ + height_ + kKeptAround))
            old.layout.reset();
    }
    laidTo_ = lines_.back().next;
    // A text that ends with a break has an empty last line after it.
    laidAll_ = paragraphEnds && end == size;
    return true;
}

void LineLayout::DropFarLayouts(int caret) const {
    const int caretPiece = lines_.empty() ? -1 : LineAt(caret).piece;
    for (int i = 0; i < static_cast<int>(pieces_.size()); ++i) {
        Piece& piece = pieces_[i];
        if (!piece.layout || i == caretPiece) continue;
        const qreal bottom = i + 1 < static_cast<int>(pieces_.size()) ? pieces_[i + 1].y : piece.y + 1e9;
        if (bottom < top_ - kKeptAround || piece.y > top_ + height_ + kKeptAround) piece.layout.reset();
    }
}

int LineLayout::LineIndexAt(int position) const {
    while ((lines_.empty() || lines_.back().next <= position) && LayOutNext()) {
    }
    const auto after = std::upper_bound(lines_.begin(), lines_.end(), position,
                                        [](int p, const Line& line) { return p < line.start; });
    return std::max(0, static_cast<int>(after - lines_.begin()) - 1);
}

int LineLayout::LineIndexAtY(qreal y) const {
    while ((lines_.empty() || lines_.back().y + lines_.back().height <= y) && LayOutNext()) {
    }
    const auto after = std::upper_bound(lines_.begin(), lines_.end(), y,
                                        [](qreal v, const Line& line) { return v < line.y; });
    return std::max(0, static_cast<int>(after - lines_.begin()) - 1);
}

int LineLayout::LastLineOfText() const {
    while (LayOutNext()) {
    }
    return static_cast<int>(lines_.size()) - 1;
}

qreal LineLayout::DocumentHeight() const {
    const Line& last = lines_[LastLineOfText()];
    return last.y + last.height;
}

int LineLayout::NextPosition(int position, bool words) const {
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

int LineLayout::PreviousPosition(int position, bool words) const {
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

std::pair<int, int> LineLayout::WordAt(int position) const {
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

qreal LineLayout::CursorX(int position, bool character) const {
    const Line& line = LineAt(position);
    QTextLayout* layout = LayoutOf(line.piece);
    const Piece& piece = pieces_[line.piece];
    int local = ToLayout(piece, position);
    // At the composing text the caret stands inside it; the character
    // there stands after it.
    if (position == composing_.at && piece.preeditAt >= 0)
        local += character ? static_cast<int>(composing_.text.size()) : composing_.cursor;
    return layout->lineAt(line.index).cursorToX(local);
}

std::pair<int, int> LineLayout::ShownLineAt(int position) const {
    const Line& line = LineAt(std::clamp(position, 0, static_cast<int>(text_.size())));
    return {line.start, line.next};
}

bool LineLayout::RightToLeftAt(int position) const {
    return pieces_.empty() ? ParagraphIsRightToLeft(text_, ParagraphStart(text_, position))
                           : pieces_[LineAt(position).piece].rightToLeft;
}

int LineLayout::PositionOnLine(int index, qreal x) const {
    // The layout's answer as it is, as Qt's cursor takes it when it moves
    // up or down: at a line separator in a right-to-left paragraph that is
    // the end of the line above, where Qt's box stays too.
    const Line& line = lines_[index];
    QTextLayout* layout = LayoutOf(line.piece);
    const Piece& piece = pieces_[line.piece];
    return std::clamp(FromLayout(piece, layout->lineAt(line.index).xToCursor(x)), piece.base, piece.end);
}

int LineLayout::PositionAt(qreal x, qreal y) const {
    const int index = LineIndexAtY(std::max<qreal>(0, y));
    const Line& line = lines_[index];
    if (laidAll_ && index == static_cast<int>(lines_.size()) - 1 && y >= line.y + line.height)
        return static_cast<int>(text_.size());
    QTextLayout* layout = LayoutOf(line.piece);
    const Piece& piece = pieces_[line.piece];
    const int position = FromLayout(piece, layout->lineAt(line.index).xToCursor(x));
    return std::clamp(position, line.start, line.start + line.length);
}

}  // namespace bbcolour::desktop
