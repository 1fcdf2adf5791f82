// The converter on the project's own table (the one the Windows build has)
// against ICU itself, which the Linux build converts with: every Unicode
// scalar value, every four-byte code, and every short run of the bytes at
// the edges of GB18030's and GBK's ranges, valid or not.
#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <memory>
#include <optional>
#include <string>

#include "bbcolour/charset.h"
#include "icu_converter.h"

namespace bbcolour::charset {
namespace {

using detail::Converter;
using detail::Open;

// ICU as the Linux build asks it.
class Icu {
public:
    std::string FromUtf16(std::u16string_view utf16) {
        std::string gb(utf16.size() * 4, '\0');
        UErrorCode status = U_ZERO_ERROR;
        ucnv_resetFromUnicode(stop_.get());
        gb.resize(static_cast<std::size_t>(ucnv_fromUChars(stop_.get(), gb.data(), static_cast<int32_t>(gb.size()),
                                                           utf16.data(), static_cast<int32_t>(utf16.size()), &status)));
        EXPECT_TRUE(U_SUCCESS(status));
        return gb;
    }
    // U+FFFD for what is not GB18030.
    std::u16string ToUtf16(std::string_view gb) {
        std::u16string utf16(gb.size() + 1, u'\0');
        UErrorCode status = U_ZERO_ERROR;
        ucnv_resetToUnicode(substituting_.get());
        utf16.resize(static_cast<std::size_t>(ucnv_toUChars(substituting_.get(), utf16.data(),
                                                             static_cast<int32_t>(utf16.size()), gb.data(),
                                                             static_cast<int32_t>(gb.size()), &status)));
        EXPECT_TRUE(U_SUCCESS(status));
        return utf16;
    }
    // Where conversion stops, as the Linux build's FirstInvalidByte finds it.
    std::optional<std::size_t> FirstInvalid(std::string_view bytes, LegacyCharset charset) {
        UConverter* c = (charset == LegacyCharset::Gb18030 ? stop_ : gbk_).get();
        ucnv_resetToUnicode(c);
        char16_t buffer[64];
        char16_t* target = buffer;
        const char* source = bytes.data();
        UErrorCode status = U_ZERO_ERROR;
        ucnv_toUnicode(c, &target, buffer + std::size(buffer), &source, bytes.data() + bytes.size(), nullptr, true,
                       &status);
        if (U_SUCCESS(status)) return std::nullopt;
        char bad[32];
        int8_t length = sizeof bad;
        UErrorCode ignored = U_ZERO_ERROR;
        ucnv_getInvalidChars(c, bad, &length, &ignored);
        return static_cast<std::size_t>(source - bytes.data()) - static_cast<std::size_t>(length);
    }

private:
    Converter stop_ = Open("GB18030", true), substituting_ = Open("GB18030", false), gbk_ = Open("GBK", true);
};

TEST(CharsetTablesTest, EveryScalarValueConvertsAsIcuConvertsIt) {
    std::string utf8;
    std::u16string utf16;
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        const char16_t units[2] = {static_cast<char16_t>(cp < 0x10000 ? cp : 0xD800 + ((cp - 0x10000) >> 10)),
                                   static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF))};
        utf16.append(units, cp < 0x10000 ? 1 : 2);
        const std::size_t n = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
        utf8 += static_cast<char>(n == 1 ? cp : (0xF00 >> n & 0xFF) | cp >> (6 * (n - 1)));
        for (std::size_t i = n - 1; i > 0; --i) utf8 += static_cast<char>(0x80 | (cp >> (6 * (i - 1)) & 0x3F));
    }
    Icu icu;
    const std::string expected = icu.FromUtf16(utf16);
    ASSERT_EQ(icu.ToUtf16(expected), utf16);

    std::string fromUtf8;
    ASSERT_FALSE(AppendUtf8AsGb18030(utf8, fromUtf8));
    EXPECT_TRUE(fromUtf8 == expected);
    EXPECT_TRUE(Utf16ToGb18030(utf16) == expected);
    EXPECT_TRUE(Gb18030ToUtf16(expected) == utf16);
    std::string back;
    Gb18030ToUtf8().Append(expected, back);
    EXPECT_TRUE(back == utf8);
    EXPECT_FALSE(FirstInvalidByte(expected, LegacyCharset::Gb18030));
}

// All 1,587,600 codes of the four-byte shape, mapped or not.
TEST(CharsetTablesTest, EveryFourByteCodeDecodesAsIcuDecodesIt) {
    Icu icu;
    std::string all;
    for (int b0 = 0x81; b0 <= 0xFE; ++b0) {
        std::string row;
        for (int b1 = 0x30; b1 <= 0x39; ++b1)
            for (int b2 = 0x81; b2 <= 0xFE; ++b2)
                for (int b3 = 0x30; b3 <= 0x39; ++b3) {
                    const std::string code{static_cast<char>(b0), static_cast<char>(b1), static_cast<char>(b2),
                                           static_cast<char>(b3)};
                    ASSERT_EQ(FirstInvalidByte(code, LegacyCharset::Gb18030),
                              icu.FirstInvalid(code, LegacyCharset::Gb18030))
                        << testing::PrintToString(code);
                    row += code;
                }
        ASSERT_TRUE(Gb18030ToUtf16(row) == icu.ToUtf16(row)) << "lead " << b0;
    }
}

// Every run of one to four bytes from those at the edges of the ranges,
// alone and followed by more text, and every pair of bytes: where checking
// stops (GB18030 and GBK) and what decoding makes of it.
TEST(CharsetTablesTest, ShortByteRunsBreakWhereIcuBreaksThem) {
    const unsigned char edges[] = {0x00, 0x2F, 0x30, 0x39, 0x3A, 0x40, 0x7E, 0x7F, 0x80, 0x81,
                                   0x84, 0x85, 0x8F, 0x90, 0xA0, 0xA1, 0xE3, 0xE4, 0xFE, 0xFF};
    std::vector<std::string> runs;
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) runs.push_back({static_cast<char>(a), static_cast<char>(b)});
    for (const unsigned char a : edges) {
        runs.push_back({static_cast<char>(a)});
        for (const unsigned char b : edges)
            for (const unsigned char c : edges) {
                runs.push_back({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)});
                for (const unsigned char d : edges)
                    runs.push_back({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c), static_cast<char>(d)});
            }
    }
    Icu icu;
    int failures = 0;
    for (const std::string& run : runs) {
        for (const std::string& text : {"a" + run, "a" + run + "b", "a" + run + "\x81\x30"}) {
            const bool same = FirstInvalidByte(text, LegacyCharset::Gb18030) ==
                                  icu.FirstInvalid(text, LegacyCharset::Gb18030) &&
                              FirstInvalidByte(text, LegacyCharset::Gbk) == icu.FirstInvalid(text, LegacyCharset::Gbk) &&
                              Gb18030ToUtf16(text) == icu.ToUtf16(text);
            if (!same && ++failures <= 10) ADD_FAILURE() << "differs from ICU: " << testing::PrintToString(text);
        }
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace bbcolour::charset
