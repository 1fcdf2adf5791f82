// The Win32 preview's reading of the converter's HTML and its line breaking,
// checked without Win32: one row per case.
#include <gtest/gtest.h>

#include <algorithm>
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
    // Open, Write and Close in this order replace the whole document, as the view does; Write gets
    // the whole HTML in one piece here.
    document.Open();
    document.Write(html);
    document.Close();
}

// What a document shows: its units after decoding and, for each unit, the colour it was given;
// Read fills both so a case can compare them.
struct Shown {
    std::u16string text;
    std::vector<std::uint32_t> colours;  // one per UTF-16 unit, 0x00BBGGRR
};

Shown Read(const std::string& html) {
    StyledText document;
    WriteWhole(document, html);
    // SIZE_MAX asks for everything, and Decode returns how many units are decoded so far, so `n`
    // is the length of the whole text.
    const std::size_t n = document.Decode(SIZE_MAX);
    // The units are copied out, so Shown keeps its text after `document` goes out of scope.
    Shown shown{std::u16string(document.Units()), {}};
    for (std::size_t i = 0; i < n; ++i) shown.colours.push_back(document.ColourAt(i));
    return shown;
}

constexpr std::uint32_t kBlue = 0xBE2329;  // #2923BE as GDI's BGR
constexpr std::uint32_t kGreen = 0x6CE184;  // #84E16C

// One row of the table: a label printed with each failure, the HTML written, and the units and
// per-unit colours expected.
struct Case {
    const char* what;
    std::string html;
    std::u16string text;
    std::vector<std::uint32_t> colours;
};

TEST(StyledTextTest, ReadsTheConvertersSpansAndShowsEverythingElseAsText) {
    // Only the converter's own opener, color:#RRGGBB followed by a space, starts a colour; other
    // tags and entities stay literal in black, a run of CR and LF becomes one space in a break's
    // colour, white space at both ends goes, and a character outside the BMP gives two units of
    // one colour.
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
    // Each row is read into a fresh document, and its label goes with each failure so the failing
    // row can be found.
    for (const Case& c : cases) {
        const Shown shown = Read(c.html);
        EXPECT_EQ(shown.text, c.text) << c.what;
        EXPECT_EQ(shown.colours, c.colours) << c.what;
    }
}

TEST(StyledTextTest, TheEnginesPreviewOfTypedTextShowsEveryCharacterInItsTagsColour) {
    // TypedToText turns the \n into CR LF, which the preview shows as one space, hence the space
    // before z below; the typed [b] tags are shown as text, not as markup.
    const Text typed = TypedToText(u"彩色 [b]粗[/b]\nz😀");
    RandomGenerator generator;
    const Text code = GenerateColourCode(typed, generator);
    const Shown shown = Read(ConvertCodeToHtml(code));
    EXPECT_EQ(shown.text, u"彩色 [b]粗[/b] z😀");
    EXPECT_EQ(shown.colours.front(), kBlue) << "the first tag's colour, #2923BE";
}

TEST(StyledTextTest, DecodesOnlyAsFarAsAsked) {
    std::string html;
    // 100,000 one-letter spans, so decoding the whole text where only ten units were asked for
    // would be plain in the counts below.
    for (int i = 0; i < 100000; ++i) html += "<span style=\"color:#2923BE \">a</span>";
    StyledText document;
    WriteWhole(document, html);
    // Decode stops at the number asked: 10 units, and the rest stays undecoded until everything is
    // asked for.
    EXPECT_EQ(document.Decode(10), 10u);
    EXPECT_FALSE(document.FullyDecoded());
    EXPECT_EQ(document.Decode(SIZE_MAX), 100000u);
    EXPECT_TRUE(document.FullyDecoded());
}

// Every character (a surrogate pair too) one cluster 10 pixels wide, a
// space 4 and white space; a line may break after a space, and, when
// `ideographs` is set, after every character from U+3400 (as Unicode line
// breaking allows between ideographs). Counts the units it shapes.
class FixedClusters final : public LineLayout::Clusters {
public:
    // Appends one cluster per character: its length in units, its width, whether a line may break
    // after it and whether it is white space; `measured` grows by the units of each call, so a
    // test can tell whether shaping ran at all.
    void Measure(std::u16string_view text, std::vector<Cluster>& clusters) override {
        measured += static_cast<int>(text.size());
        for (std::size_t i = 0; i < text.size();) {
            // CharacterLength keeps a surrogate pair together as one cluster of two units, so no
            // break falls inside it.
            const std::size_t length = CharacterLength(text, i);
            const bool space = text[i] == u' ';
            clusters.push_back({static_cast<std::uint32_t>(length), space ? 4.f : 10.f,
                                space || (ideographs && text[i] >= 0x3400), space});
            i += length;
        }
    }
    bool ideographs = false;
    int measured = 0;
};

// Lays out the whole of `html` at `width` pixels and cuts the units between consecutive LineStart
// values; LineStart(LineCount()) is the end of the text.
std::vector<std::u16string> Lines(const std::string& html, int width, bool ideographs = false) {
    StyledText document;
    WriteWhole(document, html);
    FixedClusters clusters;
    clusters.ideographs = ideographs;
    LineLayout layout;
    layout.Reset(static_cast<float>(width));
    layout.LayOut(document, clusters, SIZE_MAX);
    EXPECT_TRUE(layout.Complete());
    // EstimatedLines extrapolates while the layout is partial; once it is complete the estimate
    // must equal the real count.
    EXPECT_EQ(layout.EstimatedLines(document), layout.LineCount()) << "exact once complete";
    std::vector<std::u16string> lines;
    for (std::size_t i = 0; i < layout.LineCount(); ++i)
        lines.emplace_back(document.Units().substr(layout.LineStart(i), layout.LineStart(i + 1) - layout.LineStart(i)));
    return lines;
}

TEST(LineLayoutTest, BreaksAtTheLastSpaceThatFitsOrElseAnywhere) {
    using L = std::vector<std::u16string>;
    EXPECT_EQ(Lines("abc", 30), L({u"abc"}));
    // Three 10-pixel letters fill 30 pixels exactly, so the fourth starts the next line.
    EXPECT_EQ(Lines("abcd", 30), L({u"abc", u"d"}));
    // "ab " is 24 pixels; "cd" would bring the line to 44, past 30, so the break comes after the
    // space.
    EXPECT_EQ(Lines("ab cd", 30), L({u"ab ", u"cd"})) << "the space stays at the end of its line";
    // The three spaces collapse to one before layout: 10 + 10 + 4 + 10 + 10 = 44 pixels, within
    // 50.
    EXPECT_EQ(Lines("ab   cd", 50), L({u"ab cd"})) << "white space collapses first";
    EXPECT_EQ(Lines("\xD6\xD0\xCE\xC4\xD7\xD6\xB7\xFB", 20), L({u"中文", u"字符"}));  // GB18030
    // Each pair is one 10-pixel cluster, so a 10-pixel line holds one whole pair, never half of
    // one.
    EXPECT_EQ(Lines("\x94\x39\xFC\x36\x94\x39\xFC\x36", 10), L({u"😀", u"😀"})) << "a surrogate pair stays whole";
    // A 10-pixel letter never fits 5 pixels, yet each line takes one so the layout still advances.
    EXPECT_EQ(Lines("abc", 5), L({u"a", u"b", u"c"})) << "at least one character a line";
    EXPECT_EQ(Lines("", 30), L{});
}

TEST(LineLayoutTest, BreaksAtOpportunitiesAndAWordWiderThanTheLineAnywhere) {
    using L = std::vector<std::u16string>;
    // At 50 pixels "ab " takes 24 and each ideograph 10: with opportunities after ideographs the
    // line takes two (44) and breaks before the third, which would make 54; without them the
    // 40-pixel run cannot join 24 pixels and moves to the next line whole.
    const struct {
        const char* what;
        std::string html;  // GB18030
        int width;
        bool ideographs;
        L lines;
    } cases[] = {
        {"a CJK run breaks between ideographs, not whole onto the next line", "ab \xD6\xD0\xCE\xC4\xD7\xD6\xB7\xFB",
         50, true, {u"ab 中文", u"字符"}},
        {"without opportunities inside, the same run moves to the next line", "ab \xD6\xD0\xCE\xC4\xD7\xD6\xB7\xFB",
         50, false, {u"ab ", u"中文字符"}},
        {"a word wider than the line breaks where it stops fitting", "a bcdefgh i", 30, false,
         {u"a ", u"bcd", u"efg", u"h i"}},
        {"spaces hang past the edge instead of breaking", "abc  d", 30, false, {u"abc ", u"d"}},
    };
    // At 30 pixels the 70-pixel word starts its own line and is cut every three letters, leaving
    // "h i" at 24 pixels; in "abc  d" the spaces collapse to one, which hangs past the 30 pixels
    // of abc instead of moving d's break.
    for (const auto& c : cases) EXPECT_EQ(Lines(c.html, c.width, c.ideographs), c.lines) << c.what;
}

TEST(LineLayoutTest, ShapingAPieceAtATimeBreaksAsTheWholeText) {
    // Words of 1 to 7 letters: a long text is shaped in many pieces, and
    // lines that cross a piece's end must break where they would in one.
    std::string html;
    // Word i is i % 7 + 1 copies of the letter 'a' + i % 26, then a space, so words are 14 to 74
    // pixels wide with their space.
    for (int i = 0; i < 3000; ++i) html += std::string(static_cast<std::size_t>(i % 7 + 1), 'a' + i % 26) + " ";
    StyledText document;
    WriteWhole(document, html);
    FixedClusters clusters;
    LineLayout layout;
    layout.Reset(95);
    layout.LayOut(document, clusters, SIZE_MAX);
    // The same breaks by hand: greedy, a line ends after the last word that fits.
    std::vector<std::size_t> expected{0};
    const std::u16string_view units = document.Units();
    std::size_t lineStart = 0, pos = 0;
    int x = 0;  // the line's width up to `pos`, its spaces included
    while (pos < units.size()) {
        std::size_t word = units.find(u' ', pos);
        // The HTML's final space is trimmed from the units, so the last word has no space after it
        // and ends at the end of the text.
        word = word == std::u16string_view::npos ? units.size() : word;
        const int width = static_cast<int>(word - pos) * 10;
        // A word starts a new line when it would pass 95 pixels, its own trailing space not
        // counted; a line's first word always stays, though none here is wider than 70 pixels.
        if (pos > lineStart && x + width > 95) {
            expected.push_back(pos);
            lineStart = pos;
            x = 0;
        }
        // The word's space counts 4 pixels towards where the next word starts.
        x += width + 4;
        pos = word + 1;
    }
    // The last entry is the end of the text, as LineStart(LineCount()) is.
    expected.push_back(units.size());
    ASSERT_TRUE(layout.Complete());
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i <= layout.LineCount(); ++i) starts.push_back(layout.LineStart(i));
    EXPECT_EQ(starts, expected);
}

TEST(LineLayoutTest, LaysOutOnlyTheLinesAsked) {
    const std::string html(100000, 'w');
    StyledText document;
    WriteWhole(document, html);
    FixedClusters widths;
    LineLayout layout;
    layout.Reset(280);
    EXPECT_EQ(layout.LayOut(document, widths, 9), 10u);
    EXPECT_FALSE(layout.Complete());
    EXPECT_LT(widths.measured, 400) << "ten lines of 28 characters measured, not the whole text";
    EXPECT_EQ(layout.LineStart(9), 9u * 28);
    const std::size_t estimate = layout.EstimatedLines(document);
    EXPECT_GT(estimate, 3000u) << "about 100,000 / 28 lines, extrapolated without laying them out";
    EXPECT_LT(estimate, 4000u);
}

TEST(LineLayoutTest, ANewDocumentTakesOverTheLinesItDidNotChange) {
    // Words of 1 to 7 letters, as in the test above.
    std::string words;
    for (int i = 0; i < 300; ++i) words += std::string(static_cast<std::size_t>(i % 7 + 1), 'a' + i % 26) + " ";
    const struct {
        const char* what;
        std::string next;
        // Appending a key or recolouring leaves the first seven lines' units as they were, so they
        // are taken over; a key at the start or a space taken out changes a line within them, so
        // it is shaped again.
        bool shapedAgain;  // the lines asked for shaped again (else none)
    } cases[] = {
        {"a key typed at the end", words + "x", false},
        {"the same text in other colours", "<span style=\"color:#2923BE \">" + words + "</span>", false},
        {"a key typed at the start", "x" + words, true},
        {"a space taken out of the third line", words.substr(0, 40) + words.substr(41), true},
    };
    for (const auto& c : cases) {
        StyledText document;
        WriteWhole(document, words);
        FixedClusters clusters;
        LineLayout layout;
        layout.Reset(95);
        layout.LayOut(document, clusters, 6);
        layout.Restart(document);
        WriteWhole(document, c.next);
        // Reset so only the shaping done for the new text is counted.
        clusters.measured = 0;
        layout.LayOut(document, clusters, 6);
        EXPECT_EQ(clusters.measured > 0, c.shapedAgain) << c.what;
        // The lines are those of the new text laid out afresh.
        StyledText fresh;
        WriteWhole(fresh, c.next);
        LineLayout freshLayout;
        freshLayout.Reset(95);
        freshLayout.LayOut(fresh, clusters, 6);
        // Seven lines are laid out, so LineStart(7) is the end of the last of them and is compared
        // too.
        for (std::size_t i = 0; i <= 7; ++i) EXPECT_EQ(layout.LineStart(i), freshLayout.LineStart(i)) << c.what << i;
    }
}

TEST(GlyphColoursTest, EveryGlyphTakesItsClustersFirstCharacterColour) {
    using R = std::vector<GlyphColourRun>;
    // The cluster map gives, for each unit, its cluster's first glyph; GlyphColours groups
    // consecutive glyphs of one colour, each glyph in the colour of the first unit of its cluster.
    auto runs = [](std::vector<std::uint16_t> clusterMap, std::vector<std::uint32_t> colours, std::size_t glyphs) {
        return GlyphColours(clusterMap.data(), colours, glyphs);
    };
    auto same = [](const R& a, const R& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](auto& x, auto& y) {
                   return x.firstGlyph == y.firstGlyph && x.glyphCount == y.glyphCount && x.colour == y.colour;
               });
    };
    EXPECT_TRUE(same(runs({0, 1, 2}, {kBlue, kGreen, kBlue}, 3), R({{0, 1, kBlue}, {1, 1, kGreen}, {2, 1, kBlue}})))
        << "one glyph per character";
    EXPECT_TRUE(same(runs({0, 1, 2}, {kBlue, kBlue, kGreen}, 3), R({{0, 2, kBlue}, {2, 1, kGreen}})))
        << "neighbours of one colour are drawn together";
    EXPECT_TRUE(same(runs({0, 0, 1}, {kBlue, kGreen, kGreen}, 2), R({{0, 1, kBlue}, {1, 1, kGreen}})))
        << "a ligature or joined emoji (two units, one glyph) in its first character's colour";
    // Unit 0 maps to glyph 0 and unit 1 to glyph 2, so glyphs 0 and 1 form unit 0's cluster in
    // green and glyph 2 is blue.
    EXPECT_TRUE(same(runs({0, 2}, {kGreen, kBlue}, 3), R({{0, 2, kGreen}, {2, 1, kBlue}})))
        << "a character drawn as two glyphs (a base and its mark) in its colour";
    EXPECT_TRUE(same(runs({0, 0}, {kBlue, kGreen}, 1), R({{0, 1, kBlue}}))) << "a surrogate pair";
}

TEST(RunOrderTest, RunsStandWhereTheBidirectionalAlgorithmPutsThem) {
    struct Case {
        const char* what;
        std::vector<LevelledRun> runs;  // in the text's order
        std::vector<float> left;
    };
    // Each run is a bidi level and a width, given in text order; for the digits row the runs
    // stand, left to right, in the order 12, 6, 8, 10 pixels wide, giving left edges of 26, 12, 18
    // and 0 in text order.
    const Case cases[] = {
        {"left to right: side by side", {{0, 10}, {0, 20}, {0, 5}}, {0, 10, 30}},
        // An Arabic word, a space and another word split by the fonts that
        // draw them: the first word stands at the right.
        {"one right-to-left sequence of three runs", {{1, 30}, {1, 4}, {1, 40}}, {44, 40, 0}},
        {"right to left between left to right", {{0, 10}, {1, 30}, {1, 4}, {1, 40}, {0, 5}}, {0, 54, 50, 10, 84}},
        // Numbers inside Arabic are at level 2: left to right within it.
        {"digits inside right-to-left text", {{1, 10}, {2, 6}, {2, 8}, {1, 12}}, {26, 12, 18, 0}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(RunLeftEdges(c.runs), c.left) << c.what;
}

TEST(ScrollTest, TheBarShowsOnlyWhenTheLinesAreTallerThanTheView) {
    // The preview at 96 DPI: 152 pixels, margins of 8, lines of 24.
    EXPECT_EQ(WholeLines(152, 24, 8), 5u);
    EXPECT_FALSE(TallerThanView(5, 152, 24, 8));
    EXPECT_TRUE(TallerThanView(6, 152, 24, 8));
    EXPECT_FALSE(TallerThanView(0, 152, 24, 8));
    // 10 pixels leave no room between the margins, yet the count never falls below one.
    EXPECT_EQ(WholeLines(10, 24, 8), 1u) << "at least one";
    for (std::size_t lines = 0; lines < 20; ++lines)
        EXPECT_EQ(TallerThanView(lines, 152, 24, 8), lines > WholeLines(152, 24, 8)) << lines;
}

TEST(WideTextTest, TypedLineBreaksBecomeCrLfAndTheCodeBoxKeepsItsBytes) {
    // LF, CR, CR LF, U+2028 and U+2029 each become one CR LF.
    EXPECT_EQ(TypedToText(u"a\nb\rc\r\nd\u2028e\u2029f"), "a\r\nb\r\nc\r\nd\r\ne\r\nf");
    // A NUL unit is dropped.
    EXPECT_EQ(TypedToText(std::u16string(u"a\0b", 3)), "ab");
    EXPECT_EQ(TypedToText(u"中😀"), "\xD6\xD0\x94\x39\xFC\x36");
    EXPECT_EQ(Utf16ToText(u"]\r[/color]"), "]\r[/color]") << "a unit's lone CR stays";
    EXPECT_EQ(TextToUtf16("\xD6\xD0\x94\x39\xFC\x36"), u"中😀");
}

}  // namespace
}  // namespace bbcolour::desktop::win32
