/*
 * Checks PrepareInput, which turns raw input bytes into GB18030 text or reports the first problem
 * with its byte offset, and it checks ParseEncoding. A UTF-8, UTF-16 or GB18030 byte-order mark
 * overrides the encoding passed in and is dropped; without a mark, the named encoding is read. On
 * a problem the text stays empty. An encoding error early in the input is reported before a later
 * NUL.
 */
#include "encoding.h"

#include <gtest/gtest.h>

#include "bbcolour/charset.h"

namespace bbcolour::cli {
namespace {

// One failing input: the encoding asked for, the byte offset of the first problem in the raw
// input, and the expected message; name becomes the test's suffix.
struct ProblemCase {
    const char* name;
    std::string input;
    Encoding encoding;
    std::size_t offset;
    std::string what;
};

class PrepareInputProblemTest : public testing::TestWithParam<ProblemCase> {};

TEST_P(PrepareInputProblemTest, NamesTheFirstProblemAndItsOffset) {
    const auto& c = GetParam();
    const Prepared prepared = PrepareInput(c.input, c.encoding);
    ASSERT_TRUE(prepared.problem);
    EXPECT_EQ(prepared.problem->offset, c.offset);
    EXPECT_EQ(prepared.problem->what, c.what);
    // A problem leaves no partial output, even when the bytes before it were valid.
    EXPECT_TRUE(prepared.text.empty());
}

// Offsets are raw byte positions. In Utf16LoneHigh the mark FF FE and "a\0" take 4 bytes, so the
// lone high surrogate sits at 4. In GbkHasNoFourByte the two-byte character ends at 2, where the
// four-byte sequence GBK refuses begins.
INSTANTIATE_TEST_SUITE_P(
    Table, PrepareInputProblemTest,
    testing::Values(
        ProblemCase{"Utf8StrayByte", "ab\xFF" "c", Encoding::Utf8, 2, "is not valid UTF-8"},
        ProblemCase{"Utf8Surrogate", "\xE4\xB8\xAD\xED\xA0\x80", Encoding::Utf8, 3, "is not valid UTF-8"},
        ProblemCase{"Utf8Overlong", "\xC0\x80", Encoding::Utf8, 0, "is not valid UTF-8"},
        ProblemCase{"Utf8CutShort", "ab\xE4\xB8", Encoding::Utf8, 2, "is not valid UTF-8"},
        ProblemCase{"Utf8TooHigh", "\xF4\x90\x80\x80", Encoding::Utf8, 0, "is not valid UTF-8"},
        ProblemCase{"Utf8Nul", std::string("ab\0c", 4), Encoding::Utf8, 2, "holds a NUL byte"},
        ProblemCase{"EncodingErrorBeforeNul", std::string("\xFF\0", 2), Encoding::Utf8, 0, "is not valid UTF-8"},
        ProblemCase{"Gb18030BadTrail", "a\xD6\x20", Encoding::Gb18030, 1, "is not valid GB18030"},
        ProblemCase{"Gb18030CutShort", "a\x81\x30\x81", Encoding::Gb18030, 1, "is not valid GB18030"},
        ProblemCase{"GbkHasNoFourByte", "\xD6\xD0\x94\x39\xFC\x36", Encoding::Gbk, 2, "is not valid GBK"},
        ProblemCase{"GbkNul", std::string("\xD6\xD0\0", 3), Encoding::Gbk, 2, "holds a NUL byte"},
        // Offsets count the byte-order mark.
        ProblemCase{"Utf8MarkThenStrayByte", "\xEF\xBB\xBF" "ab\xFF", Encoding::Utf8, 5, "is not valid UTF-8"},
        ProblemCase{"Gb18030MarkThenBadTrail", "\x84\x31\x95\x33\xD6\x20", Encoding::Utf8, 4,
                    "is not valid GB18030"},
        ProblemCase{"Utf16LoneHigh", std::string("\xFF\xFE" "a\0\x3D\xD8" "b\0", 8), Encoding::Utf8, 4,
                    "is not valid UTF-16"},
        ProblemCase{"Utf16LoneLow", std::string("\xFF\xFE\x00\xDE", 4), Encoding::Utf8, 2, "is not valid UTF-16"},
        ProblemCase{"Utf16HighAtEnd", std::string("\xFF\xFE" "a\0\x3D\xD8", 6), Encoding::Utf8, 4,
                    "is not valid UTF-16"},
        ProblemCase{"Utf16OddLength", std::string("\xFF\xFE" "a\0" "b", 5), Encoding::Utf8, 4,
                    "is not valid UTF-16"},
        ProblemCase{"Utf16BeHighThenOddByte", std::string("\xFE\xFF\xD8\x3D\xDE", 5), Encoding::Utf8, 2,
                    "is not valid UTF-16"},
        ProblemCase{"Utf16Nul", std::string("\xFF\xFE" "a\0\0\0", 6), Encoding::Utf8, 4, "holds a NUL character"},
        // GBK output from marked input: a character GBK lacks, before any later problem.
        ProblemCase{"Utf16CharacterGbkLacks", std::string("\xFF\xFE" "a\0\x3D\xD8\x00\xDE\x00\xDE", 10),
                    Encoding::Gbk, 4, "holds a character that GBK lacks"},
        ProblemCase{"Utf8CharacterGbkLacks", "\xEF\xBB\xBF\xE4\xB8\xAD\xF0\x9F\x98\x80\xFF", Encoding::Gbk, 6,
                    "holds a character that GBK lacks"},
        ProblemCase{"Gb18030CharacterGbkLacks", "\x84\x31\x95\x33\xD6\xD0\x94\x39\xFC\x36", Encoding::Gbk, 6,
                    "holds a character that GBK lacks"}),
    [](const auto& info) { return info.param.name; });

// Unmarked UTF-8 becomes GB18030 with CR LF kept, and valid GB18030 or GBK input comes back byte
// for byte.
TEST(PrepareInputTest, ConvertsUtf8AndPassesOtherBytesThrough) {
    EXPECT_EQ(PrepareInput("a\xE4\xB8\xAD\xF0\x9F\x98\x80\r\n", Encoding::Utf8).text,
              "a\xD6\xD0\x94\x39\xFC\x36\r\n");
    EXPECT_EQ(PrepareInput("\xD6\xD0\x94\x39\xFC\x36", Encoding::Gb18030).text, "\xD6\xD0\x94\x39\xFC\x36");
    EXPECT_EQ(PrepareInput("\xD6\xD0", Encoding::Gbk).text, "\xD6\xD0");
    // Private-use characters that some GB18030 tables lack are taken too.
    EXPECT_EQ(PrepareInput("\xEE\x9E\x8D", Encoding::Utf8).text.size(), 2u);
    // Empty input is not a problem.
    EXPECT_FALSE(PrepareInput("", Encoding::Utf8).problem);
}

// A marked input and the GB18030 text it must become once the mark is gone.
struct MarkCase {
    const char* name;
    std::string input;
    Encoding encoding;
    std::string text;  // GB18030
};

class PrepareInputMarkTest : public testing::TestWithParam<MarkCase> {};

TEST_P(PrepareInputMarkTest, ReadsTheInputAsItsMarkSaysAndDropsTheMark) {
    const auto& c = GetParam();
    const Prepared prepared = PrepareInput(c.input, c.encoding);
    EXPECT_FALSE(prepared.problem) << prepared.problem->what << " at " << prepared.problem->offset;
    EXPECT_EQ(prepared.text, c.text);
}

// a, 中, U+1F600 and CR LF in each form.
const std::string kGb = "a\xD6\xD0\x94\x39\xFC\x36\r\n";
// The length is given because the bytes hold NULs: built from the literal alone, kUtf16Le would be
// just "a" and kUtf16Be empty.
const std::string kUtf16Le("a\0\x2D\x4E\x3D\xD8\x00\xDE\r\0\n\0", 12);
const std::string kUtf16Be("\0a\x4E\x2D\xD8\x3D\xDE\x00\0\r\0\n", 12);

// The mark outranks the encoding argument in every direction tested, and a mark with nothing after
// it yields empty text with no problem.
INSTANTIATE_TEST_SUITE_P(
    Table, PrepareInputMarkTest,
    testing::Values(
        MarkCase{"Utf8", "\xEF\xBB\xBF" "a\xE4\xB8\xAD\xF0\x9F\x98\x80\r\n", Encoding::Utf8, kGb},
        MarkCase{"Utf8MarkAlone", "\xEF\xBB\xBF", Encoding::Utf8, ""},
        MarkCase{"OnlyTheFirstMarkIsDropped", "\xEF\xBB\xBF\xEF\xBB\xBF", Encoding::Utf8, "\x84\x31\x95\x33"},
        MarkCase{"Utf8MarkWinsOverGb18030", "\xEF\xBB\xBF\xE4\xB8\xAD", Encoding::Gb18030, "\xD6\xD0"},
        MarkCase{"Utf8MarkWinsOverGbk", "\xEF\xBB\xBF\xE4\xB8\xAD", Encoding::Gbk, "\xD6\xD0"},
        MarkCase{"Utf16Le", "\xFF\xFE" + kUtf16Le, Encoding::Utf8, kGb},
        MarkCase{"Utf16Be", "\xFE\xFF" + kUtf16Be, Encoding::Utf8, kGb},
        MarkCase{"Utf16MarkAlone", "\xFF\xFE", Encoding::Utf8, ""},
        MarkCase{"Utf16MarkWinsOverGb18030", "\xFF\xFE" + kUtf16Le, Encoding::Gb18030, kGb},
        MarkCase{"Utf16MarkWinsOverGbk", "\xFE\xFF\x4E\x2D", Encoding::Gbk, "\xD6\xD0"},
        MarkCase{"Gb18030", "\x84\x31\x95\x33" + kGb, Encoding::Gb18030, kGb},
        MarkCase{"Gb18030MarkWinsOverUtf8", "\x84\x31\x95\x33" + kGb, Encoding::Utf8, kGb},
        MarkCase{"Gb18030MarkWinsOverGbk", "\x84\x31\x95\x33\xD6\xD0", Encoding::Gbk, "\xD6\xD0"}),
    [](const auto& info) { return info.param.name; });

// This is why the second UTF-8 mark in OnlyTheFirstMarkIsDropped comes out as these four bytes:
// after the first, a mark is an ordinary character.
TEST(PrepareInputTest, TheGb18030MarkIsTheByteOrderMarkCharacter) {
    EXPECT_EQ(charset::Utf16ToGb18030(u"\uFEFF"), "\x84\x31\x95\x33");
}

// Names match regardless of case and with or without the hyphen, as far as these cases go; an
// unknown name gives an empty result.
TEST(ParseEncodingTest, KnowsTheThreeNames) {
    EXPECT_EQ(ParseEncoding("utf-8"), Encoding::Utf8);
    EXPECT_EQ(ParseEncoding("UTF8"), Encoding::Utf8);
    EXPECT_EQ(ParseEncoding("GB18030"), Encoding::Gb18030);
    EXPECT_EQ(ParseEncoding("gbk"), Encoding::Gbk);
    EXPECT_FALSE(ParseEncoding("latin1"));
}

}  // namespace
}  // namespace bbcolour::cli
