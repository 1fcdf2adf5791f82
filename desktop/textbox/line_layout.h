// The code box's lines: the text laid out lazily from the top as far as a
// query needs, a long paragraph in pieces, layouts far from the view
// dropped and made again when needed; positions to points and back, and
// Qt's steps through the text by character and word. Qt Gui only.
//
// The lazily made state is mutable, so that every query is const.
#pragma once

#include <QFont>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <utility>
#include <vector>

namespace bbcolour::desktop {

class LineLayout {
public:
    // One shown line: [start, start + length) of the text, laid out in
    // piece `piece` as its line `index`; the next line starts at `next`
    // (after the line break, where the line ends a paragraph). `y` is in
    // the lines' own coordinates, the first line at 0.
    struct Line {
        int start, length, next;
        qreal y, height;
        int piece, index;
    };
    // A piece of a paragraph laid out on its own: [base, end) of the text,
    // started where a line of the piece before began. Its layout is made
    // again when it is needed and dropped when it is far from the view.
    struct Piece {
        std::unique_ptr<QTextLayout> layout;
        int base, end;
        qreal y;
        bool rightToLeft;     // the direction of its whole paragraph
        bool shaped;          // its paragraph needs the font's shaping
        bool endsParagraph;   // else its last laid-out line is cut short
        int preeditAt = -1;   // where composing text stands in its layout
    };
    // An input method's composing text, shown at `at` (-1: none) with its
    // own caret at `cursor`; it is no part of the text.
    struct Composing {
        QString text;
        int at = -1;
        int cursor = 0;
    };

    // Lays out `text`, which the owner changes and then tells Invalidate.
    explicit LineLayout(const QString& text) : text_(text) {}

    // What the lines depend on besides the text; after a change of one, the
    // owner tells Invalidate(0).
    void SetFont(const QFont& font) { font_ = font; }
    void SetWidth(qreal width) { width_ = width; }
    const Composing& Preedit() const { return composing_; }
    void SetPreedit(Composing composing) { composing_ = std::move(composing); }
    // The view, for which layouts are kept: from `top` down for `height`.
    void KeepAround(qreal top, qreal height) { top_ = top, height_ = height; }

    // The text changed from `from` on: the lines from the one above it are
    // laid out again when asked for.
    void Invalidate(int from);
    // Drops the layouts far from the view, except the one at `caret`.
    void DropFarLayouts(int caret) const;

    // The lines laid out so far, and whether they reach the end of the text.
    const std::vector<Line>& Lines() const { return lines_; }
    const Piece& PieceAt(int index) const { return pieces_[index]; }
    bool LaidAll() const { return laidAll_; }
    // Lays out one more piece; false when the text is laid out to its end.
    bool LayOutNext() const;
    QTextLayout* LayoutOf(int piece) const;
    // A position in the text as its piece's layout counts it, and back
    // (composing text stands in the layout, not in the text).
    int ToLayout(const Piece& piece, int position) const;
    int FromLayout(const Piece& piece, int position) const;

    int LineIndexAt(int position) const;
    const Line& LineAt(int position) const { return lines_[LineIndexAt(position)]; }
    int LineIndexAtY(qreal y) const;
    int LastLineOfText() const;
    qreal DocumentHeight() const;
    // The shown line holding `position`: its start and the next line's.
    std::pair<int, int> ShownLineAt(int position) const;
    // Whether the paragraph at `position` runs right to left.
    bool RightToLeftAt(int position) const;

    // Where `x` falls on line `index`, as moving up or down finds it.
    int PositionOnLine(int index, qreal x) const;
    // The position nearest to (x, y), in the lines' coordinates; below the
    // last line is the end of the text, as in Qt's box.
    int PositionAt(qreal x, qreal y) const;
    // The caret's x at `position` (with `character`: where the character
    // there is drawn, after composing text).
    qreal CursorX(int position, bool character = false) const;

    // Qt's steps through the text: by grapheme or by word.
    int NextPosition(int position, bool words) const;
    int PreviousPosition(int position, bool words) const;
    // Qt's word under the cursor at `position`, as [start, end).
    std::pair<int, int> WordAt(int position) const;

private:
    void MakeLayout(Piece& piece) const;

    const QString& text_;
    QFont font_;
    qreal width_ = 1;
    Composing composing_;
    qreal top_ = 0, height_ = 0;
    mutable std::vector<Piece> pieces_;
    mutable std::vector<Line> lines_;
    mutable int laidTo_ = 0;  // where the next line starts
    mutable bool laidAll_ = false;
};

}  // namespace bbcolour::desktop
