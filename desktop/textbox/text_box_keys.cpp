// The code box's keys: editing and movement as Qt's text box has them.
#include "textbox/text_box.h"

#include <QKeyEvent>
#include <algorithm>

#include "textbox/text_queries.h"

namespace bbcolour::desktop {

// Accepting a ShortcutOverride makes Qt deliver the key to keyPressEvent instead of firing a
// matching shortcut, for the listed editing keys and any key that types.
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

// Example: Ctrl+C gives false, so it stays a shortcut; Shift+a gives true. A format character is
// accepted even with Ctrl held, since that test runs first.
bool TextBox::AcceptsTyped(const QKeyEvent* event) const {
    // What a key may type, as Qt's text box takes it.
    const QString text = event->text();
    if (text.isEmpty()) return false;
    const QChar c = text.at(0);
    // Format characters (ZWNJ, ZWJ, LRM, RLM) come with Ctrl+Shift on some keyboards.
    if (c.category() == QChar::Other_Format) return true;
    // The modifiers must equal exactly Ctrl or Ctrl+Shift, so a key that also holds Alt, as AltGr
    // reports itself on Windows, may still type.
    if (event->modifiers() == Qt::ControlModifier || event->modifiers() == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    if (c.isPrint() || c.category() == QChar::Other_PrivateUse) return true;
    // A high surrogate on its own is not printable, so a character outside the BMP is accepted
    // only when its low surrogate follows.
    if (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate()) return true;
    return false;
}

// Order matters: select all, copy and page moves first, then the movement table, then deleting,
// new lines, undo, redo, cut and paste, then typing; any key left over goes to QFrame.
void TextBox::keyPressEvent(QKeyEvent* event) {
    // Taken before any move, so every branch sees the selection as it was when the key came.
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
    const bool rightToLeft = layout_.RightToLeftAt(selection_.cursor);
    enum Op { None, Next, Previous, NextWord, PreviousWord, LineStart, LineEnd, Up, Down, Start, End };
    struct Move {
        QKeySequence::StandardKey key;
        Op op;
        bool select;
    };
    // In right-to-left text the arrows swap, so Right steps back in the text and Left steps on.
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
    // The first matching entry runs and ends the handler; a key matching none falls through to
    // editing.
    for (const Move& move : moves) {
        if (!event->matches(move.key)) continue;
        switch (move.op) {
            case Next:
                // Without shift, a selection collapses to its end.
                MoveCursor(hasSelection && !move.select ? to : layout_.NextPosition(selection_.cursor, false), move.select);
                break;
            case Previous:
                // Without shift, a selection collapses to its start.
                MoveCursor(hasSelection && !move.select ? from : layout_.PreviousPosition(selection_.cursor, false), move.select);
                break;
            // Word moves start from the caret even when there is a selection.
            case NextWord: MoveCursor(layout_.NextPosition(selection_.cursor, true), move.select); break;
            case PreviousWord: MoveCursor(layout_.PreviousPosition(selection_.cursor, true), move.select); break;
            case Up: MoveVertically(-1, move.select); break;
            case Down: MoveVertically(1, move.select); break;
            // The start of the shown, wrapped line, not of the paragraph.
            case LineStart: MoveCursor(layout_.LineAt(selection_.cursor).start, move.select); break;
            case LineEnd: {
                const int index = layout_.LineIndexAt(selection_.cursor);
                const LineLayout::Line line = layout_.Lines()[index];
                int end = line.start + line.length;
                // A line that another line of its paragraph follows (wrapped,
                // or ended by a line separator) ends before the space it
                // ends with; the last line of a paragraph ends after its spaces.
                layout_.LineIndexAt(line.next);  // lay out the line after it
                // Another line of the paragraph follows when the next line starts exactly where
                // this one ends. Example: a wrapped line "foo bar " at 0 with length 8, next
                // starting at 8: its end becomes 7, so the caret stays on this line before the
                // space.
                const bool followed = index + 1 < static_cast<int>(layout_.Lines().size()) && layout_.Lines()[index + 1].start == end;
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

    // Backspace with no modifier but Shift or group switch; others fall through to the matching
    // below.
    if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~(Qt::ShiftModifier | Qt::GroupSwitchModifier))) {
        // One code point (a surrogate pair whole), or the selection.
        if (hasSelection) return Replace(from, to, {});
        if (selection_.cursor == 0) return;
        // Steps back at least one UTF-16 unit, or further when BreakBefore gives more, then moves
        // off the middle of any surrogate pair so a pair goes whole.
        const int other = OutsideSurrogatePair(text_, selection_.cursor - std::max(1, BreakBefore(text_, selection_.cursor)));
        return Replace(other, selection_.cursor, {});
    }
    if (event->matches(QKeySequence::InsertParagraphSeparator)) return Replace(from, to, QStringLiteral("\n"));
    // Shift+Enter inserts U+2028, which breaks the line without ending the paragraph.
    if (event->matches(QKeySequence::InsertLineSeparator)) return Replace(from, to, QString(QChar::LineSeparator));
    if (event->matches(QKeySequence::Undo)) return undo();
    if (event->matches(QKeySequence::Redo)) return redo();
    if (event->matches(QKeySequence::Cut)) return cut();
    if (event->matches(QKeySequence::Paste)) return paste();
    if (event->matches(QKeySequence::Delete)) {
        // A whole character as shown (a cluster), or the selection.
        if (hasSelection) return Replace(from, to, {});
        // NextPosition without word steps gives the end of the next cluster, so a base with its
        // marks goes in one press.
        return Replace(selection_.cursor, layout_.NextPosition(selection_.cursor, false), {});
    }
    // With a selection the selection goes, whatever the target; otherwise the ends are ordered, so
    // deleting forwards or backwards shares one path.
    const auto removeTo = [&](int other) {
        // A word is a step of its own.
        if (hasSelection) return Edit(from, to, {}, EditHistory::Kind::Own);
        Edit(std::min(other, selection_.cursor), std::max(other, selection_.cursor), {}, EditHistory::Kind::Own);
    };
    if (event->matches(QKeySequence::DeleteEndOfWord)) return removeTo(layout_.NextPosition(selection_.cursor, true));
    if (event->matches(QKeySequence::DeleteStartOfWord)) return removeTo(layout_.PreviousPosition(selection_.cursor, true));
    if (event->matches(QKeySequence::DeleteEndOfLine)) {
        const int end = ParagraphEnd(text_, selection_.cursor);
        // At the paragraph's end the break ahead is removed instead, joining the next paragraph to
        // this one.
        return removeTo(end == selection_.cursor ? layout_.NextPosition(selection_.cursor, false) : end);
    }
    if (AcceptsTyped(event)) {
        const QString typed = event->text();
        // Typing over a selection is one step; what follows may join it.
        if (hasSelection) return Edit(from, to, typed, EditHistory::Kind::Own);
        return Replace(from, to, typed);
    }
    // Keys the box does not handle go on to QFrame's own handling.
    QFrame::keyPressEvent(event);
}

}  // namespace bbcolour::desktop
