// The Win32 window's layout at 96, 144 and 192 DPI, in-process under Wine:
// every control at its 96-DPI rectangle scaled by DPI/96, the GUI font's
// height scaled the same way, and the window still working after a
// WM_DPICHANGED (what Windows sends when it moves to a monitor of another
// scale; Wine has one DPI per process, so the message is sent here).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "bbcolour/colour_code.h"
#include "handlers/handlers.h"
#include "handlers/layout.h"
#include "win32/main_window.h"

namespace bbcolour::desktop {
namespace {

// v × dpi / 96, rounded half away from zero.
int Scaled(int v, UINT dpi) {
    const long long n = static_cast<long long>(v) * dpi;
    return static_cast<int>(n >= 0 ? (2 * n + 96) / 192 : -((-2 * n + 96) / 192));
}

// `control`'s rectangle in its parent's client area.
RECT PlaceOf(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

LOGFONTW FontOf(HWND control) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font;
}

std::wstring TextOf(HWND control) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

struct Control {
    const char* name;
    HWND handle;
    layout::Rect at96;
};

class WindowDpi : public testing::TestWithParam<UINT> {
protected:
    WindowDpi() : window_(GetModuleHandleW(nullptr), ProcessRandomGenerator()) { BindHandlers(window_); }

    std::vector<Control> Controls() {
        HWND inputGroup = GetParent(window_.InputBox()), previewGroup = GetParent(window_.Browser().Handle());
        return {{"分组框1", inputGroup, layout::kInputGroup},
                {"编辑框1", window_.InputBox(), layout::kInputBox},
                {"编辑框2", window_.CodeBox(), layout::kCodeBox},
                {"标签1", window_.HotkeyLabel(), layout::kHotkeyLabel},
                {"分组框3", previewGroup, layout::kPreviewGroup},
                {"超文本浏览框1", window_.Browser().Handle(), layout::kPreview}};
    }

    MainWindow window_;
};

TEST(WindowDpiAt96, IsExactlyTheLayoutInTheStockFont) {
    MainWindow window(GetModuleHandleW(nullptr), ProcessRandomGenerator());
    ASSERT_EQ(window.Dpi(), 96u);  // the test prefix keeps Wine's default
    RECT outer{};
    GetWindowRect(window.Handle(), &outer);
    EXPECT_EQ(outer.right - outer.left, 336);
    EXPECT_EQ(outer.bottom - outer.top, 516);
    const RECT code = PlaceOf(window.CodeBox());
    EXPECT_EQ(code.left, 16);
    EXPECT_EQ(code.top, 159);
    EXPECT_EQ(code.right, 16 + 296);
    EXPECT_EQ(code.bottom, 159 + 104);
    LOGFONTW stock{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof stock, &stock);
    const LOGFONTW font = FontOf(window.InputBox());
    EXPECT_EQ(font.lfHeight, stock.lfHeight);
    EXPECT_STREQ(font.lfFaceName, stock.lfFaceName);
}

TEST_P(WindowDpi, ScalesEveryRectangleAndTheFontAndKeepsWorking) {
    const UINT dpi = GetParam();
    LOGFONTW stock{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof stock, &stock);
    // Where Windows would put the window on the new monitor.
    RECT suggested{40, 30, 40 + Scaled(336, dpi), 30 + Scaled(516, dpi)};
    SendMessageW(window_.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));

    RECT outer{};
    GetWindowRect(window_.Handle(), &outer);
    EXPECT_EQ(outer.left, suggested.left);
    EXPECT_EQ(outer.top, suggested.top);
    EXPECT_EQ(outer.right - outer.left, Scaled(336, dpi));
    EXPECT_EQ(outer.bottom - outer.top, Scaled(516, dpi));
    for (const Control& c : Controls()) {
        SCOPED_TRACE(c.name);
        const RECT r = PlaceOf(c.handle);
        EXPECT_EQ(r.left, Scaled(c.at96.x, dpi));
        EXPECT_EQ(r.top, Scaled(c.at96.y, dpi));
        EXPECT_EQ(r.right - r.left, Scaled(c.at96.width, dpi));
        EXPECT_EQ(r.bottom - r.top, Scaled(c.at96.height, dpi));
        if (c.handle == window_.Browser().Handle()) continue;  // the preview draws in a font of its own
        const LOGFONTW font = FontOf(c.handle);
        EXPECT_EQ(font.lfHeight, Scaled(stock.lfHeight, dpi));
        EXPECT_STREQ(font.lfFaceName, stock.lfFaceName);
    }

    // Typing (a replaced selection, as a key or a paste does) still fills
    // the code box and the preview.
    SendMessageW(window_.InputBox(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"a b"));
    const std::wstring code = TextOf(window_.CodeBox());
    EXPECT_EQ(code.size(), 3 * 24u);  // three units, each in its tag
    EXPECT_EQ(code.substr(15, 10), L"a[/color][");
    EXPECT_EQ(window_.Browser().ShownText(), L"a b");
}

INSTANTIATE_TEST_SUITE_P(Dpi, WindowDpi, testing::Values(96u, 144u, 192u));

}  // namespace
}  // namespace bbcolour::desktop
