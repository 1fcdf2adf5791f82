#include "win32/dpi.h"

namespace bbcolour::desktop::win32 {

namespace {
// Windows 10 1607 and later; looked up by name so the program still starts
// on older systems (and builds with headers that lack them).
template <typename Function>
Function* User32(const char* name) {
    return reinterpret_cast<Function*>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

UINT ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : kBaseDpi;
}

}  // namespace

UINT WindowDpi(HWND window) {
    static auto* const getDpiForWindow = User32<UINT WINAPI(HWND)>("GetDpiForWindow");
    const UINT dpi = getDpiForWindow && window ? getDpiForWindow(window) : 0;
    return dpi ? dpi : SystemDpi();
}

UINT SystemDpi() {
    static auto* const getDpiForSystem = User32<UINT WINAPI()>("GetDpiForSystem");
    const UINT dpi = getDpiForSystem ? getDpiForSystem() : 0;
    return dpi ? dpi : ScreenDpi();
}

// The stock font is made once for the session at the system DPI (as with the
// old "large fonts" setting, which enlarged it); a per-monitor aware process
// scales from there to its monitor's DPI itself (learn.microsoft.com, "High
// DPI Desktop Application Development on Windows"). Wine 8 does the same:
// -12 at 96, -18 at 144, -24 at 192 under zh_CN.
HFONT CreateGuiFont(UINT dpi) {
    LOGFONTW font{};
    if (!GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font)) return nullptr;
    font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(dpi), static_cast<int>(SystemDpi()));
    font.lfWidth = 0;
    return CreateFontIndirectW(&font);
}

}  // namespace bbcolour::desktop::win32
