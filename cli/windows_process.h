// What bbcolour-cli needs on Windows to behave as on Linux: arguments and
// file names in UTF-8, standard streams that pass bytes unchanged; and a
// console spoken to in UTF-16, whatever its code page, which stays as it is.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace bbcolour::cli {

// The UTF-16 command line as UTF-8 (an unpaired surrogate becomes U+FFFD).
std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv);

// Binary standard input and output: no CR LF translation, no end of file
// at Ctrl-Z, in files and pipes.
void PrepareStandardStreams();

// Whether a standard stream is a console rather than a file or a pipe.
bool IsConsole(std::FILE* stream);

// How many units of `text` to give the console at once: at most `most`
// (but a whole character), never ending between the halves of a surrogate
// pair.
std::size_t ConsolePiece(std::u16string_view text, std::size_t most);

// Characters to a console stream (WriteConsoleW); false with errno set.
bool WriteToConsole(std::FILE* stream, std::u16string_view text);

// UTF-8 text to a standard stream: to a console as characters, elsewhere as
// the bytes themselves.
void Print(std::FILE* stream, std::string_view utf8);

// What is typed into the console on standard input, up to a Ctrl+Z, as
// UTF-16LE bytes after their byte-order mark (FF FE): typed characters
// arrive whole, whatever the console's code page. False with errno set, and
// EINTR after Ctrl+C.
bool ReadConsoleText(std::string& utf16le);

// Whether standard input is a console that no other process shares: one
// made for this program, as when it is started from Explorer. Such a
// console closes as the program ends.
bool ConsoleOfItsOwn();

// Waits for a key press in the console (modifier keys alone do not count).
void WaitForKey();

// fopen(path, "rb") for a UTF-8 path; a folder fails with EISDIR, as
// reading one does on Linux.
std::FILE* OpenForReading(const char* utf8Path);

}  // namespace bbcolour::cli
