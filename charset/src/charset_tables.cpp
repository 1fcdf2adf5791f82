// The GB18030 converter where there is no ICU (Windows, whose own code page
// 54936 Wine lacks): the same walks as on ICU, over a copy of ICU's table
// (gb18030_table.inc), with ICU's rules for bytes that are not GB18030 or
// GBK written out. charset_tables_tests holds every rule against ICU.
#include <stdexcept>

#include "bbcolour/charset.h"
#include "gb18030_walk.h"

namespace bbcolour::charset {

using namespace detail;

namespace {

#include "gb18030_table.inc"

BmpTable OwnBmpTable() {
    BmpTable table;
    for (unsigned char c = 0; c < 0x80; ++c) table.Add(c, &c);
    for (std::size_t i = 0; i < std::size(kGb18030Pairs); ++i) {
        const std::size_t trail = 0x40 + i % 190;
        const unsigned char code[2] = {static_cast<unsigned char>(0x81 + i / 190),
                                       static_cast<unsigned char>(trail + (trail >= 0x7F))};
        if (kGb18030Pairs[i]) table.Add(kGb18030Pairs[i], code);
    }
    for (std::size_t r = 0; r < std::size(kGb18030QuadRuns); ++r) {
        const std::uint32_t end = r + 1 < std::size(kGb18030QuadRuns) ? kGb18030QuadRuns[r + 1].index : kBmpQuadCount;
        for (std::uint32_t index = kGb18030QuadRuns[r].index; index < end; ++index) {
            const unsigned char code[4] = {
                static_cast<unsigned char>(0x81 + index / 12600), static_cast<unsigned char>(0x30 + index / 1260 % 10),
                static_cast<unsigned char>(0x81 + index / 10 % 126), static_cast<unsigned char>(0x30 + index % 10)};
            table.Add(static_cast<char16_t>(kGb18030QuadRuns[r].first + (index - kGb18030QuadRuns[r].index)), code);
        }
    }
    return table;
}

// What ICU's state machine for GB18030 sees in a byte at the start of a
// character: ASCII and the lead bytes 0x81..0xFE begin one; 0x80 and 0xFF
// are illegal there.
bool BeginsCharacter(unsigned char b) { return b < 0x80 || (b >= 0x81 && b <= 0xFE); }
bool IsDigit(unsigned char b) { return b >= 0x30 && b <= 0x39; }

// How many bytes ICU replaces with one U+FFFD where `rest` begins with
// something that is not a GB18030 character: a sequence cut short by the
// end, all of it; a code of the right shape without a character, all of it;
// a second byte that breaks the shape, with the lead unless it can begin a
// character itself; a third or fourth byte that does, the lead alone (the
// bytes after it are read again).
std::size_t IllFormedLength(std::string_view rest) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(rest[i]); };
    if (at(0) < 0x81 || at(0) > 0xFE || rest.size() == 1) return 1;
    if (at(1) >= 0x40 && at(1) <= 0xFE && at(1) != 0x7F) return 2;
    if (!IsDigit(at(1))) return BeginsCharacter(at(1)) ? 1 : 2;
    if (rest.size() == 2) return 2;
    if (at(2) < 0x81 || at(2) > 0xFE) return 1;
    if (rest.size() == 3) return 3;
    return IsDigit(at(3)) ? 4 : 1;
}

// A sink that keeps nothing, for checking alone.
struct NoSink {
    void Ascii(const char*, const char*) {}
    void Packed(std::uint32_t) {}
    void Supplementary(std::uint32_t) {}
};

// ICU's GBK (windows-936-2000): single bytes up to 0x80 (the euro sign) and
// 0xFF, and every two-byte code; nothing else.
std::optional<std::size_t> FirstInvalidGbk(std::string_view bytes) {
    for (std::size_t pos = 0; pos < bytes.size();) {
        const unsigned char lead = static_cast<unsigned char>(bytes[pos]);
        if (lead <= 0x80 || lead == 0xFF) {
            ++pos;
            continue;
        }
        if (pos + 1 == bytes.size()) return pos;
        const unsigned char trail = static_cast<unsigned char>(bytes[pos + 1]);
        if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return pos;
        pos += 2;
    }
    return std::nullopt;
}

}  // namespace

const BmpTable& detail::Table() {
    static const BmpTable table = OwnBmpTable();
    return table;
}

std::string Utf16ToGb18030(std::u16string_view utf16) {
    const std::optional<std::u16string> repaired = RepairSurrogates(utf16);
    if (repaired) utf16 = *repaired;
    const BmpTable& table = Table();
    std::string gb;
    gb.reserve(utf16.size() * 2);
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[++i] - 0xDC00);
        AppendGb18030(cp, table, gb);
    }
    return gb;
}

std::size_t Gb18030ToUtf16(std::string_view gb, char16_t* out) {
    Utf16Sink sink{out};
    for (std::size_t pos = 0;;) {
        const std::optional<std::size_t> bad = DecodeGb18030(gb.substr(pos), Table(), sink);
        if (!bad) return static_cast<std::size_t>(sink.out - out);
        *sink.out++ = u'\xFFFD';
        pos += *bad + IllFormedLength(gb.substr(pos + *bad));
    }
}

std::optional<std::size_t> FirstInvalidByte(std::string_view bytes, LegacyCharset charset) {
    if (charset == LegacyCharset::Gbk) return FirstInvalidGbk(bytes);
    NoSink sink;
    return DecodeGb18030(bytes, Table(), sink);
}

}  // namespace bbcolour::charset
