#include "win32/services.h"

#include <cstring>
#include <string>

#include "handlers/layout.h"
#include "win32/utf8_literal.h"
#include "win32/wide_text.h"

namespace bbcolour::desktop::win32 {

namespace {
// Another program may hold the clipboard for a moment (a clipboard viewer or
// manager reading our last copy): keep trying for up to a second.
constexpr ULONGLONG kOpenPatienceMs = 1000;
constexpr DWORD kOpenRetryMs = 10;
// Chinese (PRC): a program that asks for CF_TEXT gets the text in its code
// page, 936 (GBK), whatever the reader's own ANSI code page is. Windows
// makes CF_TEXT from CF_UNICODETEXT by the code page of CF_LOCALE
// ("Standard Clipboard Formats", learn.microsoft.com).
constexpr LCID kClipboardLocale = MAKELCID(MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), SORT_DEFAULT);

const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

// Movable global memory holding `size` bytes from `data`, or null.
HGLOBAL GlobalCopy(const void* data, SIZE_T size) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!memory) return nullptr;
    void* target = GlobalLock(memory);
    if (!target) {
        GlobalFree(memory);
        return nullptr;
    }
    std::memcpy(target, data, size);
    GlobalUnlock(memory);
    return memory;
}

bool OpenClipboardPatiently(HWND owner) {
    const ULONGLONG start = GetTickCount64();
    while (!OpenClipboard(owner)) {
        if (GetTickCount64() - start >= kOpenPatienceMs) return false;
        Sleep(kOpenRetryMs);
    }
    return true;
}
}  // namespace

bool CopyTextToClipboard(HWND owner, const Text& text) {
    const std::u16string unicode = TextToUtf16(text);
    HGLOBAL memory = GlobalCopy(unicode.c_str(), (unicode.size() + 1) * sizeof(char16_t));
    if (!memory) return false;
    if (!OpenClipboardPatiently(owner)) {
        GlobalFree(memory);
        return false;
    }
    EmptyClipboard();
    const bool placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    if (!placed) GlobalFree(memory);  // still ours only when the clipboard refused it
    if (placed) {
        const LCID locale = kClipboardLocale;
        if (HGLOBAL lcid = GlobalCopy(&locale, sizeof locale); lcid && !SetClipboardData(CF_LOCALE, lcid))
            GlobalFree(lcid);
    }
    CloseClipboard();
    return placed;
}

int ShowMessageBox(const Text& text, int flags, const Text& caption) {
    const std::u16string body = TextToUtf16(text);
    const std::wstring title =
        caption.empty() ? WideLiteral(layout::kMessageCaption) : std::wstring(Wide(TextToUtf16(caption)));
    const UINT icon = static_cast<UINT>(flags) & MB_ICONMASK;
    return MessageBoxW(nullptr, Wide(body), title.c_str(), MB_OK | icon | MB_TASKMODAL);
}

void DeliverPendingInput() {
    // WM_KEYFIRST..WM_KEYLAST holds the WM_CHARs that translating a key posts.
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace bbcolour::desktop::win32
