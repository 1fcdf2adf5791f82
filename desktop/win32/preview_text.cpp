#include "win32/preview_text.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "bbcolour/charset.h"
#include "bbcolour/preview_html.h"

namespace bbcolour::desktop::win32 {

namespace {

// The span opener, its six colour bytes and its closer.
constexpr std::size_t kOpenerBytes = kSpanOpener.size() + 6 + kTagCloser.size();
// Plain text is decoded at most this many bytes at a time, so that reading
// the first lines of a huge document without markup stays quick.
constexpr std::size_t kTextChunk = 4096;

bool StartsWith(std::string_view text, std::size_t pos, std::string_view prefix) {
    return text.size() - pos >= prefix.size() && std::memcmp(text.data() + pos, prefix.data(), prefix.size()) == 0;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// "#RRGGBB" as GDI's 0x00BBGGRR; false unless all six are hex digits.
bool ParseColour(std::string_view digits, std::uint32_t& colour) {
    std::uint32_t rgb = 0;
    for (const char c : digits) {
        const int v = HexValue(c);
        if (v < 0) return false;
        rgb = rgb << 4 | static_cast<std::uint32_t>(v);
    }
    colour = (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
    return true;
}

// Bytes of the GB18030 character at `pos`: one, two, or four when the
// second byte is a digit.
std::size_t CharacterBytes(std::string_view text, std::size_t pos) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) return 1;
    const bool fourByte = pos + 1 < text.size() && text[pos + 1] >= '0' && text[pos + 1] <= '9';
    return std::min<std::size_t>(fourByte ? 4 : 2, text.size() - pos);
}

bool IsHtmlSpace(char16_t u) { return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\f'; }

}  // namespace

void StyledText::Open() {
    html_.clear();
    read_ = 0;
    closed_ = false;
    open_.clear();
    units_.clear();
    colours_.clear();
    spacePending_ = false;
}

void StyledText::Write(std::string html) {
    if (html_.empty())
        html_ = std::move(html);  // the usual case: the whole document at once, not copied
    else
        html_ += html;
}

std::size_t StyledText::Decode(std::size_t count) {
    while (units_.size() < count && read_ < html_.size()) DecodeNext();
    return units_.size();
}

void StyledText::DecodeNext() {
    const std::string_view html = html_;
    const std::uint32_t current = open_.empty() ? kTextBlack : open_.back();
    if (StartsWith(html, read_, kSpanOpener) && html.size() - read_ >= kOpenerBytes &&
        html.substr(read_ + kSpanOpener.size() + 6, kTagCloser.size()) == kTagCloser) {
        // A colour that is not six hex digits is ignored, as a browser
        // ignores an invalid declaration: the span keeps the colour around it.
        std::uint32_t colour = current;
        ParseColour(html.substr(read_ + kSpanOpener.size(), 6), colour);
        open_.push_back(colour);
        read_ += kOpenerBytes;
        return;
    }
    if (StartsWith(html, read_, kSpanEnd)) {
        if (!open_.empty()) open_.pop_back();  // one with nothing open ends nothing, as in HTML
        read_ += kSpanEnd.size();
        return;
    }
    // Text up to the next "<" that may begin markup; a "<" that begins none
    // is text too. No byte of a GB18030 character other than its first can
    // be "<", so the search needs no decoding.
    std::size_t end = html.find('<', read_ + 1);
    if (end == std::string_view::npos) end = html.size();
    if (end - read_ > kTextChunk) {
        end = read_;
        while (end - read_ < kTextChunk) end += CharacterBytes(html, end);
    }
    std::u16string decoded(end - read_ + 1, u'\0');
    decoded.resize(charset::Gb18030ToUtf16(html.substr(read_, end - read_), decoded.data()));
    Emit(decoded, current);
    read_ = end;
}

void StyledText::Emit(std::u16string_view text, std::uint32_t colour) {
    for (const char16_t u : text) {
        if (IsHtmlSpace(u)) {
            if (!spacePending_) pendingColour_ = colour;
            spacePending_ = true;
            continue;
        }
        if (spacePending_ && !units_.empty()) {
            units_ += u' ';
            colours_.push_back(pendingColour_);
        }
        spacePending_ = false;
        units_ += u;
        colours_.push_back(colour);
    }
}

void LineLayout::Reset(int width) {
    width_ = width;
    starts_.assign(1, 0);
    complete_ = false;
}

std::size_t LineLayout::LayOut(StyledText& text, Measure& measure, std::size_t line) {
    while (!complete_ && LineCount() <= line) {
        const std::size_t start = starts_.back();
        std::size_t pos = start, afterSpace = 0;
        int x = 0;
        for (;;) {
            // Two units: a character and, for a surrogate pair, its second half.
            const std::size_t available = text.Decode(pos + 2);
            if (pos >= available) {
                if (pos > start) starts_.push_back(pos);
                complete_ = true;
                break;
            }
            const std::u16string_view units = text.Units();
            const std::size_t length = CharacterLength(units, pos);
            const int width = measure.Width(units.substr(pos, length));
            if (units[pos] == u' ') {
                // A space may hang past the edge, as at the end of a line in a browser.
                x += width;
                pos += length;
                afterSpace = pos;
                continue;
            }
            if (x + width > width_ && pos > start) {
                starts_.push_back(afterSpace > start ? afterSpace : pos);
                break;
            }
            x += width;
            pos += length;
        }
    }
    return LineCount();
}

}  // namespace bbcolour::desktop::win32
