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

// Where the lines of a StyledText break at a given width: a line breaks at
// the last space that fits (the space stays at the end of the line), or,
// with none, before the first character that does not fit, so nothing is
// ever cut off; each line holds at least one character. Lines are found
// only as far as asked.
class LineLayout {
public:
    // The width of the character (one or two UTF-16 units) in pixels.
    class Measure {
    public:
        virtual int Width(std::u16string_view character) = 0;

    protected:
        ~Measure() = default;
    };

    // Forgets every line: after the text or the width changed.
    void Reset(int width);
    // Finds lines until line `line` exists or the text ends; the number of
    // lines available.
    std::size_t LayOut(StyledText& text, Measure& measure, std::size_t line);
    // Line `line` spans units [LineStart(line), LineStart(line + 1)).
    std::size_t LineStart(std::size_t line) const { return starts_[line]; }
    std::size_t LineCount() const { return starts_.size() - 1; }
    bool Complete() const { return complete_; }

private:
    int width_ = 0;
    std::vector<std::size_t> starts_{0};  // one more than the lines found
    bool complete_ = false;
};

// The length in UTF-16 units of the character at `pos`: 2 for a surrogate pair.
inline std::size_t CharacterLength(std::u16string_view units, std::size_t pos) {
    const char16_t u = units[pos];
    return u >= 0xD800 && u <= 0xDBFF && pos + 1 < units.size() && units[pos + 1] >= 0xDC00 &&
                   units[pos + 1] <= 0xDFFF
               ? 2
               : 1;
}

}  // namespace bbcolour::desktop::win32
