#include "windows_process.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <string>

#include "output_file.h"

namespace bbcolour::cli {

namespace {

std::string ToUtf8(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.pop_back();  // the terminating NUL
    return out;
}

std::wstring ToUtf16(const char* text) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring out(n > 0 ? n : 1, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), n);
    out.pop_back();
    return out;
}

// errno for the Windows error of a failed call, in the words the Linux
// program would use.
int ErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT: return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE: return EINVAL;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return ENOMEM;
        case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
        default: return EIO;
    }
}

bool SetDeleteOnClose(HANDLE file, bool remove) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = remove;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

}  // namespace

std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.push_back(ToUtf8(argv[i]));
    return args;
}

void PrepareStandardStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

namespace {

HANDLE HandleOf(std::FILE* stream) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))); }

}  // namespace

bool IsConsole(std::FILE* stream) {
    DWORD mode;
    return GetConsoleMode(HandleOf(stream), &mode);
}

// WriteConsoleW's buffer comes from a heap of 64 KB shared by the process
// ("WriteConsole", Microsoft Learn): the text goes in pieces of at most
// 8,192 units (16 KB), each ending between two characters, never between
// the halves of a surrogate pair.
std::size_t ConsolePiece(std::u16string_view text, std::size_t most) {
    std::size_t n = std::min(text.size(), most);
    if (n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) n += n > 1 ? -1 : 1;
    return n;
}

bool WriteToConsole(std::FILE* stream, std::u16string_view text) {
    const HANDLE console = HandleOf(stream);
    while (!text.empty()) {
        const std::size_t n = ConsolePiece(text, 8192);
        DWORD written = 0;
        if (!WriteConsoleW(console, text.data(), static_cast<DWORD>(n), &written, nullptr) || written == 0) {
            errno = ErrnoOf(GetLastError());
            return false;
        }
        text.remove_prefix(written);
    }
    return true;
}

void Print(std::FILE* stream, std::string_view utf8) {
    if (!IsConsole(stream)) {
        std::fwrite(utf8.data(), 1, utf8.size(), stream);
        return;
    }
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::u16string text(static_cast<std::size_t>(n > 0 ? n : 0), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                        reinterpret_cast<wchar_t*>(text.data()), n);
    WriteToConsole(stream, text);
}

// Cooked console input comes a line at a time, with CR LF. Ctrl+Z ends the
// input where it is typed, as in the C runtime's text mode ("CTRL+Z is
// interpreted as an end-of-file character on input": Translation Mode
// Constants, Microsoft Learn); the rest of its line is dropped.
bool ReadConsoleText(std::string& utf16le) {
    const HANDLE console = GetStdHandle(STD_INPUT_HANDLE);
    utf16le = "\xFF\xFE";
    wchar_t buffer[4096];
    while (true) {
        DWORD n = 0;
        if (!ReadConsoleW(console, buffer, std::size(buffer), &n, nullptr)) {
            errno = ErrnoOf(GetLastError());
            return false;
        }
        // Nothing read: Ctrl+C or Ctrl+Break, whose handler is ending the
        // process in another thread. Nothing of what was typed may be used.
        if (n == 0) {
            errno = EINTR;
            return false;
        }
        const std::wstring_view line(buffer, n);
        const std::size_t end = std::min(line.find(L'\x1A'), line.size());
        for (const wchar_t unit : line.substr(0, end))
            utf16le += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
        if (end < line.size()) return true;
    }
}

// A console that Windows made for this program lists it alone
// (GetConsoleProcessList, Microsoft Learn); one opened by cmd or PowerShell
// lists the shell too.
bool ConsoleOfItsOwn() {
    DWORD processes[2];
    return IsConsole(stdin) && GetConsoleProcessList(processes, 2) == 1;
}

void WaitForKey() {
    const HANDLE console = GetStdHandle(STD_INPUT_HANDLE);
    INPUT_RECORD record;
    DWORD n;
    while (ReadConsoleInputW(console, &record, 1, &n) && n == 1) {
        if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
        const WORD key = record.Event.KeyEvent.wVirtualKeyCode;
        if (key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU && key != VK_CAPITAL && key != VK_NUMLOCK &&
            key != VK_LWIN && key != VK_RWIN)
            return;
    }
}

std::FILE* OpenForReading(const char* utf8Path) {
    const std::wstring path = ToUtf16(utf8Path);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        errno = EISDIR;
        return nullptr;
    }
    return _wfopen(path.c_str(), L"rb");
}


// Paths go through the wide functions only, so that Unicode names work and,
// with the manifest's longPathAware, names longer than MAX_PATH too.
bool OutputFile::Open(const char* utf8Path) {
    target_ = utf8Path;
    const std::wstring target = ToUtf16(utf8Path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        errno = EISDIR;
        return false;
    }
    // A device (NUL, CON, COM1) or a pipe is written directly.
    const HANDLE existing = CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    if (existing != INVALID_HANDLE_VALUE) {
        direct_ = GetFileType(existing) != FILE_TYPE_DISK;
        CloseHandle(existing);
        if (direct_) {
            stream_ = _wfopen(target.c_str(), L"wb");
            return stream_ != nullptr;
        }
    }
    const std::size_t slash = target_.find_last_of("\\/");
    const std::size_t base = slash == std::string::npos ? (target_.size() > 1 && target_[1] == ':' ? 2 : 0) : slash + 1;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; file == INVALID_HANDLE_VALUE && attempt < 100; ++attempt) {
        temporary_ = target_.substr(0, base) + "." + target_.substr(base) + ".bbcolour-" +
                     std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt);
        file = CreateFileW(ToUtf16(temporary_.c_str()).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (file == INVALID_HANDLE_VALUE) {
        errno = ErrnoOf(GetLastError());
        temporary_.clear();
        return false;
    }
    // Marked for deletion at once: if the process ends before the file is
    // complete, for whatever reason, Windows removes the file as it closes
    // the handle. The mark is taken off just before the file gets its name.
    SetDeleteOnClose(file, true);
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY | _O_WRONLY);
    stream_ = fd < 0 ? nullptr : _fdopen(fd, "wb");
    if (!stream_) {
        if (fd < 0) CloseHandle(file);
        else _close(fd);
        temporary_.clear();  // removed on close
        errno = EIO;
        return false;
    }
    return true;
}

bool OutputFile::Commit() {
    bool ok = std::fflush(stream_) == 0;
    int error = errno;
    if (ok && !direct_) {
        const HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream_)));
        ok = FlushFileBuffers(file) && SetDeleteOnClose(file, false);
        if (!ok) error = ErrnoOf(GetLastError());
    }
    if (std::fclose(stream_) != 0 && ok) {
        ok = false;
        error = errno;
    }
    stream_ = nullptr;
    if (ok && !direct_) {
        ok = MoveFileExW(ToUtf16(temporary_.c_str()).c_str(), ToUtf16(target_.c_str()).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        if (ok) temporary_.clear();
        else error = ErrnoOf(GetLastError());
    }
    Discard();
    errno = error;
    return ok;
}

void OutputFile::Discard() {
    if (stream_) std::fclose(stream_);  // a file still marked goes with its handle
    stream_ = nullptr;
    if (!temporary_.empty()) DeleteFileW(ToUtf16(temporary_.c_str()).c_str());
    temporary_.clear();
}

}  // namespace bbcolour::cli
