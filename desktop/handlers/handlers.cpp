/*
 * Holds the window's toolkit-free behaviour. An input change regenerates the colour code from the
 * window's generator, shows it in the code box, then converts that copy to HTML for the preview.
 * Window creation registers F2 without modifiers, and each press copies the code box to the
 * clipboard and confirms.
 */
#include "handlers/handlers.h"

#include <utility>

#include "bbcolour/colour_code.h"
#include "bbcolour/preview_html.h"

namespace bbcolour::desktop {

namespace {
using Box = WindowLayer::Box;
using Control = WindowLayer::Control;
constexpr int kModifierNone = 0;
// The Windows virtual-key code of F2, the form BindHotkey expects.
constexpr int kVirtualKeyF2 = 113;
// "复制成功!" in code page 936.
const Text kCopiedMessage = "\xB8\xB4\xD6\xC6\xB3\xC9\xB9\xA6!";
}  // namespace

void OnInputChanged(WindowLayer& window) {
    const Text input = window.GetControlText(Box::Input);
    Text code = GenerateColourCode(input, window.Generator());
    window.SetControlText(Box::Code, code);
    RenderPreview(window, code);  // turns its copy of the code into the HTML
}

void OnWindowCreated(WindowLayer& window) {
    const WindowHandle windowHandle = window.GetWindowHandle(Control::Window);
    const WindowHandle labelHandle = window.GetWindowHandle(Control::HotkeyLabel);
    window.BindHotkey(windowHandle, labelHandle, kModifierNone, kVirtualKeyF2);
}

void OnCopyHotkey(WindowLayer& window, int, int) {
    const Text code = window.GetControlText(Box::Code);
    // The confirmation appears only when the copy succeeded; its empty caption gets the default.
    if (window.CopyTextToClipboard(code)) window.ShowMessageBox(kCopiedMessage, kIconQuestion, {});
}

void RenderPreview(WindowLayer& window, Text& code) {
    PreviewDocumentAccess* document = window.GetPreviewDocument(window.GetWindowHandle(Control::Preview));
    code = ConvertCodeToHtml(code);
    if (document) document->Replace(std::move(code));  // the caller's copy, no longer used
}

}  // namespace bbcolour::desktop
