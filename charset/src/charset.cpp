#include "bbcolour/charset.h"

#include <stdexcept>

#include "gb18030_walk.h"
#include "icu_converter.h"

namespace bbcolour::charset {

using namespace detail;

namespace {

// ICU's GB18030 table for the BMP, from one conversion of every BMP
// character.
BmpTable IcuBmpTable() {
    std::u16string all;
    for (char32_t cp = 0; cp < 0x10000; ++cp)
        if (cp < 0xD800 || cp > 0xDFFF) all += static_cast<char16_t>(cp);
    Converter to = Open("GB18030", true);
    std::string gb(all.size() * 4, '\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = ucnv_fromUChars(to.get(), gb.data(), static_cast<int32_t>(gb.size()), all.data(),
                                      static_cast<int32_t>(all.size()), &status);
    if (U_FAILURE(status)) throw std::runtime_error("ICU cannot convert the BMP to GB18030");
    BmpTable table;
    std::size_t pos = 0;
    for (const char16_t cp : all) pos += table.Add(cp, reinterpret_cast<const unsigned char*>(gb.data()) + pos);
    if (pos != static_cast<std::size_t>(n)) throw std::runtime_error("unexpected GB18030 table");
    return table;
}

}  // namespace

const BmpTable& detail::Table() {
    static const BmpTable table = IcuBmpTable();
    return table;
}

std::string Utf16ToGb18030(std::u16string_view utf16) {
    // Unpaired surrogates are replaced first, so the result does not depend
    // on the converter's substitution rules.
    const std::optional<std::u16string> repaired = RepairSurrogates(utf16);
    if (repaired) utf16 = *repaired;
    Converter to = Open("GB18030", true);
    std::string gb(utf16.size() * 4, '\0');  // at most 4 bytes per UTF-16 unit
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = ucnv_fromUChars(to.get(), gb.data(), static_cast<int32_t>(gb.size()), utf16.data(),
                                      static_cast<int32_t>(utf16.size()), &status);
    if (U_FAILURE(status)) throw std::runtime_error("text that ICU cannot convert to GB18030");
    gb.resize(static_cast<std::size_t>(n));
    return gb;
}

std::size_t Gb18030ToUtf16(std::string_view gb, char16_t* out) {
    // Valid text, the usual case, through the tables; anything else through
    // ICU, which puts U+FFFD in place of what it cannot decode.
    if (Utf16Sink sink{out}; !DecodeGb18030(gb, Table(), sink)) return static_cast<std::size_t>(sink.out - out);
    Converter from = Open("GB18030", false);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(from.get(), out, static_cast<int32_t>(gb.size() + 1), gb.data(),
                                    static_cast<int32_t>(gb.size()), &status);
    if (U_FAILURE(status)) throw std::runtime_error("ICU could not decode GB18030");
    return static_cast<std::size_t>(n);
}

std::optional<std::size_t> FirstInvalidByte(std::string_view bytes, LegacyCharset charset) {
    Converter from = Open(charset == LegacyCharset::Gb18030 ? "GB18030" : "GBK", true);
    char16_t buffer[1 << 14];
    const char* source = bytes.data();
    const char* end = bytes.data() + bytes.size();
    while (true) {
        char16_t* target = buffer;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_toUnicode(from.get(), &target, buffer + std::size(buffer), &source, end, nullptr, true, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) continue;
        if (U_SUCCESS(status)) return std::nullopt;
        // The converter has consumed the bad bytes; it still holds them.
        char bad[32];
        int8_t length = sizeof bad;
        UErrorCode ignored = U_ZERO_ERROR;
        ucnv_getInvalidChars(from.get(), bad, &length, &ignored);
        return static_cast<std::size_t>(source - bytes.data()) - static_cast<std::size_t>(length);
    }
}

}  // namespace bbcolour::charset
