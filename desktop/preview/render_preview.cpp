/*
 * Finds the preview view behind a widget handle; a handle that is not one leaves `document`
 * untouched and gives false.
 */
#include "preview/render_preview.h"

#include "preview/preview_view.h"

namespace bbcolour::desktop {

bool GetPreviewDocument(QWidget* handle, PreviewDocument& document) {
    auto* view = qobject_cast<PreviewView*>(handle);
    if (!view) return false;
    document.view = view;
    return true;
}

}  // namespace bbcolour::desktop
