#include "encoding.h"

#include <algorithm>

#include "bbcolour/charset.h"
#include "i18n.h"

namespace bbcolour::cli {

std::optional<Encoding> ParseEncoding(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "utf-8" || lower == "utf8") return Encoding::Utf8;
    if (lower == "gb18030") return Encoding::Gb18030;
    if (lower == "gbk" || lower == "cp936") return Encoding::Gbk;
    return std::nullopt;
}

const char* EncodingName(Encoding encoding) {
    switch (encoding) {
        case Encoding::Utf8: return "UTF-8";
        case Encoding::Gb18030: return "GB18030";
        case Encoding::Gbk: return "GBK";
    }
    return "";
}

namespace {

enum class Source { Utf8, Utf16Le, Utf16Be, Gb18030, Gbk };

struct Mark {
    std::string_view bytes;
    Source source;
};
constexpr Mark kMarks[] = {
    {"\xEF\xBB\xBF", Source::Utf8},
    {"\xFF\xFE", Source::Utf16Le},
    {"\xFE\xFF", Source::Utf16Be},
    {"\x84\x31\x95\x33", Source::Gb18030},
};

// The end of the longest valid prefix of `body` and the problem there, if any.
struct Decoded {
    std::size_t end;
    const char* what = nullptr;
};

// UTF-16 to UTF-8, up to the first unpaired surrogate, NUL or odd last byte.
Decoded DecodeUtf16(std::string_view body, bool bigEndian, std::string& utf8) {
    const auto unit = [&](std::size_t at) -> char32_t {
        const auto b0 = static_cast<unsigned char>(body[at]), b1 = static_cast<unsigned char>(body[at + 1]);
        return bigEndian ? b0 << 8 | b1 : b1 << 8 | b0;
    };
    utf8.reserve(body.size() + body.size() / 2);
    std::size_t at = 0;
    for (; at + 1 < body.size(); at += 2) {
        char32_t c = unit(at);
        if (c == 0) return {at, N_("holds a NUL character")};
        if (c >= 0xDC00 && c <= 0xDFFF) return {at, N_("is not valid UTF-16")};
        if (c >= 0xD800 && c <= 0xDBFF) {
            const char32_t low = at + 3 < body.size() ? unit(at + 2) : 0;
            if (low < 0xDC00 || low > 0xDFFF) return {at, N_("is not valid UTF-16")};
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        }
        bbcolour::charset::AppendUtf8(c, utf8);
        if (c >= 0x10000) at += 2;
    }
    if (at < body.size()) return {at, N_("is not valid UTF-16")};
    return {at};
}

// GB18030 or GBK: valid up to the first bad sequence or NUL, whichever
// comes first.
Decoded DecodeBytes(std::string_view body, Source source) {
    const std::size_t nul = std::min(body.find('\0'), body.size());
    const std::string_view checked = body.substr(0, nul);
    const std::optional<std::size_t> bad = charset::FirstInvalidByte(
        checked, source == Source::Gb18030 ? charset::LegacyCharset::Gb18030 : charset::LegacyCharset::Gbk);
    if (bad) return {*bad, source == Source::Gb18030 ? N_("is not valid GB18030") : N_("is not valid GBK")};
    if (nul < body.size()) return {nul, N_("holds a NUL byte")};
    return {nul};
}

// The number of characters of valid GB18030 before byte `offset`.
std::size_t CharactersBefore(std::string_view gb18030, std::size_t offset) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < offset; ++count) {
        if (static_cast<unsigned char>(gb18030[i]) < 0x80) ++i;
        else i += gb18030[i + 1] >= '0' && gb18030[i + 1] <= '9' ? 4 : 2;
    }
    return count;
}

// The byte offset of character number `n` of valid UTF-8 or UTF-16 `body`.
std::size_t OffsetOfCharacter(std::string_view body, Source source, std::size_t n) {
    std::size_t at = 0;
    for (; n > 0; --n) {
        if (source == Source::Utf8) {
            do ++at; while (at < body.size() && (static_cast<unsigned char>(body[at]) & 0xC0) == 0x80);
        } else {
            const auto high = static_cast<unsigned char>(body[source == Source::Utf16Be ? at : at + 1]);
            at += high >= 0xD8 && high <= 0xDB ? 4 : 2;
        }
    }
    return at;
}

}  // namespace

Prepared PrepareInput(std::string input, Encoding encoding) {
    Source source = encoding == Encoding::Utf8 ? Source::Utf8 : encoding == Encoding::Gb18030 ? Source::Gb18030
                                                                                              : Source::Gbk;
    std::size_t markLength = 0;
    for (const Mark& mark : kMarks) {
        if (std::string_view(input).starts_with(mark.bytes)) {
            source = mark.source;
            markLength = mark.bytes.size();
            break;
        }
    }
    const std::string_view body = std::string_view(input).substr(markLength);

    Prepared prepared;
    Decoded decoded;
    const bool gbkCheck = encoding == Encoding::Gbk && source != Source::Gbk;
    if (source == Source::Utf16Le || source == Source::Utf16Be) {
        std::string utf8;
        decoded = DecodeUtf16(body, source == Source::Utf16Be, utf8);
        charset::AppendUtf8AsGb18030(utf8, prepared.text);
    } else if (source == Source::Utf8) {
        // One pass checks and converts; only on a problem, and only when the
        // characters before it still matter, is that prefix converted again.
        const std::size_t nul = std::min(body.find('\0'), body.size());
        if (const auto bad = charset::AppendUtf8AsGb18030(body.substr(0, nul), prepared.text)) {
            decoded = {*bad, N_("is not valid UTF-8")};
        } else {
            decoded = {nul, nul < body.size() ? N_("holds a NUL byte") : nullptr};
        }
        if (decoded.what && gbkCheck) {
            prepared.text.clear();
            charset::AppendUtf8AsGb18030(body.substr(0, decoded.end), prepared.text);
        }
    } else {
        decoded = DecodeBytes(body, source);
        if (decoded.what) {
            prepared.text = body.substr(0, decoded.end);
        } else {
            // The text as given, without a copy (`body` is not used after this:
            // the GBK check below reads a GB18030 input's offsets from the text).
            input.erase(0, markLength);
            prepared.text = std::move(input);
        }
    }
    std::optional<InputProblem> problem;
    if (decoded.what) problem = InputProblem{markLength + decoded.end, decoded.what};

    // GBK output from an input that is not GBK: the first character that GBK
    // lacks comes before any problem of the decoding.
    if (gbkCheck) {
        if (const auto lacking = charset::FirstInvalidByte(prepared.text, charset::LegacyCharset::Gbk)) {
            const std::size_t offset =
                source == Source::Gb18030
                    ? *lacking
                    : OffsetOfCharacter(body, source, CharactersBefore(prepared.text, *lacking));
            problem = InputProblem{markLength + offset, N_("holds a character that GBK lacks")};
        }
    }
    if (problem) {
        prepared.problem = std::move(problem);
        prepared.text.clear();
    }
    return prepared;
}

}  // namespace bbcolour::cli
