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

// The DPI the stock font's height was made for. A per-monitor aware process
// scales its own fonts and layout (learn.microsoft.com, "High DPI Desktop
// Application Development on Windows"); Windows hands it the stock font made
// for 96 DPI, which Wine cannot show. Wine 8 makes the stock font at the
// system's LogPixels for every process (-12 at 96, -18 at 144, -24 at 192
// under zh_CN), so there its height is taken back to 96 first. Wine names
// itself through ntdll's wine_get_version.
UINT StockFontDpi() {
    static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return wine ? ScreenDpi() : kBaseDpi;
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

HFONT CreateGuiFont(UINT dpi) {
    LOGFONTW font{};
    if (!GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font)) return nullptr;
    font.lfHeight = MulDiv(MulDiv(font.lfHeight, kBaseDpi, static_cast<int>(StockFontDpi())),
                           static_cast<int>(dpi), kBaseDpi);
    font.lfWidth = 0;
    return CreateFontIndirectW(&font);
}

}  // namespace bbcolour::desktop::win32
