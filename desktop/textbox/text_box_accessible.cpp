/*
 * Gives screen readers an accessible interface to the code box and announces the box's edits,
 * caret moves and selection changes. AnnounceToScreenReaders installs a factory once, so Qt builds
 * a TextBoxAccessible for a TextBox, and hooks the box's spliced and cursorMoved signals to Qt's
 * insert, remove, update, caret and selection events. TextBoxAccessible answers Qt's text and
 * editable-text queries from the box's plain text, caret and edit methods. Reads by character,
 * word and sentence go to an AccessibleStretch cut kReach characters either side of the offset,
 * and the offsets it finds are shifted back by where that window starts; reads by line use the
 * box's shown layout instead.
 */
#include "textbox/text_box_accessible.h"

#include <QFontInfo>
#include <QPalette>
#include <algorithm>
#include <memory>
#include <utility>

#include "textbox/text_box.h"
#include "textbox/text_queries.h"

namespace bbcolour::desktop {

namespace {

// How far on either side of an offset characters, words and sentences are
// looked for: far more than any word or sentence a reader asks for.
constexpr int kReach = 1000;


// Factory Qt asks for an object's interface: it answers only when the class name it is handed is
// TextBox's and the object really casts to one, returning nullptr otherwise so another factory can
// answer.
QAccessibleInterface* Create(const QString& className, QObject* object) {
    if (className != QLatin1String(TextBox::staticMetaObject.className())) return nullptr;
    auto* box = qobject_cast<TextBox*>(object);
    return box ? new TextBoxAccessible(box) : nullptr;
}

void Announce(QAccessibleEvent&& event) { QAccessible::updateAccessibility(&event); }

// Where screen readers were last told the caret and the selection are.
struct Told {
    int cursor, anchor;
};

// Compares the caret and anchor with the last ones told. Example: told {3,3}, now {5,5}: a caret
// event only, as both ranges are empty. Told {3,7}, now {7,3}: a caret event, but no selection
// event, as both ranges are 3..7.
void AnnounceCaret(TextBox* box, Told& told) {
    const int cursor = box->CursorPosition(), anchor = box->AnchorPosition();
    if (cursor != told.cursor) Announce(QAccessibleTextCursorEvent(box, cursor));
    // Ordering each pair makes the selection's direction irrelevant, so a drag from 7 to 3 and one
    // from 3 to 7 count as the same range.
    const std::pair<int, int> was = std::minmax(told.cursor, told.anchor), is = std::minmax(cursor, anchor);
    if ((was.first != was.second || is.first != is.second) && was != is)
        Announce(QAccessibleTextSelectionEvent(box, is.first, is.second));
    // Stored after announcing, so the next move is compared with what screen readers last heard.
    told = {cursor, anchor};
}

}  // namespace

void AnnounceToScreenReaders(TextBox* box) {
    // A function-local static runs its initialiser once, so the factory is installed once however
    // many boxes are announced.
    static const bool installed = [] {
        QAccessible::installFactory(Create);
        return true;
    }();
    Q_UNUSED(installed);

    // Each change is told as the piece that changed: the text may be
    // millions of characters. The pieces are copied only while a screen
    // reader listens.
    QObject::connect(box, &TextBox::spliced, box, [box](int position, QStringView removed, QStringView inserted) {
        // With no assistive technology listening, nothing is sent and no piece of text is copied.
        if (!QAccessible::isActive()) return;
        // A pure insertion, a pure removal or a replacement each get their own event; a splice
        // with both pieces empty sends nothing.
        if (removed.isEmpty() && !inserted.isEmpty())
            Announce(QAccessibleTextInsertEvent(box, position, inserted.toString()));
        else if (inserted.isEmpty() && !removed.isEmpty())
            Announce(QAccessibleTextRemoveEvent(box, position, removed.toString()));
        else if (!removed.isEmpty())
            Announce(QAccessibleTextUpdateEvent(box, position, removed.toString(), inserted.toString()));
    });
    // Shared between copies of the lambda so every caret move sees the same record, starting from
    // the box's real caret and anchor rather than zeros.
    auto told = std::make_shared<Told>(Told{box->CursorPosition(), box->AnchorPosition()});
    QObject::connect(box, &TextBox::cursorMoved, box, [box, told] { AnnounceCaret(box, *told); });
}

TextBoxAccessible::TextBoxAccessible(TextBox* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

TextBox* TextBoxAccessible::Box() const { return static_cast<TextBox*>(widget()); }

// Widget state plus editable, multi-line and selectable text, so readers treat the box as a text
// editor.
QAccessible::State TextBoxAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

// Each interface is returned as a pointer to its own base class: with multiple inheritance those
// pointers differ from this.
void* TextBoxAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

// ---- Selection and caret ------------------------------------------------------

void TextBoxAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    const int cursor = Box()->CursorPosition(), anchor = Box()->AnchorPosition();
    // Only index 0 exists, and only when caret and anchor differ; anything else reports an empty
    // range at 0.
    if (selectionIndex != 0 || cursor == anchor) {
        *startOffset = *endOffset = 0;
        return;
    }
    *startOffset = std::min(cursor, anchor);
    *endOffset = std::max(cursor, anchor);
}

int TextBoxAccessible::selectionCount() const { return Box()->CursorPosition() != Box()->AnchorPosition() ? 1 : 0; }

// The box has one selection: a new one takes its place.
void TextBoxAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void TextBoxAccessible::removeSelection(int selectionIndex) {
    // Placing the caret where it stands, without the extending flag that setSelection passes,
    // drops the selection and keeps the caret.
    if (selectionIndex == 0) Box()->SetCursorPosition(Box()->CursorPosition());
}

void TextBoxAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex != 0) return;
    // The first call places caret and anchor at the start; the second moves only the caret,
    // extending from there. Example with 10 characters: (2, -1) selects 2..10; (12, 5) anchors at
    // 10 and puts the caret at 5.
    const int size = characterCount();
    Box()->SetCursorPosition(std::clamp(startOffset, 0, size));
    Box()->SetCursorPosition(endOffset < 0 ? size : std::clamp(endOffset, 0, size), true);
}

int TextBoxAccessible::cursorPosition() const { return Box()->CursorPosition(); }

void TextBoxAccessible::setCursorPosition(int position) {
    Box()->SetCursorPosition(std::clamp(position, 0, characterCount()));
}

// ---- Text ---------------------------------------------------------------------

int TextBoxAccessible::characterCount() const { return static_cast<int>(Box()->toPlainText().size()); }

QString TextBoxAccessible::text(int startOffset, int endOffset) const {
    const int size = characterCount();
    startOffset = std::clamp(startOffset, 0, size);
    // A negative end means the end of the text; an end before the start is raised to it, so
    // text(5, 3) is empty.
    endOffset = endOffset < 0 ? size : std::clamp(endOffset, startOffset, size);
    return Box()->toPlainText().mid(startOffset, endOffset - startOffset);
}

// Other negative offsets and offsets past the end pass through unchanged; each caller checks the
// range itself.
int TextBoxAccessible::Resolve(int offset) const {
    if (offset == -1) return characterCount();
    if (offset == -2) return cursorPosition();
    return offset;
}

QString TextBoxAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                            int* endOffset) const {
    return Boundary(-1, offset, boundaryType, startOffset, endOffset);
}

QString TextBoxAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                           int* endOffset) const {
    return Boundary(1, offset, boundaryType, startOffset, endOffset);
}

QString TextBoxAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                        int* endOffset) const {
    return Boundary(0, offset, boundaryType, startOffset, endOffset);
}

QString TextBoxAccessible::Boundary(int which, int offset, QAccessible::TextBoundaryType boundaryType,
                                    int* startOffset, int* endOffset) const {
    offset = Resolve(offset);
    if (boundaryType == QAccessible::LineBoundary) return ShownLine(which, offset, startOffset, endOffset);
    if (boundaryType == QAccessible::ParagraphBoundary || boundaryType == QAccessible::NoBoundary) {
        // Qt's helpers look only as far as the next line break for these,
        // and the whole text they are handed is shared, not copied.
        const QAccessibleTextInterface& whole = *this;
        // The qualified names call the base class's own implementations, not these overrides,
        // which would lead straight back into Boundary.
        return which < 0   ? whole.QAccessibleTextInterface::textBeforeOffset(offset, boundaryType, startOffset, endOffset)
               : which > 0 ? whole.QAccessibleTextInterface::textAfterOffset(offset, boundaryType, startOffset, endOffset)
                           : whole.QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
    }
    const QString& all = Box()->toPlainText();
    const int size = static_cast<int>(all.size());
    *startOffset = *endOffset = -1;
    // Out of range: nothing found, both offsets left at -1.
    if (offset < 0 || offset > size) return {};
    // Never half a surrogate pair at either end.
    const int from = OutsideSurrogatePair(all, std::max(0, offset - kReach));
    const int to = OutsideSurrogatePair(all, std::min(size, offset + kReach), true);
    const AccessibleStretch stretch(all.mid(from, to - from));
    // The stretch counts from its own start, so the offset is made relative to the window.
    const int local = offset - from;
    const QString found =
        which < 0   ? stretch.textBeforeOffset(local, boundaryType, startOffset, endOffset)
        : which > 0 ? stretch.textAfterOffset(local, boundaryType, startOffset, endOffset)
                    : stretch.textAtOffset(local, boundaryType, startOffset, endOffset);
    // Found offsets are moved back into whole-text positions; -1, meaning nothing found, stays -1.
    if (*startOffset >= 0) *startOffset += from;
    if (*endOffset >= 0) *endOffset += from;
    return found;
}

std::pair<int, int> TextBoxAccessible::LineAt(int position) const { return Box()->ShownLineAt(position); }

QString TextBoxAccessible::ShownLine(int which, int offset, int* startOffset, int* endOffset) const {
    const QString& all = Box()->toPlainText();
    const int size = static_cast<int>(all.size());
    *startOffset = *endOffset = -1;
    // An empty text has no shown line at all.
    if (offset < 0 || offset > size || size == 0) return {};
    // After a final line break the caret stands on an empty last line.
    const bool endsInBreak = IsBreak(all[size - 1]);
    // The end of the text belongs to the last character's line, unless the text ends in a break;
    // then it has an empty line of its own at (size, size).
    const auto line = [&](int position) {
        if (position == size && endsInBreak) return std::pair(size, size);
        return LineAt(std::min(position, size - 1));
    };
    std::pair<int, int> found = line(offset);
    if (which < 0) {
        if (found.first == 0) return {};
        // The character just before this line's start lies on the line above.
        found = LineAt(found.first - 1);
    } else if (which > 0) {
        // The last line has no successor, except a line ending in the text's final break, which
        // the empty last line follows. Example "ab\n": the line after (0,3) is (3,3), read as an
        // empty string.
        if (found.second == size && !(endsInBreak && found.first < size)) return {};
        found = line(found.second);
    }
    *startOffset = found.first;
    *endOffset = found.second;
    return all.mid(found.first, found.second - found.first);
}

// ---- Geometry -----------------------------------------------------------------

QRect TextBoxAccessible::characterRect(int offset) const {
    // The box gives the rectangle in its own coordinates; it is moved by the widget's screen
    // origin, while an empty one, with no place, is returned as it is.
    const QRect rect = Box()->CharacterRect(Resolve(offset));
    return rect.isEmpty() ? rect : rect.translated(Box()->mapToGlobal(QPoint(0, 0)));
}

int TextBoxAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint local = Box()->mapFromGlobal(point);
    // Points outside the text area have no offset and give -1.
    return Box()->contentsRect().contains(local) ? Box()->PositionAtPoint(local) : -1;
}

void TextBoxAccessible::scrollToSubstring(int startIndex, int endIndex) {
    Q_UNUSED(endIndex);
    // The box scrolls only to keep its caret in sight: a substring out of
    // sight brings the caret to its start.
    const QRect first = Box()->CharacterRect(std::clamp(startIndex, 0, characterCount()));
    // Nothing happens when the first character already lies wholly inside the text area;
    // setCursorPosition clamps the index itself.
    if (!Box()->contentsRect().contains(first)) setCursorPosition(startIndex);
}

QString TextBoxAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    const int size = characterCount();
    offset = Resolve(offset);
    // Out of range gives no attributes and both offsets at -1.
    if (offset < 0 || offset > size) {
        *startOffset = *endOffset = -1;
        return {};
    }
    // One font and one colour for the whole text.
    *startOffset = 0;
    *endOffset = size;
    const QPalette& palette = Box()->palette();
    // Only red, green and blue are written, so transparency is left out.
    const auto rgb = [](const QColor& c) { return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue()); };
    // QFontInfo gives the size of the font actually matched, so a point size is reported even for
    // a font set in pixels.
    return QStringLiteral("font-family:%1;font-size:%2pt;color:%3;background-color:%4;")
        .arg(Box()->font().family())
        .arg(QFontInfo(Box()->font()).pointSizeF())
        .arg(rgb(palette.color(QPalette::Text)), rgb(palette.color(QPalette::Base)));
}

// ---- Editing ------------------------------------------------------------------

void TextBoxAccessible::deleteText(int startOffset, int endOffset) { replaceText(startOffset, endOffset, {}); }

void TextBoxAccessible::insertText(int offset, const QString& text) { replaceText(offset, offset, text); }

void TextBoxAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    // An end of -1 means up to the end of the text, as for text().
    if (endOffset < 0) endOffset = characterCount();
    Box()->ReplaceRange(startOffset, endOffset, text);
}

}  // namespace bbcolour::desktop
