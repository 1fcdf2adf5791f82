// What a screen reader meets in the edit box: an editable, multi-line text
// it can read by character, word, sentence and shown line, move the caret
// and the selection in, and edit; and every change of the text, the caret
// or the selection announced as Qt's accessibility events, which Qt passes
// on to AT-SPI (Orca), UI Automation or NSAccessibility.
#pragma once

#include <QAccessibleWidget>
#include <utility>

namespace bbcolour::desktop {

class TextBox;

// Makes `box` known to screen readers: its accessible interface is ours
// from now on, and its changes are announced. Called once for each box.
void AnnounceToScreenReaders(TextBox* box);

class TextBoxAccessible : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
public:
    explicit TextBoxAccessible(TextBox* box);

    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // Offsets are UTF-16 positions, as the box counts them.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    // Lines are the box's lines as shown, wrapped at its width; characters,
    // words and sentences are found near the offset only, so that a text of
    // millions of characters costs no more to read than a short one.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                             int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                            int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;  // screen coordinates
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // Each is one undoable edit, as typing it would be; the caret ends behind it.
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    TextBox* Box() const;
    // -1 stands for the end of the text and -2 for the caret.
    int Resolve(int offset) const;
    // The shown line holding `position`, as [start, end), its break included.
    std::pair<int, int> LineAt(int position) const;
    // -1 before, 0 at, 1 after `offset`.
    QString Boundary(int which, int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                     int* endOffset) const;
    QString ShownLine(int which, int offset, int* startOffset, int* endOffset) const;
};

}  // namespace bbcolour::desktop
