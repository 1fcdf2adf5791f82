#include "win32/main_window.h"

#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

#include "handlers/handlers.h"
#include "win32/dpi.h"
#include "win32/services.h"
#include "win32/utf8_literal.h"
#include "win32/wide_text.h"

namespace bbcolour::desktop {

namespace {
constexpr wchar_t kClassName[] = L"bbcolourMainWindow";
constexpr int kIconId = 1;  // the application icon in bbcolour.rc
// Sent to 标签1 for each hotkey press: wParam is the hotkey's identifier.
constexpr UINT kLabelNotify = WM_APP + 1;
constexpr int kInputId = 1001, kCodeId = 1002;
// Fixed border, title bar with icon, system menu and close button only.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
// Both edit boxes wrap at their width (no ES_AUTOHSCROLL) and show no scroll bars.
constexpr DWORD kEditStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | ES_MULTILINE | ES_WANTRETURN |
                             ES_AUTOVSCROLL;
constexpr DWORD kGroupStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_GROUPBOX;

const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

void Place(HWND control, const layout::Rect& bounds, UINT dpi) {
    const RECT r = win32::Scale(bounds, dpi);
    SetWindowPos(control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

MainWindow* WindowOf(HWND hwnd) { return reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

// A subclassed control keeps its own window procedure in GWLP_USERDATA,
// which the system's STATIC and BUTTON classes leave unused.
LRESULT CallOriginal(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return CallWindowProcW(original, hwnd, message, wParam, lParam);
}

void Subclass(HWND control, WNDPROC proc) {
    const LONG_PTR original = SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
    SetWindowLongPtrW(control, GWLP_USERDATA, original);
}

void RegisterWindowClass(HINSTANCE instance, WNDPROC proc) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconId));
    wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconId), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClassName;
    RegisterClassExW(&wc);
}
}  // namespace

MainWindow::MainWindow(HINSTANCE instance, RandomGenerator& generator)
    : instance_(instance), generator_(generator), dpi_(win32::SystemDpi()), font_(win32::CreateGuiFont(dpi_)) {
    RegisterWindowClass(instance, &MainWindow::WindowProc);
    // Centred at the system DPI; a window that opens on a monitor of another
    // DPI is sized again for that one below.
    const int width = win32::Scale(layout::kOuterWidth, dpi_), height = win32::Scale(layout::kOuterHeight, dpi_);
    hwnd_ = CreateWindowExW(0, kClassName, win32::WideLiteral(layout::kWindowTitle).c_str(), kWindowStyle,
                            (GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2,
                            width, height, nullptr, nullptr, instance, this);
    if (!hwnd_) throw std::runtime_error("cannot create the main window");

    inputGroup_ = AddControl(L"BUTTON", layout::kInputCaption, kGroupStyle, 0, hwnd_, layout::kInputGroup, 0);
    HWND inputName = AddControl(L"STATIC", layout::kInputCaption, WS_CHILD, 0, inputGroup_, {0, 0, 0, 0}, 0);
    input_ = AddControl(L"EDIT", "", kEditStyle, WS_EX_CLIENTEDGE, inputGroup_, layout::kInputBox, kInputId);
    SetWindowPos(input_, inputName, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);  // behind its name
    codeGroup_ = AddControl(L"BUTTON", layout::kCodeCaption, kGroupStyle, 0, hwnd_, layout::kCodeGroup, 0);
    code_ = AddControl(L"EDIT", "", kEditStyle, WS_EX_CLIENTEDGE, hwnd_, layout::kCodeBox, kCodeId);
    // Windows names an edit box after the label just before it in z-order
    // (group boxes are skipped): 标签1, never seen, carries the code box's
    // name, and a label as hidden inside 分组框1 the input box's.
    hotkeyLabel_ = AddControl(L"STATIC", layout::kCodeCaption, WS_CHILD, 0, hwnd_, layout::kHotkeyLabel, 0);
    previewGroup_ = AddControl(L"BUTTON", layout::kPreviewCaption, kGroupStyle, 0, hwnd_, layout::kPreviewGroup, 0);
    browser_ = std::make_unique<win32::PreviewView>(previewGroup_, instance, win32::Scale(layout::kPreview, dpi_));
    credit_ = AddControl(L"STATIC", layout::kCreditText,
                         WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SS_LEFT | SS_CENTERIMAGE, 0, hwnd_,
                         layout::kCreditLabel, 0);

    // Sibling order front to back. Each control sent to the bottom in turn
    // leaves the first of the list in front, whatever order the system
    // gives new windows.
    for (HWND sibling : {credit_, previewGroup_, hotkeyLabel_, code_, codeGroup_, inputGroup_})
        SetWindowPos(sibling, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The system would send the input box's notifications, EN_CHANGE among
    // them, to its group box, which drops them: the group boxes pass on
    // what their children report.
    for (HWND group : {inputGroup_, codeGroup_, previewGroup_}) Subclass(group, &MainWindow::GroupBoxProc);
    Subclass(hotkeyLabel_, &MainWindow::LabelProc);
    for (HWND box : {input_, code_}) Subclass(box, &MainWindow::EditProc);
    for (HWND box : {input_, code_}) SendMessageW(box, EM_SETLIMITTEXT, 0, 0);  // no 30,000-character limit

    // On a monitor whose DPI differs from the system's (per-monitor aware:
    // the manifest), the window takes that monitor's scale, still centred.
    if (const UINT dpi = win32::WindowDpi(hwnd_); dpi != dpi_) {
        const int w = win32::Scale(layout::kOuterWidth, dpi), h = win32::Scale(layout::kOuterHeight, dpi);
        SetWindowPos(hwnd_, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2,
                     w, h, SWP_NOZORDER | SWP_NOACTIVATE);
        LayOut(dpi);
    }
}

void MainWindow::LayOut(UINT dpi) {
    HFONT old = nullptr;
    if (dpi != dpi_) {
        HFONT font = win32::CreateGuiFont(dpi);
        if (!font) return;
        old = std::exchange(font_, font);
        dpi_ = dpi;
        for (HWND control : {inputGroup_, input_, codeGroup_, code_, hotkeyLabel_, previewGroup_, credit_})
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    }
    Place(inputGroup_, layout::kInputGroup, dpi_);
    Place(input_, layout::kInputBox, dpi_);
    Place(codeGroup_, layout::kCodeGroup, dpi_);
    Place(code_, layout::kCodeBox, dpi_);
    Place(hotkeyLabel_, layout::kHotkeyLabel, dpi_);
    Place(previewGroup_, layout::kPreviewGroup, dpi_);
    Place(browser_->Handle(), layout::kPreview, dpi_);
    Place(credit_, layout::kCreditLabel, dpi_);
    browser_->SetDpi(dpi_);
    if (old) DeleteObject(old);  // no control draws with it any more
}

MainWindow::~MainWindow() {
    if (hwnd_) {
        browser_.reset();
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
    if (font_) DeleteObject(font_);
}

HWND MainWindow::AddControl(const wchar_t* className, const char* caption, DWORD style, DWORD exStyle,
                            HWND parent, const layout::Rect& rect, int id) {
    const RECT bounds = win32::Scale(rect, dpi_);
    HWND control = CreateWindowExW(exStyle, className, win32::WideLiteral(caption).c_str(), style, bounds.left,
                                   bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
    if (!control) throw std::runtime_error("cannot create a control of the main window");
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return control;
}

Text MainWindow::GetControlText(Box box) {
    HWND control = box == Box::Input ? input_ : code_;
    std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, u'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(control, reinterpret_cast<wchar_t*>(text.data()), static_cast<int>(text.size()))));
    return box == Box::Input ? win32::TypedToText(text) : win32::Utf16ToText(text);
}

void MainWindow::SetControlText(Box box, const Text& text) {
    SetWindowTextW(box == Box::Input ? input_ : code_, Wide(win32::TextToUtf16(text)));
}

WindowHandle MainWindow::GetWindowHandle(Control control) {
    switch (control) {
        case Control::Window: return hwnd_;
        case Control::HotkeyLabel: return hotkeyLabel_;
        case Control::Preview: return browser_->Handle();
    }
    return nullptr;
}

PreviewDocumentAccess* MainWindow::GetPreviewDocument(WindowHandle handle) {
    return win32::PreviewView::FromHandle(static_cast<HWND>(handle));
}

int MainWindow::BindHotkey(WindowHandle window, WindowHandle label, int modifiers, int virtualKey) {
    const int id = nextHotkeyId_;
    // Refused when another program holds the key: the program runs on without it.
    if (!RegisterHotKey(static_cast<HWND>(window), id, static_cast<UINT>(modifiers), static_cast<UINT>(virtualKey)))
        return 0;
    hotkeyLabels_[id] = static_cast<HWND>(label);
    ++nextHotkeyId_;
    return id;
}

bool MainWindow::CopyTextToClipboard(const Text& text) { return win32::CopyTextToClipboard(hwnd_, text); }

int MainWindow::ShowMessageBox(const Text& text, int flags, const Text& caption) {
    return win32::ShowMessageBox(text, flags, caption);
}

LRESULT CALLBACK MainWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* window = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        window->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    }
    MainWindow* window = WindowOf(hwnd);
    if (message == WM_NCDESTROY && window) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        window->hwnd_ = nullptr;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return window ? window->OnMessage(message, wParam, lParam) : DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::GroupBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
            return SendMessageW(GetParent(hwnd), message, wParam, lParam);
        case WM_ERASEBKGND: {
            // A group box draws its frame and caption only; inside, the
            // window's face colour, not what was on the screen before.
            RECT inside{};
            GetClientRect(hwnd, &inside);
            FillRect(reinterpret_cast<HDC>(wParam), &inside, GetSysColorBrush(COLOR_BTNFACE));
            return 1;
        }
    }
    return CallOriginal(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::LabelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kLabelNotify) {
        win32::DeliverPendingInput();  // the copy holds every key typed before F2
        MainWindow* window = WindowOf(GetParent(hwnd));
        if (window && window->hotkeyNotified) window->hotkeyNotified(static_cast<int>(wParam), 0);
        return 0;
    }
    return CallOriginal(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Tab moves on, as in the Linux window, instead of typing a tab; the
    // window is no dialog, so no dialog manager does it.
    const bool control = GetKeyState(VK_CONTROL) < 0;
    if (message == WM_KEYDOWN && wParam == VK_TAB && !control) {
        SendMessageW(GetAncestor(hwnd, GA_ROOT), WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0, FALSE);
        return 0;
    }
    if (message == WM_CHAR && wParam == L'\t' && !control) return 0;
    // Ctrl+A selects all, as the version 6 EDIT does on Windows. Wine's EDIT
    // selects too but reports a change of its text on the way (the input box
    // would colour its text anew), so the box never sees the key.
    const bool alt = GetKeyState(VK_MENU) < 0;
    if (message == WM_KEYDOWN && wParam == 'A' && control && !alt) {
        SendMessageW(hwnd, EM_SETSEL, 0, -1);
        return 0;
    }
    if (message == WM_CHAR && wParam == 0x01) return 0;  // the Ctrl+A character: no text

    return CallOriginal(hwnd, message, wParam, lParam);
}

void MainWindow::MoveFocus(bool back) {
    const HWND stops[] = {input_, code_, browser_->Handle()};
    const HWND focus = GetFocus();
    std::size_t at = 0;
    while (at < std::size(stops) && stops[at] != focus) ++at;
    const std::size_t n = std::size(stops);
    const std::size_t next = at == n ? 0 : back ? (at + n - 1) % n : (at + 1) % n;
    SetFocus(stops[next]);
}

LRESULT MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) == EN_CHANGE && reinterpret_cast<HWND>(lParam) == input_ && inputChanged)
                inputChanged();
            return 0;
        case WM_HOTKEY: {
            const auto label = hotkeyLabels_.find(static_cast<int>(wParam));
            if (label != hotkeyLabels_.end()) SendMessageW(label->second, kLabelNotify, wParam, 0);
            return 0;
        }
        case WM_MOUSEWHEEL: {
            // A wheel turned over the preview while a box has the focus.
            POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            if (WindowFromPoint(at) == browser_->Handle())
                return SendMessageW(browser_->Handle(), message, wParam, lParam);
            break;
        }
        case WM_ACTIVATE:
            // The focus comes back to the control that had it (after a
            // message box, say), the input box the first time.
            if (LOWORD(wParam) == WA_INACTIVE) {
                if (IsChild(hwnd_, GetFocus())) lastFocus_ = GetFocus();
                return 0;
            }
            SetFocus(lastFocus_ && IsWindow(lastFocus_) ? lastFocus_ : input_);
            return 0;
        case WM_DPICHANGED: {
            // Moved to a monitor of another DPI (or its scale changed): the
            // suggested rectangle keeps the window's place on the screen. Only
            // Windows 8.1 and later send it, and only to a per-monitor aware
            // window ("WM_DPICHANGED message", learn.microsoft.com); Wine has
            // one DPI per process and never does (win32_window_tests send it).
            const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                         suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
            LayOut(HIWORD(wParam));
            return 0;
        }
        case WM_NEXTDLGCTL:
            MoveFocus(wParam != 0);
            return 0;
        case WM_CLOSE:
            DestroyWindow(hwnd_);
            return 0;
        case WM_DESTROY:
            for (const auto& [id, label] : hotkeyLabels_) UnregisterHotKey(hwnd_, id);
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

void BindHandlers(MainWindow& window) {
    window.created = [&window] { OnWindowCreated(window); };
    window.inputChanged = [&window] { OnInputChanged(window); };
    window.hotkeyNotified = [&window](int id, int zero) { OnCopyHotkey(window, id, zero); };
}

}  // namespace bbcolour::desktop
