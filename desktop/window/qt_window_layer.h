// The Qt window layer: the handlers' WindowLayer over MainWindow, its
// controls and the services beside it.
#pragma once

#include "handlers/window_layer.h"
#include "preview/render_preview.h"

namespace bbcolour::desktop {

class MainWindow;

class QtWindowLayer final : public WindowLayer {
public:
    explicit QtWindowLayer(MainWindow& window) : window_(window) {}

    Text GetControlText(Box box) override;
    void SetControlText(Box box, const Text& text) override;
    WindowHandle GetWindowHandle(Control control) override;
    PreviewDocumentAccess* GetPreviewDocument(WindowHandle handle) override;
    int BindHotkey(WindowHandle window, WindowHandle label, int modifiers, int virtualKey) override;
    bool CopyTextToClipboard(const Text& text) override;
    int ShowMessageBox(const Text& text, int flags, const Text& caption) override;
    RandomGenerator& Generator() override;

private:
    // The web view's document: written through PreviewView::ReplaceDocument.
    class Document final : public PreviewDocumentAccess {
    public:
        void Replace(Text html) override;
        PreviewDocument reference;
    };

    MainWindow& window_;
    Document document_;
};

}  // namespace bbcolour::desktop
