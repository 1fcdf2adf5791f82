// How the Qt window layer reaches the preview's document; what is written
// into it, and when, is RenderPreview's (handlers/handlers.h).
#pragma once

#include <QPointer>
#include <QWidget>

namespace bbcolour::desktop {

class PreviewView;

// A reference to the view's current document, empty when none is available.
struct PreviewDocument {
    QPointer<PreviewView> view;
};

// Fills `document` with the document of the preview view at `handle`;
// true exactly when one was available.
bool GetPreviewDocument(QWidget* handle, PreviewDocument& document);

}  // namespace bbcolour::desktop
