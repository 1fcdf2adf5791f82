// What a screen reader meets in the edit box: an editable, multi-line text
// it can read by character, word, sentence and shown line, move the caret
// and the selection in, and edit; and every change of the text, the caret
// or the selection announced as Qt's accessibility events, which Qt passes
// on to AT-SPI (Orca), UI Automation or NSAccessibility.
#pragma once

#include <QAccessibleWidget>
#include <QString>
#include <utility>

namespace bbcolour::desktop {

class TextBox;

// Makes `box` known to screen readers: its accessible interface is ours
// from now on, and its changes are announced. Called once for each box.
void AnnounceToScreenReaders(TextBox* box);

// A stretch of the text, searched by Qt's own helpers for characters, words
// and sentences as if it were the whole text: they segment all the text
// they are given, which for the whole box would cost a pass over millions
// of characters on every caret move.
class AccessibleStretch : public QAccessibleTextInterface {
public:
    explicit AccessibleStretch(QString text) : text_(std::move(text)) {}
    QString text(int startOffset, int endOffset) const override {
        return text_.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(text_.size()); }
    // Never asked by the helpers.
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = -1;
        return {};
    }

private:
    QString text_;
};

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
