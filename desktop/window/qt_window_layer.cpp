/*
 * Adapts the handlers' WindowLayer interface to the Qt MainWindow. BindHandlers makes one shared
 * layer and wires the window's creation, input-box edits and hotkey-label notifications to the
 * handler functions. Each override forwards to one of the window's controls or to the desktop
 * services. GetPreviewDocument refills the single document_ member on each call, so the pointer it
 * hands out always reflects the latest handle asked for.
 */
#include "window/qt_window_layer.h"

#include <utility>

#include "handlers/handlers.h"
#include "preview/preview_view.h"
#include "textbox/text_box.h"
#include "window/input_box.h"
#include "window/main_window.h"
#include "window/services.h"

namespace bbcolour::desktop {

void BindHandlers(MainWindow& window) {
    // One layer for the window's lifetime: it holds nothing but the window.
    auto layer = std::make_shared<QtWindowLayer>(window);
    // Each lambda holds a copy of the shared pointer, so the layer stays alive until these
    // connections are dropped along with the window, their context object.
    QObject::connect(&window, &MainWindow::created, &window, [layer] { OnWindowCreated(*layer); });
    QObject::connect(window.InputBox(), &InputBox::contentChanged, &window, [layer] { OnInputChanged(*layer); });
    QObject::connect(window.HotkeyLabel(), &NotificationLabel::notified, &window,
                     [layer](int id, int zero) { OnCopyHotkey(*layer, id, zero); });
}

Text QtWindowLayer::GetControlText(Box box) {
    // Any Box other than Input reads the code box.
    return box == Box::Input ? desktop::GetControlText(window_.InputBox()) : desktop::GetControlText(window_.CodeBox());
}

void QtWindowLayer::SetControlText(Box box, const Text& text) {
    if (box == Box::Input)
        desktop::SetControlText(window_.InputBox(), text);
    else
        desktop::SetControlText(window_.CodeBox(), text);
}

WindowHandle QtWindowLayer::GetWindowHandle(Control control) {
    QWidget* widget = &window_;
    // Any other Control gives the main window itself.
    if (control == Control::HotkeyLabel) widget = window_.HotkeyLabel();
    if (control == Control::Preview) widget = window_.Browser();
    return desktop::GetWindowHandle(widget);
}

PreviewDocumentAccess* QtWindowLayer::GetPreviewDocument(WindowHandle handle) {
    // Cleared first so a failed lookup keeps no reference left from an earlier handle.
    document_.reference = {};
    if (!desktop::GetPreviewDocument(static_cast<QWidget*>(handle), document_.reference)) return nullptr;
    return &document_;
}

void QtWindowLayer::Document::Replace(Text html) {
    // Does nothing while the reference holds no view.
    if (reference.view) reference.view->ReplaceDocument(std::move(html));
}

int QtWindowLayer::BindHotkey(WindowHandle window, WindowHandle label, int modifiers, int virtualKey) {
    // Both handles came from GetWindowHandle, as QWidget pointers.
    auto* labelWidget = qobject_cast<NotificationLabel*>(static_cast<QWidget*>(label));
    return window_.BindHotkey(static_cast<QWidget*>(window), labelWidget, modifiers, virtualKey);
}

bool QtWindowLayer::CopyTextToClipboard(const Text& text) { return desktop::CopyTextToClipboard(text); }

int QtWindowLayer::ShowMessageBox(const Text& text, int flags, const Text& caption) {
    return desktop::ShowMessageBox(text, flags, caption);
}

RandomGenerator& QtWindowLayer::Generator() { return window_.Generator(); }

}  // namespace bbcolour::desktop
