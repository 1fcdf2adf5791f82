// What the user typed, as both window layers hand it to the handlers: line
// breaks of any kind become CR LF and NUL characters are dropped. Plain
// UTF-16, so that the Qt and the Win32 layer share it without either toolkit.
#pragma once

#include <string>
#include <string_view>

namespace bbcolour::desktop {

// CR LF, a lone CR or LF, U+2028 and U+2029 each become one CR LF, as a
// multi-line edit box hands text over; NUL is dropped (a Text holds none).
inline std::u16string TypedLineBreaks(std::u16string_view typed) {
    std::u16string normalised;
    normalised.reserve(typed.size() + typed.size() / 16);
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const char16_t u = typed[i];
        if (u == u'\r' && i + 1 < typed.size() && typed[i + 1] == u'\n') continue;  // one break with the LF
        if (u == u'\n' || u == u'\r' || u == u'\u2028' || u == u'\u2029')
            normalised += u"\r\n";
        else if (u != 0)
            normalised += u;
    }
    return normalised;
}

}  // namespace bbcolour::desktop
