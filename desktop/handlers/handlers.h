// What the program does at run time, the same on every platform: three
// handlers of the window's events and the preview they feed. They reach the
// window only through the WindowLayer interface.
#pragma once

#include "bbcolour/text.h"
#include "handlers/window_layer.h"

namespace bbcolour::desktop {

// The window of this build's layer (window/main_window.h on Qt,
// win32/main_window.h on Win32).
class MainWindow;

// Binds the events of `window` to the handlers below; each window layer
// defines it for its own window.
void BindHandlers(MainWindow& window);

// Input box changed: regenerate the whole code, show it and its preview.
void OnInputChanged(WindowLayer& window);
// Window created: make F2 the global hotkey, notifying 标签1.
void OnWindowCreated(WindowLayer& window);
// F2 pressed anywhere: copy the code box's text and confirm.
void OnCopyHotkey(WindowLayer& window, int hotkeyId, int zero);

// Converts `code` (the caller's copy, turned into the HTML in place) and
// replaces the whole document of the preview with it. Without a document
// nothing is shown and the previous preview stays.
void RenderPreview(WindowLayer& window, Text& code);

}  // namespace bbcolour::desktop
