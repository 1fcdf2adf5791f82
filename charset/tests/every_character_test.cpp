// The bytes the Linux build (ICU) and the Windows build (its copy of ICU's
// table) must agree on: GB18030 of every Unicode scalar value, pinned here
// as a digest of what ICU 72.1 gives. Each build holds its own converter to
// it, so a build that passes gives the same bytes as every other.
#include <gtest/gtest.h>

#include <cstdint>

#include "bbcolour/charset.h"

namespace bbcolour::charset {
namespace {

std::uint64_t Fnv1a(std::string_view bytes) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    return hash;
}

TEST(EveryCharacterTest, GivesIcusGb18030Bytes) {
    std::u16string utf16;
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        if (cp < 0x10000) {
            utf16 += static_cast<char16_t>(cp);
        } else {
            utf16 += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            utf16 += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
    }
    const std::string gb = Utf16ToGb18030(utf16);
    EXPECT_EQ(gb.size(), 4399992u);  // 128 + 23,940 * 2 + (39,420 + 0x100000) * 4
    EXPECT_EQ(Fnv1a(gb), 0x3D4892FC24043649u) << std::hex << "FNV-1a digest 0x" << Fnv1a(gb);
}

}  // namespace
}  // namespace bbcolour::charset
