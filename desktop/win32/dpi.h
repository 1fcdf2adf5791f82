// Display scaling: the layout is drawn at 96 DPI and scaled by DPI/96.
#pragma once

#include <windows.h>

#include "handlers/layout.h"

namespace bbcolour::desktop::win32 {

inline constexpr UINT kBaseDpi = 96;

// The DPI of the monitor `window` is on (GetDpiForWindow), or the system's
// before Windows 10 1607, where only the system DPI exists.
UINT WindowDpi(HWND window);
// The system DPI (GetDpiForSystem, or the screen's LOGPIXELSY before 1607).
UINT SystemDpi();

inline int Scale(int pixels, UINT dpi) { return MulDiv(pixels, static_cast<int>(dpi), kBaseDpi); }
inline RECT Scale(const layout::Rect& r, UINT dpi) {
    const int left = Scale(r.x, dpi), top = Scale(r.y, dpi);
    return {left, top, left + Scale(r.width, dpi), top + Scale(r.height, dpi)};
}

// DEFAULT_GUI_FONT (made at the system DPI) scaled to `dpi`. The caller
// owns the font.
HFONT CreateGuiFont(UINT dpi);

}  // namespace bbcolour::desktop::win32
