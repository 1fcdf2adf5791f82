// The command line's input conversion: valid UTF-8 goes to GB18030 and back
// exactly; invalid UTF-8 is reported at its first bad byte, as found by an
// independent validator; a NUL before any bad byte is reported as such. A
// UTF-8 byte-order mark is dropped; after a UTF-16 one, valid UTF-16 gives
// the same characters as the converter's own UTF-16 route, and the first
// unpaired surrogate, NUL or odd last byte is reported where it is.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "bbcolour/charset.h"
#include "check.h"
#include "encoding.h"

namespace {

// Decodes each sequence by its bit pattern and rejects overlongs,
// surrogates and values past U+10FFFF: another route to the same rules.
std::optional<std::size_t> IndependentFirstBad(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t length;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, cp = c & 0x07;
        } else {
            return i;
        }
        if (i + length > s.size()) return i;
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) return i;
            cp = cp << 6 | (t & 0x3F);
        }
        const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < smallest[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return i;
        i += length;
    }
    return std::nullopt;
}

// The code units after a UTF-16 mark, and where the first problem is:
// an unpaired surrogate, a NUL, or an odd byte at the end.
std::optional<std::size_t> Utf16FirstBad(const std::string& body, bool bigEndian, std::u16string& units) {
    for (std::size_t i = 0; i + 1 < body.size(); i += 2) {
        const auto a = static_cast<unsigned char>(body[i]), b = static_cast<unsigned char>(body[i + 1]);
        units += static_cast<char16_t>(bigEndian ? a << 8 | b : b << 8 | a);
    }
    for (std::size_t k = 0; k < units.size(); ++k) {
        const char16_t u = units[k];
        const bool high = u >= 0xD800 && u < 0xDC00, low = u >= 0xDC00 && u < 0xE000;
        const bool lowNext = k + 1 < units.size() && units[k + 1] >= 0xDC00 && units[k + 1] < 0xE000;
        if (u == 0 || low || (high && !lowNext)) return 2 * k;
        if (high) ++k;
    }
    if (body.size() % 2) return body.size() - 1;
    return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    const auto prepared = bbcolour::cli::PrepareInput(input, bbcolour::cli::Encoding::Utf8);
    if (prepared.problem) CHECK(prepared.text.empty());
    if (input.starts_with("\xFF\xFE") || input.starts_with("\xFE\xFF")) {
        std::u16string units;
        const auto bad = Utf16FirstBad(input.substr(2), input[0] == '\xFE', units);
        if (bad) {
            CHECK(prepared.problem && prepared.problem->offset == 2 + *bad);
        } else {
            CHECK(!prepared.problem && bbcolour::charset::Gb18030ToUtf16(prepared.text) == units);
        }
        return 0;
    }
    if (input.starts_with("\x84\x31\x95\x33")) return 0;  // GB18030 after its mark
    std::size_t mark = 0;
    if (input.starts_with("\xEF\xBB\xBF")) {
        input.erase(0, 3);
        mark = 3;
    }
    const std::size_t nul = input.find('\0');
    const auto bad = IndependentFirstBad(input.substr(0, nul));
    if (bad) {
        CHECK(prepared.problem && prepared.problem->offset == mark + *bad &&
              prepared.problem->what == "is not valid UTF-8");
    } else if (nul != std::string::npos) {
        CHECK(prepared.problem && prepared.problem->offset == mark + nul &&
              prepared.problem->what == "holds a NUL byte");
    } else {
        CHECK(!prepared.problem);
        std::string back;
        bbcolour::charset::Gb18030ToUtf8().Append(prepared.text, back);
        CHECK(back == input);
        CHECK(bbcolour::charset::Utf16ToGb18030(bbcolour::charset::Gb18030ToUtf16(prepared.text)) == prepared.text);
    }
    return 0;
}
