// What the handlers need of a window, and nothing more: each platform's
// window layer (window/ on Qt, win32/ on Win32) implements it, so the
// handlers are one code for both and see neither toolkit.
#pragma once

#include "bbcolour/colour_code.h"
#include "bbcolour/text.h"

namespace bbcolour::desktop {

// Message box flags, as the handlers pass them (the Win32 values).
inline constexpr int kIconStop = 16;      // a fatal error
inline constexpr int kIconQuestion = 32;  // the copy confirmation

// A control as the window layer knows it (a QWidget*, an HWND); the
// handlers only pass it back.
using WindowHandle = void*;

// The document of a preview view, reached anew for every preview.
class PreviewDocumentAccess {
public:
    // Replaces the whole document with `html` (GB18030 bytes) in one step:
    // open, write, close.
    virtual void Replace(Text html) = 0;

protected:
    ~PreviewDocumentAccess() = default;
};

class WindowLayer {
public:
    // The two edit boxes: 编辑框1, where the user types, and 编辑框2, the code.
    enum class Box { Input, Code };
    // Controls the handlers ask handles of: the window, 标签1 (notified
    // by the hotkey) and 超文本浏览框1 (the preview).
    enum class Control { Window, HotkeyLabel, Preview };

    virtual ~WindowLayer() = default;

    // The box's text as GB18030 bytes, line breaks as CR LF.
    virtual Text GetControlText(Box box) = 0;
    virtual void SetControlText(Box box, const Text& text) = 0;
    virtual WindowHandle GetWindowHandle(Control control) = 0;

    // The document of the preview view at `handle`, or null when there is
    // none (not a preview view, or no document yet). Valid until the next
    // call into the window layer.
    virtual PreviewDocumentAccess* GetPreviewDocument(WindowHandle handle) = 0;

    // Registers the global hotkey `virtualKey` (a Windows virtual-key code,
    // F2 = 113) with `modifiers` for `window`; each press notifies `label`,
    // which raises OnCopyHotkey. Returns its identifier, or 0 when refused.
    virtual int BindHotkey(WindowHandle window, WindowHandle label, int modifiers, int virtualKey) = 0;

    // Puts `text` on the clipboard as Unicode text; true when it is there.
    virtual bool CopyTextToClipboard(const Text& text) = 0;

    // A modal box without an owner that blocks input to the program's
    // windows, with `text`, `caption` ("信息：" when empty), the icon from
    // `flags` and one OK button. Returns when the user closes it; a hotkey
    // press meanwhile is still handled and stacks a box of its own.
    virtual int ShowMessageBox(const Text& text, int flags, const Text& caption) = 0;

    // The colour sequence of this window.
    virtual RandomGenerator& Generator() = 0;
};

}  // namespace bbcolour::desktop
