// What both converters (on ICU, and on the project's table) do alike: the
// walks of gb18030_walk.h over the build's BMP table.
#include <stdexcept>

#include "bbcolour/charset.h"
#include "gb18030_walk.h"

namespace bbcolour::charset {

using namespace detail;

std::optional<std::size_t> FirstInvalidUtf8(std::string_view utf8) { return WalkUtf8(utf8, nullptr, nullptr); }

std::optional<std::size_t> AppendUtf8AsGb18030(std::string_view utf8, std::string& gb) {
    gb.reserve(gb.size() + utf8.size());
    return WalkUtf8(utf8, &gb, &Table());
}

std::u16string Gb18030ToUtf16(std::string_view gb) {
    std::u16string utf16(gb.size() + 1, u'\0');
    utf16.resize(Gb18030ToUtf16(gb, utf16.data()));
    return utf16;
}

void Gb18030ToUtf8::Append(std::string_view gb, std::string& utf8) {
    utf8.reserve(utf8.size() + gb.size() + gb.size() / 2);
    Utf8Sink sink{utf8};
    if (DecodeGb18030(gb, Table(), sink)) throw std::runtime_error("not GB18030");
}

}  // namespace bbcolour::charset
