// The Win32 preview's document and its lines, without any Win32: Wine has
// no HTML engine, so the view reads the one kind of HTML the program writes
// (ConvertCodeToHtml's spans) and lays out only the lines that show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bbcolour::desktop::win32 {

// Colours as 0x00BBGGRR, as GDI takes them.
inline constexpr std::uint32_t kTextBlack = 0x000000;

// A document written with open, write and close, and read as coloured
// characters. Markup is only `<span style="color:#RRGGBB ">` and
// `</span>`, as ConvertCodeToHtml writes them; everything else is text,
// shown as it is and never interpreted. White space (line breaks included)
// collapses to one space, as in HTML. The text is decoded lazily, only as
// far as a reader asks.
class StyledText {
public:
    // Starts an empty document.
    void Open();
    // Appends GB18030 bytes of HTML to the document.
    void Write(std::string html);
    // Ends the document; nothing else can arrive.
    void Close() { closed_ = true; }

    // Decodes until at least `count` UTF-16 units are available or the
    // document is read to its end; returns how many are available.
    std::size_t Decode(std::size_t count);
    bool FullyDecoded() const { return closed_ && read_ >= html_.size(); }

    // The decoded characters, and the colour of each UTF-16 unit.
    std::u16string_view Units() const { return units_; }
    std::uint32_t ColourAt(std::size_t unit) const { return colours_[unit]; }
    // The units of the whole document, estimated from the share of its
    // bytes decoded so far without decoding the rest; exact once decoded.
    std::size_t EstimatedUnits() const;

private:
    void DecodeNext();
    void Emit(std::u16string_view text, std::uint32_t colour);

    std::string html_;
    std::size_t read_ = 0;
    bool closed_ = true;
    std::vector<std::uint32_t> open_;  // the colours of the spans open
    std::u16string units_;
    std::vector<std::uint32_t> colours_;
    bool spacePending_ = false;  // white space read; one space unless at the start
    std::uint32_t pendingColour_ = kTextBlack;  // the colour of its first character
};

// One cluster of shaped text, as the text system reports it: the UTF-16
// units that are drawn together (a base letter and its marks, a joined
// emoji), its advance, whether a line may break after it (Unicode line
// breaking), and whether it is white space, which may hang past the edge.
struct Cluster {
    std::uint32_t length;
    float width;
    bool canBreakAfter;
    bool whitespace;
};

// Where the lines of a StyledText break at a given width, from its
// clusters: a line ends at the last break opportunity that fits (white space
// stays at the end of the line and may hang past the edge), or, with none,
// before the first cluster that does not fit, so that a word wider than the
// line breaks anywhere; each line holds at least one cluster. The text is
// measured a piece at a time and lines are found only as far as asked.
class LineLayout {
public:
    // Shapes `text` into its clusters (their lengths add up to its length).
    class Clusters {
    public:
        virtual void Measure(std::u16string_view text, std::vector<Cluster>& clusters) = 0;

    protected:
        ~Clusters() = default;
    };

    // Forgets every line: after the width changed.
    void Reset(float width);
    // Before `text` is replaced by a new document: the lines found so far
    // are kept as candidates, and each line of the new document whose text
    // (and what follows it, on which its break depends) is unchanged is
    // taken over without shaping it again. Typing changes the end of the
    // text; the lines that show are then found at no cost.
    void Restart(const StyledText& text);
    // Finds lines until line `line` exists or the text ends; the number of
    // lines available.
    std::size_t LayOut(StyledText& text, Clusters& clusters, std::size_t line);
    // Line `line` spans units [LineStart(line), LineStart(line + 1)).
    std::size_t LineStart(std::size_t line) const { return starts_[line]; }
    std::size_t LineCount() const { return starts_.size() - 1; }
    bool Complete() const { return complete_; }
    // The number of lines of the whole text: exact once complete, until then
    // extrapolated from the lines found and the share of the text they hold.
    std::size_t EstimatedLines(const StyledText& text) const;

private:
    // Takes over lines of the previous document while they are unchanged.
    void Reuse(StyledText& text, std::size_t line);

    float width_ = 0;
    std::vector<std::size_t> starts_{0};  // one more than the lines found
    // For each line, the end of the units its break depends on: up to the
    // cluster that did not fit and the context of its break opportunity;
    // SIZE_MAX for the text's last line, which ends with the text.
    std::vector<std::size_t> depends_;
    bool complete_ = false;
    std::vector<Cluster> clusters_;
    // The previous document's lines, and its text as far as they depend on it.
    std::vector<std::size_t> previousStarts_, previousDepends_;
    std::u16string previousUnits_;
};

// Consecutive glyphs of one shaped run that have one colour.
struct GlyphColourRun {
    std::size_t firstGlyph, glyphCount;
    std::uint32_t colour;
};
// The colours of a shaped run's glyphs: `clusterMap` gives, for each of the
// run's `colours.size()` units, the first glyph of its cluster (as the text
// system reports it); every glyph of a cluster takes the colour of the
// cluster's first unit, as a browser colours a ligature or a joined emoji
// by its first character. Neighbouring glyphs of one colour form one run.
std::vector<GlyphColourRun> GlyphColours(const std::uint16_t* clusterMap, const std::vector<std::uint32_t>& colours,
                                         std::size_t glyphCount);

// Whole lines of `lineHeight` that fit a view `viewHeight` tall inside its
// margins; at least one.
// A shaped run of a line: its bidi level and its width.
struct LevelledRun {
    unsigned level;
    float width;
};
// Where each of a line's runs, given in the text's order, starts from the
// left of a left-to-right line: the runs in the order the Unicode
// bidirectional algorithm shows them (rule L2: from the highest level down
// to the lowest odd one, every sequence of runs at that level or above is
// reversed), placed side by side.
std::vector<float> RunLeftEdges(const std::vector<LevelledRun>& runs);

std::size_t WholeLines(int viewHeight, int lineHeight, int margin);
// True when `lines` lines and the margins above and below are taller than the view.
bool TallerThanView(std::size_t lines, int viewHeight, int lineHeight, int margin);

// The length in UTF-16 units of the character at `pos`: 2 for a surrogate pair.
inline std::size_t CharacterLength(std::u16string_view units, std::size_t pos) {
    const char16_t u = units[pos];
    return u >= 0xD800 && u <= 0xDBFF && pos + 1 < units.size() && units[pos + 1] >= 0xDC00 &&
                   units[pos + 1] <= 0xDFFF
               ? 2
               : 1;
}

}  // namespace bbcolour::desktop::win32
