// 超文本浏览框1 on Win32: a view of our own, since Wine has no HTML engine.
// Like the Linux web view it holds one document, replaced whole with open,
// write and close, and draws it as a browser draws the same HTML: in the
// browser's default 16 px serif (scaled by DPI), through DirectWrite, so
// that scripts are shaped, joined and ordered right to left, missing
// characters come from fallback fonts, colour fonts show in colour and lines
// break by Unicode's rules. It lays out and paints only the lines that show,
// and shows a vertical scroll bar once the text is taller than the view.
#pragma once

#include <windows.h>
#include <dwrite_2.h>
#include <wrl/client.h>

#include <string>
#include <utility>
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

    // `font` is unused: the view draws in the browser's default font.
    PreviewView(HWND parent, HINSTANCE instance, RECT bounds);
    ~PreviewView();
    PreviewView(const PreviewView&) = delete;
    PreviewView& operator=(const PreviewView&) = delete;

    HWND Handle() const { return hwnd_; }

    // The document: open, write, close; the view shows it from the top.
    void Open();
    void Write(std::string html);
    void Close();
    void Replace(Text html) override;

    // Draws at `dpi` from now on: the text at 16 × dpi / 96 pixels, the
    // margins scaled alike; the lines are laid out again.
    void SetDpi(UINT dpi);
    // The whole text as shown: its white space collapsed.
    std::wstring ShownText() const;

    // Lines of the document laid out so far, and the first one shown.
    std::size_t LaidOutLines() const { return layout_.LineCount(); }
    std::size_t TopLine() const { return top_; }
    // True once the whole document is laid out (the view does it while idle).
    bool FullyLaidOut() const { return layout_.Complete(); }
    // The units of line `line`, laid out as far as needed; empty past the end.
    std::u16string LineText(std::size_t line);
    // The height of a line and the text's size in pixels (0 without DirectWrite).
    int LineHeight() const { return lineHeight_; }
    float FontSize() const { return fontSize_; }
    // The family the text is drawn in (fallback fonts aside).
    const std::wstring& FontFamily() const { return family_; }
    // Moves the view by `lines` (positive: down), within the document.
    void Scroll(int lines);

private:
    // The clusters of a piece of text, shaped by DirectWrite.
    class Shaper final : public LineLayout::Clusters {
    public:
        explicit Shaper(PreviewView& view) : view_(view) {}
        void Measure(std::u16string_view text, std::vector<Cluster>& clusters) override;

    private:
        PreviewView& view_;
    };
    class Renderer;

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void CreateFontFallback();
    void CreateTextFormat();
    void Paint();
    void DrawLine(std::size_t line, float y);
    int ViewHeight() const;
    std::size_t VisibleLines() const;
    // Shows, hides and sets the scroll bar for the lines laid out so far.
    void UpdateScrollBar();
    void ScrollTo(std::size_t top);
    // Lays out a few milliseconds' worth of the lines not yet laid out.
    void LayOutWhileIdle();

    HWND hwnd_ = nullptr;
    UINT dpi_ = 96;
    int margin_ = 8;
    float fontSize_ = 16;
    int lineHeight_ = 16;
    float baseline_ = 13;
    std::wstring family_, locale_;
    Microsoft::WRL::ComPtr<IDWriteFactory> factory_;
    Microsoft::WRL::ComPtr<IDWriteFactory2> colourFactory_;  // Windows 8.1 and later: colour fonts
    Microsoft::WRL::ComPtr<IDWriteGdiInterop> gdi_;
    Microsoft::WRL::ComPtr<IDWriteRenderingParams> params_;
    Microsoft::WRL::ComPtr<IDWriteFontFallback> fallback_;
    Microsoft::WRL::ComPtr<IDWriteTextFormat> format_;
    Microsoft::WRL::ComPtr<IDWriteBitmapRenderTarget> target_;
    SIZE targetSize_{};
    Shaper shaper_{*this};
    mutable StyledText text_;  // decoded lazily, also by ShownText
    LineLayout layout_;
    // The layouts of the lines last painted, by their text, and of those
    // being painted.
    std::vector<std::pair<std::u16string, Microsoft::WRL::ComPtr<IDWriteTextLayout>>> shownLines_, paintedLines_;
    std::size_t top_ = 0;
    int wheelRemainder_ = 0;
    bool updatingScrollBar_ = false;
    SCROLLINFO scrollInfo_{};  // as last set: no bar
};

}  // namespace bbcolour::desktop::win32
