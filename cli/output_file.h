// The file that --output names: written whole or not at all.
#pragma once

#include <cstdio>
#include <string>

namespace bbcolour::cli {

// The output goes to a new file beside the named one, which takes the
// name only when everything is written: an error, an invalid input or a
// killed process leave the named file as it was (or absent), and no
// partial file behind. A name that is not a regular file (a device such
// as /dev/null or NUL, a pipe) is written directly.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { Discard(); }

    // Creates the new file for the UTF-8 path; false with errno set.
    bool Open(const char* path);
    std::FILE* Stream() const { return stream_; }
    // Writes out what is buffered and gives the new file its name; false
    // with errno set, the new file then removed.
    bool Commit();
    // Removes the new file, if there is one.
    void Discard();

private:
    std::FILE* stream_ = nullptr;
    bool direct_ = false;    // writing the named file itself
    std::string target_;     // the name to give the new file (native)
    std::string temporary_;  // the new file's own name, if it has one
};

}  // namespace bbcolour::cli
