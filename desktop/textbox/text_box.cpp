// The code box assembled: its parts, the one path every change of the text
// takes (SetText, typing, paste, undo and redo end in Splice), the clipboard,
// focus and the context menu.
#include "textbox/text_box.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QTextLayout>
#include <algorithm>

#include "textbox/text_box_accessible.h"
#include "textbox/text_queries.h"

namespace bbcolour::desktop {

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
    layout_.SetFont(font());
    layout_.SetWidth(WrapWidth());
    AnnounceToScreenReaders(this);
}

TextBox::~TextBox() = default;

void TextBox::SetText(QString text) {
    // Moved in, so that the box's text is its own and nothing below copies
    // it to write.
    const QString removed = std::exchange(text_, std::move(text));
    selection_.cursor = selection_.anchor = 0;
    // Up and down aim at the left edge until the caret moves, as in Qt's
    // box, even where a right-to-left paragraph starts at the right.
    goalX_ = 0;
    // A word or paragraph clicked in the old text extends nothing in the new.
    unitSelected_ = Selecting::Characters;
    unitStart_ = unitEnd_ = 0;
    layout_.SetPreedit({});
    history_.Reset(static_cast<int>(text_.size()));
    layout_.Invalidate(0);
    top_ = 0;
    KeepLayoutsAroundView();
    update();
    // Told as the piece that changed: a new code mostly repeats the old one
    // at both ends, and a screen reader should not get the whole text again.
    const qsizetype shorter = std::min(removed.size(), text_.size());
    qsizetype head = 0, tail = 0;
    const QString& added = text_;
    while (head < shorter && removed[head] == added[head]) ++head;
    while (tail < shorter - head && removed[removed.size() - 1 - tail] == added[added.size() - 1 - tail]) ++tail;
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
    layout_.Invalidate(from);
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

void TextBox::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        layout_.SetFont(font());
        layout_.Invalidate(0);
        KeepViewWithinText();
        update();
    } else if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        update();
    }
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

}  // namespace bbcolour::desktop
