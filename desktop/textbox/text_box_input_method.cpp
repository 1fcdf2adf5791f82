// The code box and input methods: composing text shown at the caret, its
// commit as one edit, and what an input method may ask of the text.
#include "textbox/text_box.h"

#include <QInputMethodEvent>
#include <algorithm>

#include "textbox/text_queries.h"

namespace bbcolour::desktop {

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
    const LineLayout::Composing& shown = layout_.Preedit();
    if (preedit != shown.text || (!preedit.isEmpty() && shown.at != selection_.cursor) || preeditCursor != shown.cursor) {
        // The composing text stands in the line at the caret and pushes
        // what follows aside: its lines are laid out again with it.
        const int relayFrom = std::min(shown.at >= 0 ? shown.at : selection_.cursor, selection_.cursor);
        layout_.SetPreedit({preedit, preedit.isEmpty() ? -1 : selection_.cursor, preeditCursor});
        layout_.Invalidate(relayFrom);
        EnsureCursorVisible();
    }
    update();
    event->accept();
}

QVariant TextBox::inputMethodQuery(Qt::InputMethodQuery query) const {
    // Around the caret only: the text may be millions of characters. Never
    // starting or ending inside a surrogate pair.
    constexpr int kAround = 256;
    const int size = static_cast<int>(text_.size());
    const int start = OutsideSurrogatePair(text_, std::max(0, selection_.From() - kAround));
    const int end = OutsideSurrogatePair(text_, std::min(size, selection_.To() + kAround), true);
    switch (query) {
        case Qt::ImEnabled: return true;
        case Qt::ImCursorRectangle: return CursorRect().toAlignedRect();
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
