// Character sets at the command line's edge: the engine works on GB18030
// bytes, users' files are mostly UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace bbcolour::cli {

enum class Encoding { Utf8, Gb18030, Gbk };

// "utf-8", "gb18030", "gbk" (any case, "utf8" too), or nothing.
std::optional<Encoding> ParseEncoding(std::string_view name);
const char* EncodingName(Encoding encoding);

// Where and why an input cannot be coloured.
struct InputProblem {
    std::size_t offset;   // byte offset in the input
    std::string what;     // e.g. "is not valid UTF-8"
};

// The input as GB18030 bytes for the engine, or the first problem.
//
// A byte-order mark at the start says how the input is encoded, whatever
// `encoding` says, and is dropped: EF BB BF is UTF-8, FF FE and FE FF are
// UTF-16 (little and big endian), 84 31 95 33 is GB18030. None of these
// starts valid text in another of the three encodings but EF BB BF, which
// in GB18030 or GBK would be a rare ideograph followed by half of another:
// a UTF-8 file far more likely. Without a mark the input is in `encoding`.
// The output is always in `encoding`: with GBK, a character that GBK lacks
// (possible only from a marked input) is a problem too.
//
// Problems: a byte sequence that is not valid in the input's encoding (for
// UTF-16: an unpaired surrogate or an odd byte at the end), a NUL byte
// (NUL character in UTF-16), a character the output cannot hold. Offsets
// count from the input's first byte, the mark included.
struct Prepared {
    std::string text;
    std::optional<InputProblem> problem;
};
Prepared PrepareInput(std::string input, Encoding encoding);

}  // namespace bbcolour::cli
