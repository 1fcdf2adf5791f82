// 超文本浏览框1 on Win32: a view of our own, since Wine has no HTML engine.
// Like the Linux web view it holds one document, replaced whole with open,
// write and close; it draws each character in its colour on white, wraps at
// its width, and lays out and paints only the lines that show.
#pragma once

#include <windows.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "handlers/window_layer.h"
#include "win32/preview_text.h"

namespace bbcolour::desktop::win32 {

class PreviewView final : public PreviewDocumentAccess {
public:
    // Registers the window class once per process.
    static void Register(HINSTANCE instance);
    // The view at `handle`, or null when `handle` is no preview view.
    static PreviewView* FromHandle(HWND handle);

    PreviewView(HWND parent, HINSTANCE instance, RECT bounds, HFONT font);
    ~PreviewView();
    PreviewView(const PreviewView&) = delete;
    PreviewView& operator=(const PreviewView&) = delete;

    HWND Handle() const { return hwnd_; }

    // The document: open, write, close; the view shows it from the top.
    void Open();
    void Write(std::string html);
    void Close();
    void Replace(Text html) override;

    // Lines of the document laid out so far, and the first one shown.
    std::size_t LaidOutLines() const { return layout_.LineCount(); }
    std::size_t TopLine() const { return top_; }
    // Moves the view by `lines` (positive: down), within the document.
    void Scroll(int lines);

    // Lays out and paints again at `dpi`, in the GUI font at that DPI.
    void SetDpi(UINT dpi);
    // The document's text as the view shows it (white space collapsed).
    std::wstring ShownText() const;

private:
    // Widths of characters in the view's font, each measured once.
    class Measure final : public LineLayout::Measure {
    public:
        explicit Measure(HDC dc) : dc_(dc) {}
        int Width(std::u16string_view character) override;

    private:
        HDC dc_;
        std::vector<int> bmp_ = std::vector<int>(0x10000, -1);
        std::unordered_map<char32_t, int> supplementary_;
    };

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Paint();
    int VisibleLines() const;

    HWND hwnd_ = nullptr;
    HFONT font_;
    HFONT ownFont_ = nullptr;  // the font made by SetDpi
    HDC measureDc_;
    Measure measure_;
    int lineHeight_ = 16;
    StyledText text_;
    LineLayout layout_;
    std::size_t top_ = 0;
    int wheelRemainder_ = 0;
};

}  // namespace bbcolour::desktop::win32
