#include "win32/wide_text.h"

#include "bbcolour/charset.h"

namespace bbcolour::desktop::win32 {

Text TypedToText(std::u16string_view typed) {
    std::u16string normalised;
    normalised.reserve(typed.size() + typed.size() / 16);
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const char16_t u = typed[i];
        if (u == u'\r' && i + 1 < typed.size() && typed[i + 1] == u'\n') continue;  // one break with the LF
        if (u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029)
            normalised += u"\r\n";
        else if (u != 0)
            normalised += u;
    }
    return charset::Utf16ToGb18030(normalised);
}

Text Utf16ToText(std::u16string_view text) { return charset::Utf16ToGb18030(text); }

std::u16string TextToUtf16(const Text& text) { return charset::Gb18030ToUtf16(text); }

}  // namespace bbcolour::desktop::win32
