// The shared layout's UTF-8 texts (captions, names) as the UTF-16 that the
// Win32 controls take.
#pragma once

#include <windows.h>

#include <string>

namespace bbcolour::desktop::win32 {

inline std::wstring WideLiteral(const char* utf8) {
    std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), static_cast<int>(wide.size()));
    wide.resize(wide.empty() ? 0 : wide.size() - 1);  // the count included the terminating NUL
    return wide;
}

}  // namespace bbcolour::desktop::win32
