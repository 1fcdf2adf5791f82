// The Win32 preview's reading of the converter's HTML and its line breaking,
// checked without Win32: one row per case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbcolour/colour_code.h"
#include "bbcolour/preview_html.h"
#include "win32/preview_text.h"
#include "win32/wide_text.h"

namespace bbcolour::desktop::win32 {
namespace {

// Replaces `document` with `html` as a preview does: open, write, close.
void WriteWhole(StyledText& document, const std::string& html) {
    document.Open();
    document.Write(html);
    document.Close();
}

struct Shown {
    std::u16string text;
    std::vector<std::uint32_t> colours;  // one per UTF-16 unit, 0x00BBGGRR
};

Shown Read(const std::string& html) {
    StyledText document;
    WriteWhole(document, html);
    const std::size_t n = document.Decode(SIZE_MAX);
    Shown shown{std::u16string(document.Units()), {}};
    for (std::size_t i = 0; i < n; ++i) shown.colours.push_back(document.ColourAt(i));
    return shown;
}

constexpr std::uint32_t kBlue = 0xBE2329;  // #2923BE as GDI's BGR
constexpr std::uint32_t kGreen = 0x6CE184;  // #84E16C

struct Case {
    const char* what;
    std::string html;
    std::u16string text;
    std::vector<std::uint32_t> colours;
};

TEST(StyledTextTest, ReadsTheConvertersSpansAndShowsEverythingElseAsText) {
    const Case cases[] = {
        {"one span", "<span style=\"color:#2923BE \">a</span>", u"a", {kBlue}},
        {"a typed ] and <", "<span style=\"color:#2923BE \">]</span><span style=\"color:#84E16C \"><</span>", u"]<",
         {kBlue, kGreen}},
        {"GB18030 units", "<span style=\"color:#2923BE \">\xD6\xD0</span><span style=\"color:#84E16C \">\x94\x39\xFC\x36</span>",
         u"中😀", {kBlue, kGreen, kGreen}},
        {"other markup is text", "<b>x</b>", u"<b>x</b>", std::vector<std::uint32_t>(8, kTextBlack)},
        {"an entity is text", "&lt;", u"&lt;", std::vector<std::uint32_t>(4, kTextBlack)},
        {"line breaks are one space", "<span style=\"color:#2923BE \">a</span><span style=\"color:#84E16C \">\r</span>"
                                      "<span style=\"color:#84E16C \">\n</span><span style=\"color:#2923BE \">b</span>",
         u"a b", {kBlue, kGreen, kBlue}},
        {"leading and trailing white space go", " \r\n x \n", u"x", {kTextBlack}},
        {"a colour that is no colour keeps the one around it",
         "<span style=\"color:#2923BE \">a<span style=\"color:#zzzzzz \">b</span></span>", u"ab", {kBlue, kBlue}},
        {"an unclosed span runs to the end", "<span style=\"color:#84E16C \">ab", u"ab", {kGreen, kGreen}},
        {"an end with nothing open ends nothing", "</span>x", u"x", {kTextBlack}},
        {"a cut-off opener is text", "<span style=\"color:#2923", u"<span style=\"color:#2923",
         std::vector<std::uint32_t>(24, kTextBlack)},
    };
    for (const Case& c : cases) {
        const Shown shown = Read(c.html);
        EXPECT_EQ(shown.text, c.text) << c.what;
        EXPECT_EQ(shown.colours, c.colours) << c.what;
    }
}

TEST(StyledTextTest, TheEnginesPreviewOfTypedTextShowsEveryCharacterInItsTagsColour) {
    const Text typed = TypedToText(u"彩色 [b]粗[/b]\nz😀");
    RandomGenerator generator;
    const Text code = GenerateColourCode(typed, generator);
    const Shown shown = Read(ConvertCodeToHtml(code));
    EXPECT_EQ(shown.text, u"彩色 [b]粗[/b] z😀");
    EXPECT_EQ(shown.colours.front(), kBlue) << "the first tag's colour, #2923BE";
}

TEST(StyledTextTest, DecodesOnlyAsFarAsAsked) {
    std::string html;
    for (int i = 0; i < 100000; ++i) html += "<span style=\"color:#2923BE \">a</span>";
    StyledText document;
    WriteWhole(document, html);
    EXPECT_EQ(document.Decode(10), 10u);
    EXPECT_FALSE(document.FullyDecoded());
    EXPECT_EQ(document.Decode(SIZE_MAX), 100000u);
    EXPECT_TRUE(document.FullyDecoded());
}

// Every character 10 pixels wide, a space 4.
class FixedWidths final : public LineLayout::Measure {
public:
    int Width(std::u16string_view c) override {
        ++measured;
        return c == u" " ? 4 : 10;
    }
    int measured = 0;
};

std::vector<std::u16string> Lines(const std::string& html, int width) {
    StyledText document;
    WriteWhole(document, html);
    FixedWidths widths;
    LineLayout layout;
    layout.Reset(width);
    layout.LayOut(document, widths, SIZE_MAX);
    EXPECT_TRUE(layout.Complete());
    std::vector<std::u16string> lines;
    for (std::size_t i = 0; i < layout.LineCount(); ++i)
        lines.emplace_back(document.Units().substr(layout.LineStart(i), layout.LineStart(i + 1) - layout.LineStart(i)));
    return lines;
}

TEST(LineLayoutTest, BreaksAtTheLastSpaceThatFitsOrElseAnywhere) {
    using L = std::vector<std::u16string>;
    EXPECT_EQ(Lines("abc", 30), L({u"abc"}));
    EXPECT_EQ(Lines("abcd", 30), L({u"abc", u"d"}));
    EXPECT_EQ(Lines("ab cd", 30), L({u"ab ", u"cd"})) << "the space stays at the end of its line";
    EXPECT_EQ(Lines("ab   cd", 50), L({u"ab cd"})) << "white space collapses first";
    EXPECT_EQ(Lines("\xD6\xD0\xCE\xC4\xD7\xD6\xB7\xFB", 20), L({u"中文", u"字符"}));  // GB18030
    EXPECT_EQ(Lines("\x94\x39\xFC\x36\x94\x39\xFC\x36", 10), L({u"😀", u"😀"})) << "a surrogate pair stays whole";
    EXPECT_EQ(Lines("abc", 5), L({u"a", u"b", u"c"})) << "at least one character a line";
    EXPECT_EQ(Lines("", 30), L{});
}

TEST(LineLayoutTest, LaysOutOnlyTheLinesAsked) {
    const std::string html(100000, 'w');
    StyledText document;
    WriteWhole(document, html);
    FixedWidths widths;
    LineLayout layout;
    layout.Reset(280);
    EXPECT_EQ(layout.LayOut(document, widths, 9), 10u);
    EXPECT_FALSE(layout.Complete());
    EXPECT_LT(widths.measured, 400) << "ten lines of 28 characters measured, not the whole text";
    EXPECT_EQ(layout.LineStart(9), 9u * 28);
}

TEST(WideTextTest, TypedLineBreaksBecomeCrLfAndTheCodeBoxKeepsItsBytes) {
    EXPECT_EQ(TypedToText(u"a\nb\rc\r\nd\u2028e\u2029f"), "a\r\nb\r\nc\r\nd\r\ne\r\nf");
    EXPECT_EQ(TypedToText(std::u16string(u"a\0b", 3)), "ab");
    EXPECT_EQ(TypedToText(u"中😀"), "\xD6\xD0\x94\x39\xFC\x36");
    EXPECT_EQ(Utf16ToText(u"]\r[/color]"), "]\r[/color]") << "a unit's lone CR stays";
    EXPECT_EQ(TextToUtf16("\xD6\xD0\x94\x39\xFC\x36"), u"中😀");
}

}  // namespace
}  // namespace bbcolour::desktop::win32
