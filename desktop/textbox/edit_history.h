// The code box's undo and redo: the steps, the rules by which typing merges
// into one step, and undo and redo handed back as changes for the box to
// make. Qt Core only; the history never sees the widget.
#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace bbcolour::desktop {

// One change to make to the text: `length` characters at `position` give
// way to `text`.
struct TextChange {
    int position;
    int length;
    QString text;
};

class EditHistory {
public:
    // Single: one change made on its own (a typed character, one Backspace
    // or Delete), which may join the step before. Own: a step of its own,
    // which a character typed right after it may still join. Pasted: a
    // paste, a step of its own.
    enum class Kind { Single, Own, Pasted };

    // A new text of `length` characters: nothing to undo or redo, and a
    // safe point: the next change merges with nothing before it.
    void Reset(int length);

    // Starts a step for the changes recorded until the next one (Own,
    // Pasted); a Single change starts none.
    void BeginStep(Kind kind);
    // Records that `removed` at `position` gave way to `inserted`: within
    // the step begun last, or with `single` as a change on its own.
    void Record(int position, const QString& removed, const QString& inserted, bool single);

    // What takes back the last step, or makes the last step taken back
    // again: the changes in the order to make them.
    struct Replay {
        std::vector<TextChange> changes;
        // A paste at the start of the text taken back: Qt's box leaves the
        // caret after the first paragraph's break, not at the paste.
        bool pasteAtStartUndone = false;
    };
    std::optional<Replay> Undo();
    std::optional<Replay> Redo();
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }

private:
    // One change as kept: `text` inserted at or removed from `position`;
    // `buffered` is where the text first entered the box, so that only
    // edits of text that entered together merge.
    struct Change {
        bool inserted;
        int position;
        QString text;
        int buffered;
    };
    struct Step {
        std::vector<Change> changes;
        bool single;
        bool pasted = false;
    };
    // A stretch of the text that entered the box together.
    struct Run {
        int buffered, length;
    };

    void Keep(Change change, bool single);
    // Whether `change` joined the last change of `step`.
    static bool Merged(Step& step, Change& change);
    int BufferedAt(int position) const;
    void SpliceRuns(int from, int removed, int buffered, int inserted);
    std::optional<Replay> Take(bool undo);

    std::vector<Step> undo_, redo_;
    bool merges_ = false;      // false at a safe point
    std::vector<Run> runs_;    // where each stretch of the text entered the box
    int buffered_ = 0;         // where the next text entering the box goes
};

}  // namespace bbcolour::desktop
