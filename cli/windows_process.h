// What bbcolour-cli needs on Windows to behave as on Linux: arguments and
// file names in UTF-8, standard streams that pass bytes unchanged, and a
// console that shows UTF-8 messages.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace bbcolour::cli {

// The UTF-16 command line as UTF-8 (an unpaired surrogate becomes U+FFFD).
std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv);

// Binary standard input and output (no CR LF translation, no end of file
// at Ctrl-Z), and UTF-8 output in a console until the process exits.
void PrepareStandardStreams();

// fopen(path, "rb") for a UTF-8 path; a folder fails with EISDIR, as
// reading one does on Linux.
std::FILE* OpenForReading(const char* utf8Path);

}  // namespace bbcolour::cli
