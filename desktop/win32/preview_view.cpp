#include "win32/preview_view.h"

#include <algorithm>
#include <utility>

#include "win32/dpi.h"
#include "win32/preview_accessible.h"

namespace bbcolour::desktop::win32 {

namespace {
constexpr wchar_t kClassName[] = L"bbcolourPreviewView";
// The body margin a browser gives a page, so the text sits where the
// Linux preview puts it.
constexpr int kMargin = 8;

HBITMAP CreateCanvas(HDC dc, int width, int height) {
    return CreateCompatibleBitmap(dc, std::max(width, 1), std::max(height, 1));
}
}  // namespace

void PreviewView::Register(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &PreviewView::Proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = nullptr;  // painted whole in WM_PAINT, without flicker
    wc.lpszClassName = kClassName;
    RegisterClassExW(&wc);  // fails harmlessly when already registered
}

PreviewView* PreviewView::FromHandle(HWND handle) {
    wchar_t name[64] = {};
    if (!handle || !GetClassNameW(handle, name, 64) || lstrcmpW(name, kClassName) != 0) return nullptr;
    return reinterpret_cast<PreviewView*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
}

PreviewView::PreviewView(HWND parent, HINSTANCE instance, RECT bounds, HFONT font)
    : font_(font), measureDc_(CreateCompatibleDC(nullptr)), measure_(measureDc_) {
    SelectObject(measureDc_, font_);
    TEXTMETRICW metrics{};
    if (GetTextMetricsW(measureDc_, &metrics)) lineHeight_ = std::max<int>(1, metrics.tmHeight + metrics.tmExternalLeading);
    Register(instance);
    hwnd_ = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, bounds.left,
                            bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, parent, nullptr,
                            instance, this);
    RECT client{};
    GetClientRect(hwnd_, &client);
    layout_.Reset(client.right - 2 * kMargin);
}

PreviewView::~PreviewView() {
    if (hwnd_) {
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
    DeleteDC(measureDc_);
    if (ownFont_) DeleteObject(ownFont_);
}

void PreviewView::SetDpi(UINT dpi) {
    HFONT font = CreateGuiFont(dpi);
    if (!font) return;
    SelectObject(measureDc_, font);
    if (ownFont_) DeleteObject(ownFont_);
    font_ = ownFont_ = font;
    measure_ = Measure(measureDc_);  // the widths measured were the old font's
    TEXTMETRICW metrics{};
    if (GetTextMetricsW(measureDc_, &metrics)) lineHeight_ = std::max<int>(1, metrics.tmHeight + metrics.tmExternalLeading);
    RECT client{};
    GetClientRect(hwnd_, &client);
    layout_.Reset(client.right - 2 * kMargin);
    InvalidateRect(hwnd_, nullptr, FALSE);
}

std::wstring PreviewView::ShownText() const {
    StyledText text = text_;  // decoding is lazy: the view's own copy stays as it is
    text.Decode(static_cast<std::size_t>(-1));
    const std::u16string_view units = text.Units();
    return {units.begin(), units.end()};
}

void PreviewView::Open() {
    text_.Open();
    top_ = 0;  // a new document shows from its top, as a browser shows it
    wheelRemainder_ = 0;
}

void PreviewView::Write(std::string html) { text_.Write(std::move(html)); }

void PreviewView::Close() {
    text_.Close();
    RECT client{};
    GetClientRect(hwnd_, &client);
    layout_.Reset(client.right - 2 * kMargin);
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void PreviewView::Replace(Text html) {
    Open();
    Write(std::move(html));
    Close();
}

int PreviewView::VisibleLines() const {
    RECT client{};
    GetClientRect(hwnd_, &client);
    return std::max<int>(1, (client.bottom - kMargin + lineHeight_ - 1) / lineHeight_);
}

void PreviewView::Scroll(int lines) {
    std::size_t top = lines < 0 ? top_ - std::min<std::size_t>(top_, static_cast<std::size_t>(-lines))
                                : top_ + static_cast<std::size_t>(lines);
    if (lines > 0) {
        RECT client{};
        GetClientRect(hwnd_, &client);
        const std::size_t whole = static_cast<std::size_t>(std::max<int>(1, (client.bottom - 2 * kMargin) / lineHeight_));
        // Only the lines up to the new view are laid out; the last line may
        // come up to the bottom, no further.
        const std::size_t count = layout_.LayOut(text_, measure_, top + whole);
        if (layout_.Complete()) top = std::min(top, count > whole ? count - whole : 0);
    }
    if (top == top_) return;
    top_ = top;
    InvalidateRect(hwnd_, nullptr, FALSE);
}

int PreviewView::Measure::Width(std::u16string_view character) {
    SIZE size{};
    if (character.size() == 1) {
        int& width = bmp_[character[0]];
        if (width < 0) {
            GetTextExtentPoint32W(dc_, reinterpret_cast<const wchar_t*>(character.data()), 1, &size);
            width = size.cx;
        }
        return width;
    }
    const char32_t cp = 0x10000 + ((static_cast<char32_t>(character[0]) - 0xD800) << 10) + (character[1] - 0xDC00);
    const auto found = supplementary_.find(cp);
    if (found != supplementary_.end()) return found->second;
    GetTextExtentPoint32W(dc_, reinterpret_cast<const wchar_t*>(character.data()), 2, &size);
    supplementary_.emplace(cp, size.cx);
    return size.cx;
}

void PreviewView::Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    RECT client{};
    GetClientRect(hwnd_, &client);
    // Drawn off screen and copied in one piece: no white flash between keys.
    HDC canvas = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCanvas(dc, client.right, client.bottom);
    HGDIOBJ oldBitmap = SelectObject(canvas, bitmap);
    FillRect(canvas, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HGDIOBJ oldFont = SelectObject(canvas, font_);
    SetBkMode(canvas, TRANSPARENT);

    const std::size_t end = top_ + static_cast<std::size_t>(VisibleLines());
    const std::size_t lines = std::min(end, layout_.LayOut(text_, measure_, end));
    const std::u16string_view units = text_.Units();
    std::vector<INT> advances;
    for (std::size_t line = top_; line < lines; ++line) {
        const int y = kMargin + static_cast<int>(line - top_) * lineHeight_;
        int x = kMargin;
        const std::size_t stop = layout_.LineStart(line + 1);
        for (std::size_t pos = layout_.LineStart(line); pos < stop;) {
            // One call per run of one colour; the advances are the layout's
            // own widths, so the text lands where the lines were broken.
            const std::uint32_t colour = text_.ColourAt(pos);
            const std::size_t runStart = pos;
            int runWidth = 0;
            advances.clear();
            // A surrogate pair is drawn alone and without advances: GDI
            // gives one advance per UTF-16 unit, and Wine draws each half.
            const bool pair = CharacterLength(units, pos) == 2;
            while (pos < stop && text_.ColourAt(pos) == colour) {
                const std::size_t length = CharacterLength(units, pos);
                if ((length == 2) != pair || (pair && pos > runStart)) break;
                const int width = measure_.Width(units.substr(pos, length));
                advances.push_back(width);
                runWidth += width;
                pos += length;
            }
            SetTextColor(canvas, colour);
            ExtTextOutW(canvas, x, y, 0, nullptr, reinterpret_cast<const wchar_t*>(units.data() + runStart),
                        static_cast<UINT>(pos - runStart), pair ? nullptr : advances.data());
            x += runWidth;
        }
    }
    BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left, ps.rcPaint.bottom - ps.rcPaint.top,
           canvas, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
    SelectObject(canvas, oldFont);
    SelectObject(canvas, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(canvas);
    EndPaint(hwnd_, &ps);
}

LRESULT CALLBACK PreviewView::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* view = static_cast<PreviewView*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        view->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(view));
    }
    auto* view = reinterpret_cast<PreviewView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return view ? view->OnMessage(message, wParam, lParam) : DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT PreviewView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            Paint();
            return 0;
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT covers every pixel
        case WM_GETOBJECT: return AnswerPreviewGetObject(hwnd_, wParam, lParam);
        case WM_SIZE:
            layout_.Reset(LOWORD(lParam) - 2 * kMargin);
            InvalidateRect(hwnd_, nullptr, FALSE);
            return 0;
        case WM_LBUTTONDOWN:
            SetFocus(hwnd_);  // the wheel then reaches the view
            return 0;
        case WM_MOUSEWHEEL: {
            UINT perNotch = 3;
            SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &perNotch, 0);
            wheelRemainder_ += GET_WHEEL_DELTA_WPARAM(wParam);
            const int notches = wheelRemainder_ / WHEEL_DELTA;
            wheelRemainder_ -= notches * WHEEL_DELTA;
            Scroll(-notches * static_cast<int>(perNotch == WHEEL_PAGESCROLL ? VisibleLines() : perNotch));
            return 0;
        }
        case WM_KEYDOWN:
            switch (wParam) {
                case VK_UP: Scroll(-1); return 0;
                case VK_DOWN: Scroll(1); return 0;
                case VK_PRIOR: Scroll(-VisibleLines()); return 0;
                case VK_NEXT: Scroll(VisibleLines()); return 0;
                case VK_HOME: Scroll(-static_cast<int>(top_)); return 0;
                case VK_TAB:
                    SendMessageW(GetAncestor(hwnd_, GA_ROOT), WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0, FALSE);
                    return 0;
            }
            break;
        case WM_NCDESTROY: {
            HWND hwnd = std::exchange(hwnd_, nullptr);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

}  // namespace bbcolour::desktop::win32
