// The edge between the Win32 controls' UTF-16 and the handlers' GB18030
// bytes, through the program's one converter, so every character the Linux
// window keeps survives here too.
#pragma once

#include <string>
#include <string_view>

#include "bbcolour/text.h"

namespace bbcolour::desktop::win32 {

// What the user typed, as the handlers read it: line breaks of any kind
// (CR LF, CR, LF, U+2028, U+2029) become CR LF, as on Linux, since a paste
// into an EDIT keeps a lone LF; NUL is dropped; an unpaired surrogate
// becomes U+FFFD.
Text TypedToText(std::u16string_view typed);

// A box's text as it is, line breaks untouched: the code box hands back the
// bytes it was given, a lone CR or LF of a unit included.
Text Utf16ToText(std::u16string_view text);

// GB18030 bytes as UTF-16, as they are.
std::u16string TextToUtf16(const Text& text);

}  // namespace bbcolour::desktop::win32
