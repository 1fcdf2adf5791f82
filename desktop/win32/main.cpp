// bbcolour.exe: the desktop window on Win32. Start-up and shutdown, in order.
#include <ole2.h>
#include <windows.h>

#include <exception>

#include "bbcolour/colour_code.h"
#include "handlers/handlers.h"
#include "win32/main_window.h"
#include "win32/services.h"

namespace {
constexpr int kFatalExitStatus = -1;
}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    using namespace bbcolour::desktop;
    // OLE for the preview's accessible object, handed to screen readers
    // through COM; released when the process ends.
    const bool ole = SUCCEEDED(OleInitialize(nullptr));
    struct OleEnd {
        bool initialized;
        ~OleEnd() {
            if (initialized) OleUninitialize();
        }
    } oleEnd{ole};
    try {
        // The window: created hidden and centred with all its controls,
        // then the created event, then shown.
        MainWindow window(instance, bbcolour::ProcessRandomGenerator());
        BindHandlers(window);
        window.RaiseCreated();
        ShowWindow(window.Handle(), show);
        UpdateWindow(window.Handle());
        // The message loop, until the window is closed; then status 0.
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        return 0;
    } catch (const std::exception& e) {
        win32::ShowMessageBox(e.what(), kIconStop, "bbcolour");
        return kFatalExitStatus;
    }
}
