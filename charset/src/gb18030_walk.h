// The table-driven half of the GB18030 converter, shared by both of its
// sources of tables: ICU, read once per process (charset.cpp), and the
// project's own copy of ICU's table (charset_tables.cpp, where there is no
// ICU). Only the tables differ; every walk over the text is this one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bbcolour/charset.h"

namespace bbcolour::charset::detail {

// End of the run of ASCII bytes that starts at `pos`, read a word at a time:
// both directions copy such runs as they are.
inline std::size_t AsciiRunEnd(std::string_view text, std::size_t pos) {
    std::uint64_t word;
    while (pos + 8 <= text.size()) {
        std::memcpy(&word, text.data() + pos, 8);
        if (word & 0x8080808080808080ull) break;
        pos += 8;
    }
    while (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80) ++pos;
    return pos;
}

// Packs up to 3 UTF-8 bytes with their count.
inline std::uint32_t Pack(const char* bytes, std::size_t length) {
    std::uint32_t packed = static_cast<std::uint32_t>(length) << 24;
    for (std::size_t i = 0; i < length; ++i)
        packed |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return packed;
}

inline constexpr std::uint32_t kFirstSupplementaryIndex = 189000;  // linear index of 90 30 81 30 = U+10000
inline constexpr std::uint32_t kBmpQuadCount = 39420;              // 81 30 81 30 .. 84 31 A4 39 = up to U+FFFF

// Linear index of the four-byte code b0 b1 b2 b3.
inline std::uint32_t QuadIndex(unsigned char b0, unsigned char b1, unsigned char b2, unsigned char b3) {
    return (b0 - 0x81u) * 12600u + (b1 - 0x30u) * 1260u + (b2 - 0x81u) * 10u + (b3 - 0x30u);
}

// Both directions of GB18030 for the BMP, filled one character at a time;
// supplementary characters need no table.
struct BmpTable {
    std::vector<std::uint32_t> encode;  // by code point: GB18030 bytes (low first), length in the top 8 bits
    std::vector<std::uint32_t> pairs;   // by double-byte code: UTF-8 packed the same way
    std::vector<std::uint32_t> quads;   // by linear index of a four-byte code

    BmpTable() : encode(0x10000, 0), pairs(126 * 191, 0), quads(kBmpQuadCount, 0) {}

    // Records that `cp` is the code at `gb`, which holds all of it: GB18030
    // delimits itself (one byte below 0x80, four with a digit second, else
    // two). Returns the code's length.
    std::size_t Add(char16_t cp, const unsigned char* gb) {
        const std::size_t length = gb[0] < 0x80 ? 1 : (gb[1] >= 0x30 && gb[1] <= 0x39) ? 4 : 2;
        std::uint32_t code = static_cast<std::uint32_t>(length) << 24;
        if (length == 4) {
            const std::uint32_t index = QuadIndex(gb[0], gb[1], gb[2], gb[3]);
            code = index | 0x80000000u;  // four-byte codes are kept as their linear index
            quads.at(index) = PackedUtf8(cp);
        } else {
            for (std::size_t i = 0; i < length; ++i) code |= static_cast<std::uint32_t>(gb[i]) << (8 * i);
            if (length == 2) pairs.at((gb[0] - 0x81u) * 191u + (gb[1] - 0x40u)) = PackedUtf8(cp);
        }
        encode[cp] = code;
        return length;
    }

    static std::uint32_t PackedUtf8(char32_t cp) {
        std::string one;
        AppendUtf8(cp, one);
        return Pack(one.data(), one.size());
    }
};

// Appends the four-byte code with linear index `index`.
// The BMP table of this build's converter: ICU's, or the project's copy of it.
const BmpTable& Table();

inline void AppendQuad(std::uint32_t index, std::string& gb) {
    const char b[4] = {static_cast<char>(0x81 + index / 12600), static_cast<char>(0x30 + index / 1260 % 10),
                       static_cast<char>(0x81 + index / 10 % 126), static_cast<char>(0x30 + index % 10)};
    gb.append(b, 4);
}

// Appends the GB18030 code of the scalar value `cp`.
inline void AppendGb18030(char32_t cp, const BmpTable& table, std::string& gb) {
    if (cp >= 0x10000) {
        AppendQuad(kFirstSupplementaryIndex + (cp - 0x10000), gb);
    } else if (const std::uint32_t code = table.encode[cp]; code & 0x80000000u) {
        AppendQuad(code & 0x7FFFFFFFu, gb);
    } else {
        const char b[2] = {static_cast<char>(code), static_cast<char>(code >> 8)};
        gb.append(b, code >> 24);
    }
}

// Walks UTF-8, checking each sequence against Table 3-7 and, when `gb` is
// given, appending its GB18030 code from `table`. Returns the first bad offset.
inline std::optional<std::size_t> WalkUtf8(std::string_view text, std::string* gb, const BmpTable* table) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::size_t pos = 0;
    const std::size_t size = text.size();
    while (pos < size) {
        const std::size_t end = AsciiRunEnd(text, pos);
        if (gb) gb->append(text.data() + pos, end - pos);
        pos = end;
        if (pos == size) break;

        const unsigned char lead = byte(pos);
        std::size_t length;
        unsigned char low = 0x80, high = 0xBF;  // range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;  // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
        } else {
            return pos;
        }
        if (size - pos < length || byte(pos + 1) < low || byte(pos + 1) > high) return pos;
        for (std::size_t i = 2; i < length; ++i)
            if ((byte(pos + i) & 0xC0) != 0x80) return pos;
        if (gb) {
            char32_t cp = lead & (0x7F >> length);
            for (std::size_t i = 1; i < length; ++i) cp = cp << 6 | (byte(pos + i) & 0x3F);
            AppendGb18030(cp, *table, *gb);
        }
        pos += length;
    }
    return std::nullopt;
}

// A copy of `utf16` with every unpaired surrogate replaced by U+FFFD, or
// nothing when there is none.
inline std::optional<std::u16string> RepairSurrogates(std::u16string_view utf16) {
    std::optional<std::u16string> repaired;
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t u = utf16[i];
        const bool high = u >= 0xD800 && u <= 0xDBFF, low = u >= 0xDC00 && u <= 0xDFFF;
        if (high && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            ++i;
        } else if (high || low) {
            if (!repaired) repaired.emplace(utf16);
            (*repaired)[i] = 0xFFFD;
        }
    }
    return repaired;
}

// Walks valid GB18030 with the tables, handing `sink` each ASCII run
// (Ascii(begin, end)), each BMP character as its packed UTF-8 table entry
// (Packed(entry)) and each supplementary one as its offset from U+10000
// (Supplementary(offset)). Returns the offset of the first sequence that is
// not GB18030, having handed `sink` everything before it.
template <typename Sink>
std::optional<std::size_t> DecodeGb18030(std::string_view gb, const BmpTable& table, Sink& sink) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(gb[i]); };
    std::size_t pos = 0;
    while (pos < gb.size()) {
        const std::size_t end = AsciiRunEnd(gb, pos);
        sink.Ascii(gb.data() + pos, gb.data() + end);
        pos = end;
        if (pos == gb.size()) break;

        const std::size_t left = gb.size() - pos;
        const unsigned char lead = byte(pos);
        const unsigned char second = left > 1 ? byte(pos + 1) : 0;
        if (lead < 0x81 || lead > 0xFE || left < 2) return pos;
        if (second >= 0x40 && second <= 0xFE && second != 0x7F) {
            const std::uint32_t entry = table.pairs[(lead - 0x81u) * 191u + (second - 0x40u)];
            if (entry == 0) return pos;  // a code the table leaves unmapped
            sink.Packed(entry);
            pos += 2;
            continue;
        }
        const unsigned char third = left > 2 ? byte(pos + 2) : 0, fourth = left > 3 ? byte(pos + 3) : 0;
        if (second < 0x30 || second > 0x39 || third < 0x81 || third > 0xFE || fourth < 0x30 || fourth > 0x39)
            return pos;
        const std::uint32_t index = QuadIndex(lead, second, third, fourth);
        if (index < kBmpQuadCount && table.quads[index] != 0) {
            sink.Packed(table.quads[index]);
        } else if (index >= kFirstSupplementaryIndex && index < kFirstSupplementaryIndex + 0x100000) {
            sink.Supplementary(index - kFirstSupplementaryIndex);
        } else {
            return pos;
        }
        pos += 4;
    }
    return std::nullopt;
}

// Writes UTF-16 to `out`, never more units than bytes.
struct Utf16Sink {
    char16_t* out;
    void Ascii(const char* begin, const char* end) {
        for (; begin < end; ++begin) *out++ = static_cast<char16_t>(static_cast<unsigned char>(*begin));
    }
    void Packed(std::uint32_t entry) {
        const std::uint32_t b0 = entry & 0xFF, b1 = (entry >> 8) & 0x3F, b2 = (entry >> 16) & 0x3F;
        switch (entry >> 24) {
            case 1: *out++ = static_cast<char16_t>(b0); break;
            case 2: *out++ = static_cast<char16_t>(((b0 & 0x1F) << 6) | b1); break;
            default: *out++ = static_cast<char16_t>(((b0 & 0x0F) << 12) | (b1 << 6) | b2);
        }
    }
    void Supplementary(std::uint32_t offset) {
        *out++ = static_cast<char16_t>(0xD800 + (offset >> 10));
        *out++ = static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
    }
};

// Appends UTF-8 to `utf8`.
struct Utf8Sink {
    std::string& utf8;
    void Ascii(const char* begin, const char* end) { utf8.append(begin, end); }
    void Packed(std::uint32_t entry) {
        const char bytes[3] = {static_cast<char>(entry), static_cast<char>(entry >> 8), static_cast<char>(entry >> 16)};
        utf8.append(bytes, entry >> 24);
    }
    void Supplementary(std::uint32_t offset) { AppendUtf8(0x10000 + offset, utf8); }
};

}  // namespace bbcolour::charset::detail
