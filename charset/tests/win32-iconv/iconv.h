// <iconv.h> for test programs built with MinGW, which has none: UTF-8 to
// GB18030 and back only, a whole text in one call, through bbcolour's
// converter. Tests that ask iconv for GB18030 get the converter's answer,
// which charset_tables_tests holds against ICU on Linux.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>

#include "bbcolour/charset.h"

enum class IconvDirection { Utf8ToGb18030, Gb18030ToUtf8 };
using iconv_t = IconvDirection*;

inline iconv_t iconv_open(const char* to, const char* from) {
    if (std::strcmp(to, "GB18030") == 0 && std::strcmp(from, "UTF-8") == 0)
        return new IconvDirection(IconvDirection::Utf8ToGb18030);
    if (std::strcmp(to, "UTF-8") == 0 && std::strcmp(from, "GB18030") == 0)
        return new IconvDirection(IconvDirection::Gb18030ToUtf8);
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
}

inline int iconv_close(iconv_t cd) {
    delete cd;
    return 0;
}

// Converts all of the input or nothing: EILSEQ for bytes that do not
// convert, E2BIG when the output does not fit.
inline std::size_t iconv(iconv_t cd, char** in, std::size_t* inLeft, char** out, std::size_t* outLeft) {
    const std::string_view input(*in, *inLeft);
    std::string output;
    bool converted = true;
    if (*cd == IconvDirection::Utf8ToGb18030) {
        converted = !bbcolour::charset::AppendUtf8AsGb18030(input, output);
    } else {
        try {
            bbcolour::charset::Gb18030ToUtf8().Append(input, output);
        } catch (const std::runtime_error&) {
            converted = false;
        }
    }
    if (!converted || output.size() > *outLeft) {
        errno = converted ? E2BIG : EILSEQ;
        return static_cast<std::size_t>(-1);
    }
    std::memcpy(*out, output.data(), output.size());
    *in += *inLeft, *out += output.size();
    *outLeft -= output.size(), *inLeft = 0;
    return 0;
}
