// Asks the running bbcolour.exe what another program can ask it, the way
// screen readers and other programs do. For the end-to-end tests.
//   win32_probe names      the MSAA name of each box and the preview's role,
//                          read-only state and value, one per line:
//                          input|code|preview TAB name [TAB role TAB readonly TAB value]
//   win32_probe widths     how wide the input box draws its text but the last
//                          character, and how wide DEFAULT_GUI_FONT draws it here
//   win32_probe clipboard  the clipboard's CF_LOCALE and its CF_TEXT bytes in hex
//   win32_probe hold MS    opens the clipboard, says "held", keeps it MS ms
#include <oleacc.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Write(const std::string& text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

std::string Utf8(const wchar_t* text, int length) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), static_cast<int>(out.size()), nullptr, nullptr);
    return out;
}

std::string Take(BSTR text) {
    std::string out = text ? Utf8(text, static_cast<int>(SysStringLen(text))) : "";
    SysFreeString(text);
    return out;
}

struct Found {
    HWND main, input = nullptr, code = nullptr, preview = nullptr;
};

BOOL CALLBACK Visit(HWND child, LPARAM data) {
    auto* found = reinterpret_cast<Found*>(data);
    wchar_t name[64] = {};
    GetClassNameW(child, name, 64);
    if (lstrcmpiW(name, L"Edit") == 0) (GetParent(child) == found->main ? found->code : found->input) = child;
    if (lstrcmpW(name, L"bbcolourPreviewView") == 0) found->preview = child;
    return TRUE;
}

int Names() {
    Found found{FindWindowW(L"bbcolourMainWindow", nullptr)};
    if (!found.main) {
        std::fputs("no bbcolour window\n", stderr);
        return 1;
    }
    EnumChildWindows(found.main, &Visit, reinterpret_cast<LPARAM>(&found));
    const std::pair<const char*, HWND> controls[] = {
        {"input", found.input}, {"code", found.code}, {"preview", found.preview}};
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    for (const auto& [what, hwnd] : controls) {
        IAccessible* accessible = nullptr;
        const HRESULT hr = hwnd ? AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                                             reinterpret_cast<void**>(&accessible))
                                : E_HANDLE;
        if (FAILED(hr)) {
            std::fprintf(stderr, "%s: no accessible object (0x%08lX)\n", what, static_cast<unsigned long>(hr));
            return 1;
        }
        BSTR name = nullptr;
        accessible->get_accName(self, &name);
        std::string line = std::string(what) + "\t" + Take(name);
        if (hwnd == found.preview) {
            VARIANT role{}, state{};
            accessible->get_accRole(self, &role);
            accessible->get_accState(self, &state);
            BSTR value = nullptr;
            accessible->get_accValue(self, &value);
            line += "\t" + std::to_string(role.vt == VT_I4 ? role.lVal : -1) + "\t" +
                    (state.vt == VT_I4 && (state.lVal & STATE_SYSTEM_READONLY) ? "readonly" : "writable") + "\t" +
                    Take(value);
        }
        accessible->Release();
        Write(line + "\n");
    }
    return 0;
}

// WM_GETFONT does not cross processes in Wine 8; EM_POSFROMCHAR does.
int Widths() {
    Found found{FindWindowW(L"bbcolourMainWindow", nullptr)};
    if (!found.main) return 1;
    EnumChildWindows(found.main, &Visit, reinterpret_cast<LPARAM>(&found));
    wchar_t text[256] = {};
    // WM_GETTEXT itself: GetWindowText reads no control of another process.
    const int length = static_cast<int>(SendMessageW(found.input, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text)));
    if (length < 2) return 1;
    const LRESULT first = SendMessageW(found.input, EM_POSFROMCHAR, 0, 0);
    const LRESULT last = SendMessageW(found.input, EM_POSFROMCHAR, static_cast<WPARAM>(length - 1), 0);
    HDC screen = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
    SIZE stock{};
    GetTextExtentPoint32W(screen, text, length - 1, &stock);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    Write("box " + std::to_string(static_cast<short>(LOWORD(last)) - static_cast<short>(LOWORD(first))) + "\nstock " +
          std::to_string(stock.cx) + "\n");
    return 0;
}

int Clipboard() {
    if (!OpenClipboard(nullptr)) return 1;
    std::string line = "locale ";
    if (HANDLE locale = GetClipboardData(CF_LOCALE)) {
        const auto* lcid = static_cast<const LCID*>(GlobalLock(locale));
        char hex[16];
        std::snprintf(hex, sizeof hex, "%04lX", lcid ? static_cast<unsigned long>(*lcid) : 0ul);
        line += hex;
        GlobalUnlock(locale);
    }
    line += "\ntext ";
    if (HANDLE text = GetClipboardData(CF_TEXT)) {
        const auto* bytes = static_cast<const unsigned char*>(GlobalLock(text));
        for (const unsigned char* p = bytes; p && *p; ++p) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X", *p);
            line += hex;
        }
        GlobalUnlock(text);
    }
    CloseClipboard();
    Write(line + "\n");
    return 0;
}

int Hold(int ms) {
    if (!OpenClipboard(nullptr)) return 1;
    Write("held\n");
    Sleep(static_cast<DWORD>(ms));  // the scenario: another program keeps the clipboard this long
    CloseClipboard();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "names") {
        CoInitialize(nullptr);
        const int status = Names();
        CoUninitialize();
        return status;
    }
    if (argc >= 2 && std::string(argv[1]) == "widths") return Widths();
    if (argc >= 2 && std::string(argv[1]) == "clipboard") return Clipboard();
    if (argc >= 3 && std::string(argv[1]) == "hold") return Hold(std::atoi(argv[2]));
    std::fputs("usage: win32_probe names | widths | clipboard | hold MS\n", stderr);
    return 2;
}
