/*
 * Keeps the code box's undo and redo stacks, each step a list of insertions and removals, and
 * merges single changes into the step before by the rules in Merged. Every text entering the box
 * gets a fresh offset from buffered_, and runs_ maps each position of the current text to the
 * offset where it entered, so edits merge only when they are adjacent both in the box and in order
 * of entry. Record keeps changes and splices runs_; Undo and Redo move a step between the stacks
 * and hand it back as changes to make.
 */
#include "textbox/edit_history.h"

#include <algorithm>

#include "textbox/text_queries.h"

namespace bbcolour::desktop {

// The whole initial text is one run entered at offset 0, so the next insertion gets an offset past
// it; an empty text has no run.
void EditHistory::Reset(int length) {
    undo_.clear();
    redo_.clear();
    merges_ = false;
    runs_.clear();
    if (length > 0) runs_.push_back({0, length});
    buffered_ = length;
}

void EditHistory::BeginStep(Kind kind) {
    if (kind == Kind::Single) return;
    // Own and Pasted steps are marked not single; Record with single false appends to
    // undo_.back(), so BeginStep must come first.
    undo_.push_back({{}, false, kind == Kind::Pasted});
    redo_.clear();
}

void EditHistory::Record(int position, const QString& removed, const QString& inserted, bool single) {
    const int removedLength = static_cast<int>(removed.size()), insertedLength = static_cast<int>(inserted.size());
    // The removed text's offset is read before SpliceRuns rewrites runs_, and the removal is kept
    // before the insertion, the order Take reverses on undo.
    if (!removed.isEmpty()) Keep({false, position, removed, BufferedAt(position)}, single);
    if (!inserted.isEmpty()) Keep({true, position, inserted, buffered_}, single);
    SpliceRuns(position, removedLength, buffered_, insertedLength);
    buffered_ += insertedLength;
    merges_ = true;
}

void EditHistory::Keep(Change change, bool single) {
    redo_.clear();
    if (!single) {
        undo_.back().changes.push_back(std::move(change));
        return;
    }
    // Right after Reset merges_ is false, so nothing merges; a change that cannot join opens a new
    // single step.
    if (merges_ && !undo_.empty() && !undo_.back().changes.empty() && Merged(undo_.back(), change)) return;
    undo_.push_back({{std::move(change)}, true});
}

bool EditHistory::Merged(Step& step, Change& change) {
    Change& last = step.changes.back();
    const int length = static_cast<int>(last.text.size()), added = static_cast<int>(change.text.size());
    // Typing joins a step of typing, or the insertion that ended a step.
    // A line break is a change of another kind: it joins nothing, and
    // nothing joins it.
    const bool breaks = HasBreak(change.text) || (change.inserted ? IsBreak(last.text.back()) : HasBreak(last.text));
    const bool mayJoin = !breaks && (step.single || (change.inserted && last.inserted));
    if (!mayJoin || last.inserted != change.inserted) return false;
    // Typing: the new text follows the last both in the box and in entry offset, e.g. "ab" at 5
    // entered at 100, then "c" at 7 entered at 102, giving "abc".
    if (change.inserted && last.position + length == change.position && last.buffered + length == change.buffered) {
        last.text += change.text;
        return true;
    }
    if (!change.inserted && last.position == change.position && last.buffered + length == change.buffered) {
        last.text += change.text;  // Delete, again and again
        return true;
    }
    if (!change.inserted && change.position + added == last.position && change.buffered + added == last.buffered) {
        last.text.prepend(change.text);  // Backspace, again and again
        last.position = change.position;
        last.buffered = change.buffered;
        return true;
    }
    return false;
}

// Walks to the run covering position: with runs {0, 5} and {100, 3}, position 6 gives 100 + 1 =
// 101. Past the end it is the next offset to be given out.
int EditHistory::BufferedAt(int position) const {
    int at = 0;
    for (const Run& run : runs_) {
        if (position < at + run.length) return run.buffered + (position - at);
        at += run.length;
    }
    return buffered_;
}

void EditHistory::SpliceRuns(int from, int removed, int buffered, int inserted) {
    // The runs before `from`, the inserted run, the runs after the removed
    // stretch; runs cut where these meet.
    std::vector<Run> runs;
    runs.reserve(runs_.size() + 2);
    int at = 0;
    for (const Run& run : runs_) {
        // Keeps the part of each run before from, cutting the one that crosses it.
        if (at < from) runs.push_back({run.buffered, std::min(at + run.length, from) - at});
        at += run.length;
    }
    if (inserted > 0) runs.push_back({buffered, inserted});
    at = 0;
    const int after = from + removed;
    for (const Run& run : runs_) {
        const int end = at + run.length;
        // Keeps the part of each run after the removed stretch, its offset moved on by what was
        // cut: runs {0, 10}, removing 2 at 4 and inserting 3 entered at 50, give {0, 4}, {50, 3},
        // {6, 4}.
        if (end > after) runs.push_back({run.buffered + std::max(0, after - at), end - std::max(at, after)});
        at = end;
    }
    runs_ = std::move(runs);
}

std::optional<EditHistory::Replay> EditHistory::Undo() { return Take(true); }
std::optional<EditHistory::Replay> EditHistory::Redo() { return Take(false); }

std::optional<EditHistory::Replay> EditHistory::Take(bool undo) {
    std::vector<Step>& from = undo ? undo_ : redo_;
    std::vector<Step>& to = undo ? redo_ : undo_;
    if (from.empty()) return std::nullopt;
    Step step = std::move(from.back());
    from.pop_back();
    Replay replay;
    const auto add = [&](const Change& change) {
        const int length = static_cast<int>(change.text.size());
        // The text keeps where it first entered the box, so that typing
        // after a redo still joins it.
        if (change.inserted != undo) {
            // Undoing a removal or redoing an insertion puts the text back under its original
            // offset; the opposite case removes it and adds no run.
            SpliceRuns(change.position, 0, change.buffered, length);
            replay.changes.push_back({change.position, 0, change.text});
        } else {
            SpliceRuns(change.position, length, 0, 0);
            replay.changes.push_back({change.position, length, {}});
        }
    };
    // Undo takes the changes back last first; redo makes them again in the order recorded.
    if (undo)
        std::for_each(step.changes.rbegin(), step.changes.rend(), add);
    else
        std::for_each(step.changes.begin(), step.changes.end(), add);
    // Set only for an undone pasted step whose first change inserted at position 0.
    replay.pasteAtStartUndone =
        undo && step.pasted && !step.changes.empty() && step.changes.front().inserted && step.changes.front().position == 0;
    // The step moves whole to the other stack, so a redo after an undo replays the same changes.
    to.push_back(std::move(step));
    return replay;
}

}  // namespace bbcolour::desktop
