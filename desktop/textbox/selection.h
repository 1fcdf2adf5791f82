// The caret and the selection's other end, as positions in the text.
#pragma once

#include <algorithm>

namespace bbcolour::desktop {

struct Selection {
    int cursor = 0;  // where the caret stands
    int anchor = 0;  // where the selection began; the caret's own place when nothing is selected

    int From() const { return std::min(cursor, anchor); }
    int To() const { return std::max(cursor, anchor); }
    int Length() const { return To() - From(); }
    bool IsEmpty() const { return cursor == anchor; }
};

}  // namespace bbcolour::desktop
