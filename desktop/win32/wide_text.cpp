/*
 * Converts between the controls' UTF-16 and the handlers' GB18030 Text through charset; only typed
 * text first has its line breaks made CR LF.
 */
#include "win32/wide_text.h"

#include "bbcolour/charset.h"
#include "handlers/line_breaks.h"

namespace bbcolour::desktop::win32 {

Text TypedToText(std::u16string_view typed) { return charset::Utf16ToGb18030(TypedLineBreaks(typed)); }

Text Utf16ToText(std::u16string_view text) { return charset::Utf16ToGb18030(text); }

std::u16string TextToUtf16(const Text& text) { return charset::Gb18030ToUtf16(text); }

}  // namespace bbcolour::desktop::win32
