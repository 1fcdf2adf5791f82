#include "win32/services.h"

#include <cstring>
#include <string>

#include "win32/wide_text.h"

namespace bbcolour::desktop::win32 {

namespace {
// Another program may hold the clipboard for a moment (a clipboard viewer
// reading our last copy): try a few times before giving up.
constexpr int kOpenAttempts = 10;
constexpr DWORD kOpenRetryMs = 20;

const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
}  // namespace

bool CopyTextToClipboard(HWND owner, const Text& text) {
    const std::u16string unicode = TextToUtf16(text);
    const SIZE_T bytes = (unicode.size() + 1) * sizeof(char16_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory) return false;
    void* target = GlobalLock(memory);
    if (!target) {
        GlobalFree(memory);
        return false;
    }
    std::memcpy(target, unicode.c_str(), bytes);
    GlobalUnlock(memory);

    bool opened = false;
    for (int attempt = 0; attempt < kOpenAttempts && !opened; ++attempt) {
        opened = OpenClipboard(owner) != FALSE;
        if (!opened) Sleep(kOpenRetryMs);
    }
    if (!opened) {
        GlobalFree(memory);
        return false;
    }
    EmptyClipboard();
    const bool placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    if (!placed) GlobalFree(memory);  // still ours only when the clipboard refused it
    return placed;
}

int ShowMessageBox(const Text& text, int flags, const Text& caption) {
    const std::u16string body = TextToUtf16(text);
    const std::u16string title = caption.empty() ? std::u16string(u"信息：") : TextToUtf16(caption);
    const UINT icon = static_cast<UINT>(flags) & MB_ICONMASK;
    return MessageBoxW(nullptr, Wide(body), Wide(title), MB_OK | icon | MB_TASKMODAL);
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
