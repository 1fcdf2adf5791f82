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
// The first piece of text shaped at a time for line breaking: a few lines
// of the view, so that a key costs little more than the lines that show.
constexpr std::size_t kFirstPiece = 128;
// Units after the cluster that did not fit on which a line's break may
// still depend: the context of the break opportunities before it.
constexpr std::size_t kBreakContext = 16;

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

std::size_t StyledText::EstimatedUnits() const {
    if (read_ >= html_.size() || read_ == 0) return units_.size();
    return std::max(units_.size() + 1, static_cast<std::size_t>(static_cast<double>(units_.size()) *
                                                                static_cast<double>(html_.size()) / read_));
}

void LineLayout::Reset(float width) {
    width_ = width;
    starts_.assign(1, 0);
    depends_.clear();
    complete_ = false;
    previousStarts_.clear();
    previousDepends_.clear();
    previousUnits_.clear();
}

void LineLayout::Restart(const StyledText& text) {
    std::size_t depends = 0;
    for (const std::size_t d : depends_)
        if (d != SIZE_MAX) depends = d;
    previousUnits_.assign(text.Units().substr(0, depends));
    previousStarts_ = std::move(starts_);
    previousDepends_ = std::move(depends_);
    starts_.assign(1, 0);
    depends_.clear();
    complete_ = false;
}

void LineLayout::Reuse(StyledText& text, std::size_t line) {
    while (LineCount() <= line) {
        const std::size_t i = LineCount();
        if (i >= previousDepends_.size() || previousStarts_[i] != starts_.back()) break;
        const std::size_t start = previousStarts_[i], needed = previousDepends_[i];
        if (needed > previousUnits_.size() || text.Decode(needed) < needed ||
            text.Units().substr(start, needed - start) != std::u16string_view(previousUnits_).substr(start, needed - start))
            break;
        starts_.push_back(previousStarts_[i + 1]);
        depends_.push_back(needed);
    }
    if (LineCount() <= line) {
        // The first change: nothing after it can be taken over.
        previousStarts_.clear();
        previousDepends_.clear();
        previousUnits_.clear();
    }
}

std::size_t LineLayout::LayOut(StyledText& text, Clusters& clusters, std::size_t line) {
    // The text is shaped a piece at a time from the start of the first
    // unfinished line; a piece that holds no whole line is doubled.
    if (!previousStarts_.empty()) Reuse(text, line);
    std::size_t piece = kFirstPiece;
    while (!complete_ && LineCount() <= line) {
        const std::size_t start = starts_.back();
        const std::size_t available = text.Decode(start + piece + 1);
        if (start >= available) {
            complete_ = true;
            break;
        }
        std::size_t end = std::min(available, start + piece);
        const std::u16string_view units = text.Units();
        // A surrogate pair is never cut in two.
        if (end < available && units[end] >= 0xDC00 && units[end] <= 0xDFFF) ++end;
        const bool last = end >= available && text.FullyDecoded();
        clusters_.clear();
        clusters.Measure(units.substr(start, end - start), clusters_);
        // Without the text after it, the piece's last cluster may be
        // measured or broken otherwise: only the text's own end is final.
        const std::size_t usable = last ? clusters_.size() : clusters_.size() - std::min<std::size_t>(1, clusters_.size());
        const std::size_t before = LineCount();
        std::size_t pos = start, lineStart = start, breakAt = 0;
        float x = 0;
        for (std::size_t i = 0; i < usable && LineCount() <= line; ++i) {
            const Cluster& c = clusters_[i];
            if (c.whitespace && c.canBreakAfter) {
                x += c.width;  // white space hangs past the edge, as in a browser
                pos += c.length;
                breakAt = pos;
                continue;
            }
            // A word wider than the line, moved to a line of its own, breaks
            // again before the cluster that does not fit.
            while (x + c.width > width_ && pos > lineStart) {
                lineStart = breakAt > lineStart ? breakAt : pos;
                starts_.push_back(lineStart);
                depends_.push_back(pos + c.length + kBreakContext);
                // The clusters after the break begin the next line.
                x = 0;
                for (std::size_t back = i, at = pos; at > lineStart;) {
                    --back;
                    at -= clusters_[back].length;
                    x += clusters_[back].width;
                }
                breakAt = 0;
            }
            x += c.width;
            pos += c.length;
            if (c.canBreakAfter) breakAt = pos;
        }
        if (LineCount() > line) break;  // the rest is shaped again when asked for
        if (last) {
            if (pos > lineStart) {
                starts_.push_back(pos);
                depends_.push_back(SIZE_MAX);
            }
            complete_ = true;
        } else if (LineCount() == before) {
            if (end >= available) break;  // the rest is still to be written
            piece *= 2;
        }
    }
    return LineCount();
}

std::size_t LineLayout::EstimatedLines(const StyledText& text) const {
    const std::size_t found = LineCount();
    if (complete_ || found == 0) return found;
    const std::size_t covered = starts_.back();
    const std::size_t total = text.EstimatedUnits();
    if (covered == 0 || total <= covered) return found + 1;
    return std::max(found + 1, static_cast<std::size_t>(static_cast<double>(found) * total / covered + 0.5));
}

std::vector<GlyphColourRun> GlyphColours(const std::uint16_t* clusterMap, const std::vector<std::uint32_t>& colours,
                                         std::size_t glyphCount) {
    std::vector<GlyphColourRun> runs;
    const std::size_t units = colours.size();
    for (std::size_t unit = 0; unit < units;) {
        // The cluster: the units that share its first glyph.
        const std::size_t first = clusterMap[unit];
        std::size_t next = unit + 1;
        while (next < units && clusterMap[next] == first) ++next;
        const std::size_t end = next < units ? clusterMap[next] : glyphCount;
        if (end > first) {
            const std::uint32_t colour = colours[unit];
            if (!runs.empty() && runs.back().colour == colour && runs.back().firstGlyph + runs.back().glyphCount == first)
                runs.back().glyphCount += end - first;
            else
                runs.push_back({first, end - first, colour});
        }
        unit = next;
    }
    return runs;
}

std::vector<float> RunLeftEdges(const std::vector<LevelledRun>& runs) {
    std::vector<std::size_t> order(runs.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    unsigned highest = 0, lowestOdd = ~0u;
    for (const LevelledRun& run : runs) {
        highest = std::max(highest, run.level);
        if (run.level % 2) lowestOdd = std::min(lowestOdd, run.level);
    }
    for (unsigned level = highest; level >= lowestOdd && level > 0; --level) {
        for (std::size_t i = 0; i < order.size();) {
            if (runs[order[i]].level < level) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < order.size() && runs[order[end]].level >= level) ++end;
            std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i), order.begin() + static_cast<std::ptrdiff_t>(end));
            i = end;
        }
    }
    std::vector<float> left(runs.size());
    float x = 0;
    for (const std::size_t run : order) {
        left[run] = x;
        x += runs[run].width;
    }
    return left;
}

std::size_t WholeLines(int viewHeight, int lineHeight, int margin) {
    return static_cast<std::size_t>(std::max(1, (viewHeight - 2 * margin) / std::max(1, lineHeight)));
}

bool TallerThanView(std::size_t lines, int viewHeight, int lineHeight, int margin) {
    return 2 * static_cast<long long>(margin) + static_cast<long long>(lines) * lineHeight > viewHeight;
}

}  // namespace bbcolour::desktop::win32
