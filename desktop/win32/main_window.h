// The one window on Win32: its fixed layout of eight controls, and the
// handlers' WindowLayer over them. No Qt here.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>

#include "handlers/layout.h"
#include "handlers/window_layer.h"
#include "win32/preview_view.h"

namespace bbcolour::desktop {

inline constexpr int kFirstHotkeyId = 33001;

class MainWindow final : public WindowLayer {
public:
    // Creates the window hidden, centred on the screen, with all its
    // controls; colours come from `generator`.
    MainWindow(HINSTANCE instance, RandomGenerator& generator);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // The window's events; BindHandlers connects them to the handlers.
    std::function<void()> created;
    std::function<void()> inputChanged;                 // EN_CHANGE of 编辑框1
    std::function<void(int id, int zero)> hotkeyNotified;  // 标签1 notified

    // Raises the created event (once, before the window is first shown).
    void RaiseCreated() {
        if (created) created();
    }

    HWND Handle() const { return hwnd_; }
    HWND InputBox() const { return input_; }         // 编辑框1
    HWND CodeBox() const { return code_; }           // 编辑框2
    HWND HotkeyLabel() const { return hotkeyLabel_; }  // 标签1
    win32::PreviewView& Browser() const { return *browser_; }  // 超文本浏览框1
    UINT Dpi() const { return dpi_; }

    // Places every control at its layout rectangle scaled to `dpi` and gives
    // each the GUI font at that DPI (the window's own size is its caller's).
    void LayOut(UINT dpi);

    Text GetControlText(Box box) override;
    void SetControlText(Box box, const Text& text) override;
    WindowHandle GetWindowHandle(Control control) override;
    PreviewDocumentAccess* GetPreviewDocument(WindowHandle handle) override;
    int BindHotkey(WindowHandle window, WindowHandle label, int modifiers, int virtualKey) override;
    bool CopyTextToClipboard(const Text& text) override;
    int ShowMessageBox(const Text& text, int flags, const Text& caption) override;
    RandomGenerator& Generator() override { return generator_; }

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK GroupBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK LabelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Tab and Shift+Tab: 编辑框1, 编辑框2, the preview, round again.
    void MoveFocus(bool back);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    HWND AddControl(const wchar_t* className, const char* caption, DWORD style, DWORD exStyle, HWND parent,
                    const layout::Rect& bounds, int id);

    HINSTANCE instance_;
    RandomGenerator& generator_;
    UINT dpi_;
    HFONT font_;
    HWND hwnd_ = nullptr;
    HWND input_ = nullptr, code_ = nullptr, hotkeyLabel_ = nullptr;
    HWND inputGroup_ = nullptr, codeGroup_ = nullptr, previewGroup_ = nullptr, credit_ = nullptr;
    HWND lastFocus_ = nullptr;  // the control that had the focus when the window lost it
    std::unique_ptr<win32::PreviewView> browser_;
    std::map<int, HWND> hotkeyLabels_;  // registered hotkeys and the label each notifies
    int nextHotkeyId_ = kFirstHotkeyId;
};

}  // namespace bbcolour::desktop
