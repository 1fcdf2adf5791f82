// The window's fixed layout and texts, shared by every window layer (Qt and
// Win32). Rectangles are in pixels at 96 DPI, relative to the parent's client
// area; a layer at another DPI scales them by DPI/96.
#pragma once

namespace bbcolour::desktop::layout {

struct Rect {
    int x, y, width, height;
};

inline constexpr char kWindowTitle[] = "Brisolt论坛彩色字体生成器 按F2键复制";
// The outer size of the window, its frame and title bar included.
inline constexpr int kOuterWidth = 336, kOuterHeight = 516;

// The controls, front to back.
inline constexpr Rect kCreditLabel{110, 464, 104, 24};    // 标签2, in the window
inline constexpr Rect kPreviewGroup{8, 280, 312, 176};    // 分组框3, in the window
inline constexpr Rect kPreview{8, 16, 296, 152};          // 超文本浏览框1, in 分组框3
inline constexpr Rect kHotkeyLabel{-100, -100, 0, 0};     // 标签1, in the window, never seen
inline constexpr Rect kCodeBox{16, 159, 296, 104};        // 编辑框2, in the window, over 分组框2
inline constexpr Rect kCodeGroup{8, 144, 312, 128};       // 分组框2, in the window
inline constexpr Rect kInputBox{8, 16, 296, 104};         // 编辑框1, in 分组框1
inline constexpr Rect kInputGroup{8, 8, 312, 128};        // 分组框1, in the window

inline constexpr char kInputCaption[] = "请输入想要的文字";  // 分组框1, and 编辑框1's name
inline constexpr char kCodeCaption[] = "代码区";             // 分组框2, and 编辑框2's name
inline constexpr char kPreviewCaption[] = "预览区";          // 分组框3, and the preview's name
inline constexpr char kCreditText[] = "bbcolour 出品";       // 标签2
// The caption of a message box shown without one.
inline constexpr char kMessageCaption[] = "信息：";

}  // namespace bbcolour::desktop::layout
