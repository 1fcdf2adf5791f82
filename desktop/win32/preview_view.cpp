#include "win32/preview_view.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "win32/preview_accessible.h"

using Microsoft::WRL::ComPtr;

namespace bbcolour::desktop::win32 {

namespace {
constexpr wchar_t kClassName[] = L"bbcolourPreviewView";
// A browser's default font size in CSS pixels, and the body margin it
// gives a page, so the text sits where the Linux preview puts it.
constexpr float kFontSize = 16;
constexpr int kMargin = 8;
// The rest of the text is laid out while the program is idle, at most this
// long at a time and only until input arrives, so that the scroll bar's
// range becomes exact and End or a drag of the thumb need not wait for it.
constexpr UINT_PTR kLayOutTimer = 1;
constexpr double kIdleStepMs = 12;

double NowMs() {
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// A browser's default serif on Windows, then what Linux systems (and so
// Wine) offer in its place: DirectWrite gives no layout at all for a family
// the system lacks, so the first one present is taken.
constexpr const wchar_t* kSerifFamilies[] = {L"Times New Roman", L"Liberation Serif", L"Nimbus Roman",
                                             L"Tinos", L"DejaVu Serif", L"Noto Serif"};

// What a line's layout draws from: the document and where the line starts.
struct LineSource {
    const StyledText& text;
    std::size_t start;
};

COLORREF ColourOf(const DWRITE_COLOR_F& c, COLORREF text) {
    if (c.a <= 0) return text;
    auto channel = [](float v) { return static_cast<BYTE>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
    return RGB(channel(c.r), channel(c.g), channel(c.b));
}
}  // namespace

// Draws a line's glyph runs into the view's GDI bitmap, each glyph in its
// character's colour.
class PreviewView::Renderer final : public IDWriteTextRenderer {
public:
    explicit Renderer(PreviewView& view) : view_(view) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDWritePixelSnapping) || iid == __uuidof(IDWriteTextRenderer)) {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on the stack of Paint, longer than any layout that calls it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE IsPixelSnappingDisabled(void*, BOOL* disabled) override {
        *disabled = FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCurrentTransform(void*, DWRITE_MATRIX* transform) override {
        *transform = {1, 0, 0, 1, 0, 0};
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPixelsPerDip(void*, FLOAT* pixels) override {
        *pixels = 1;  // the font size is given in pixels already
        return S_OK;
    }
    // Each glyph is drawn in its character's colour. The colours are not
    // handed to the layout as drawing effects: Wine's layout then places the
    // pieces of a right-to-left run from left to right and unjoined.
    // A line's runs are kept until the whole line is known and then drawn
    // where the bidirectional algorithm puts them (DrawLine's Finish): Wine
    // places runs of one right-to-left sequence that the font fallback split
    // (an Arabic word, a space in the serif, the next word) left to right.
    // Where the text system places them right, this places them alike.
    HRESULT STDMETHODCALLTYPE DrawGlyphRun(void*, FLOAT, FLOAT y, DWRITE_MEASURING_MODE mode,
                                           const DWRITE_GLYPH_RUN* run, const DWRITE_GLYPH_RUN_DESCRIPTION* description,
                                           IUnknown*) override {
        HeldRun held;
        held.y = y;
        held.mode = mode;
        held.run = *run;
        held.face = run->fontFace;
        held.glyphs.assign(run->glyphIndices, run->glyphIndices + run->glyphCount);
        held.advances.assign(run->glyphAdvances, run->glyphAdvances + run->glyphCount);
        if (run->glyphOffsets) held.offsets.assign(run->glyphOffsets, run->glyphOffsets + run->glyphCount);
        if (description) {
            held.description = *description;
            if (description->clusterMap)
                held.clusterMap.assign(description->clusterMap, description->clusterMap + description->stringLength);
        }
        held.hasDescription = description != nullptr;
        for (const float advance : held.advances) held.width += advance;
        held_.push_back(std::move(held));
        return S_OK;
    }

    // Draws the runs of the line drawn last, from `left`, each glyph in its
    // character's colour from `line`.
    void Finish(float left, const LineSource& line) {
        std::stable_sort(held_.begin(), held_.end(), [](const HeldRun& a, const HeldRun& b) {
            return a.description.textPosition < b.description.textPosition;
        });
        std::vector<LevelledRun> levels;
        for (const HeldRun& held : held_) levels.push_back({held.run.bidiLevel, held.width});
        const std::vector<float> edges = RunLeftEdges(levels);
        for (std::size_t i = 0; i < held_.size(); ++i) {
            HeldRun& held = held_[i];
            held.run.fontFace = held.face.Get();
            held.run.glyphIndices = held.glyphs.data();
            held.run.glyphAdvances = held.advances.data();
            held.run.glyphOffsets = held.offsets.empty() ? nullptr : held.offsets.data();
            held.description.clusterMap = held.clusterMap.empty() ? nullptr : held.clusterMap.data();
            const bool rightToLeft = held.run.bidiLevel & 1;
            DrawRun(left + edges[i] + (rightToLeft ? held.width : 0), held, line);
        }
        held_.clear();
    }
    HRESULT STDMETHODCALLTYPE DrawUnderline(void*, FLOAT, FLOAT, const DWRITE_UNDERLINE*, IUnknown*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DrawStrikethrough(void*, FLOAT, FLOAT, const DWRITE_STRIKETHROUGH*, IUnknown*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DrawInlineObject(void*, FLOAT, FLOAT, IDWriteInlineObject*, BOOL, BOOL,
                                               IUnknown*) override {
        return S_OK;
    }

private:
    // A glyph run copied out of the layout's call, with what it points to.
    struct HeldRun {
        float y = 0, width = 0;
        DWRITE_MEASURING_MODE mode{};
        DWRITE_GLYPH_RUN run{};
        ComPtr<IDWriteFontFace> face;
        std::vector<UINT16> glyphs;
        std::vector<FLOAT> advances;
        std::vector<DWRITE_GLYPH_OFFSET> offsets;
        DWRITE_GLYPH_RUN_DESCRIPTION description{};
        std::vector<UINT16> clusterMap;
        bool hasDescription = false;
    };

    // Draws `held` from `x` (its left edge, or its right one when it runs
    // right to left), each piece of one colour on its own.
    void DrawRun(float x, const HeldRun& held, const LineSource& line) {
        const DWRITE_GLYPH_RUN* run = &held.run;
        const DWRITE_GLYPH_RUN_DESCRIPTION* description = held.hasDescription ? &held.description : nullptr;
        if (!description || !description->clusterMap) {
            DrawInColour(x, held.y, held.mode, run, description, RGB(0, 0, 0));
            return;
        }
        colours_.resize(description->stringLength);
        for (UINT32 i = 0; i < description->stringLength; ++i)
            colours_[i] = line.text.ColourAt(line.start + description->textPosition + i);
        const bool rightToLeft = run->bidiLevel & 1;
        float advance = 0;
        std::size_t glyph = 0;
        for (const GlyphColourRun& part : GlyphColours(description->clusterMap, colours_, run->glyphCount)) {
            for (; glyph < part.firstGlyph; ++glyph) advance += run->glyphAdvances[glyph];
            DWRITE_GLYPH_RUN piece = *run;
            piece.glyphCount = static_cast<UINT32>(part.glyphCount);
            piece.glyphIndices = run->glyphIndices + part.firstGlyph;
            piece.glyphAdvances = run->glyphAdvances + part.firstGlyph;
            if (run->glyphOffsets) piece.glyphOffsets = run->glyphOffsets + part.firstGlyph;
            DrawInColour(rightToLeft ? x - advance : x + advance, held.y, held.mode, &piece, description,
                         static_cast<COLORREF>(part.colour));
        }
    }

    // A run of a colour font is drawn layer by layer in the font's colours.
    void DrawInColour(float x, float y, DWRITE_MEASURING_MODE mode, const DWRITE_GLYPH_RUN* run,
                      const DWRITE_GLYPH_RUN_DESCRIPTION* description, COLORREF colour) {
        IDWriteBitmapRenderTarget* target = view_.target_.Get();
        ComPtr<IDWriteColorGlyphRunEnumerator> layers;
        if (view_.colourFactory_ &&
            SUCCEEDED(view_.colourFactory_->TranslateColorGlyphRun(x, y, run, description, mode, nullptr, 0, &layers))) {
            BOOL more = FALSE;
            while (SUCCEEDED(layers->MoveNext(&more)) && more) {
                const DWRITE_COLOR_GLYPH_RUN* layer = nullptr;
                if (FAILED(layers->GetCurrentRun(&layer))) break;
                // Palette index 0xFFFF is the text's own colour.
                const COLORREF layerColour = layer->paletteIndex == 0xFFFF ? colour : ColourOf(layer->runColor, colour);
                target->DrawGlyphRun(layer->baselineOriginX, layer->baselineOriginY, mode, &layer->glyphRun,
                                     view_.params_.Get(), layerColour, nullptr);
            }
            return;
        }
        target->DrawGlyphRun(x, y, mode, run, view_.params_.Get(), colour, nullptr);
    }

    PreviewView& view_;
    std::vector<std::uint32_t> colours_;
    std::vector<HeldRun> held_;
};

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

PreviewView::PreviewView(HWND parent, HINSTANCE instance, RECT bounds) {
    wchar_t locale[LOCALE_NAME_MAX_LENGTH] = L"en-US";
    GetUserDefaultLocaleName(locale, LOCALE_NAME_MAX_LENGTH);
    locale_ = locale;
    // Without DirectWrite (before Windows 7) the view stays blank.
    if (SUCCEEDED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                      reinterpret_cast<IUnknown**>(factory_.GetAddressOf())))) {
        factory_.As(&colourFactory_);
        factory_->GetGdiInterop(&gdi_);
        factory_->CreateRenderingParams(&params_);
        ComPtr<IDWriteFontCollection> fonts;
        factory_->GetSystemFontCollection(&fonts);
        for (const wchar_t* family : kSerifFamilies) {
            UINT32 index = 0;
            BOOL exists = FALSE;
            if (fonts && SUCCEEDED(fonts->FindFamilyName(family, &index, &exists)) && exists) {
                family_ = family;
                break;
            }
        }
        if (family_.empty()) family_ = kSerifFamilies[0];
        CreateFontFallback();
    }
    HDC screen = GetDC(nullptr);
    dpi_ = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
    CreateTextFormat();
    Register(instance);
    hwnd_ = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, bounds.left,
                            bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, parent, nullptr,
                            instance, this);
    RECT client{};
    GetClientRect(hwnd_, &client);
    layout_.Reset(static_cast<float>(client.right - 2 * margin_));
}

PreviewView::~PreviewView() {
    if (hwnd_) {
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

void PreviewView::CreateFontFallback() {
    // Windows finds every script a font (Times New Roman itself has Arabic
    // and Hebrew); Wine's own fallback knows only Windows' fonts. So the
    // scripts that the serif fonts of Linux lack come first from fonts that
    // have them, then whatever the system's fallback finds, then, for
    // anything left, the broadest fonts there are.
    ComPtr<IDWriteFontFallbackBuilder> builder;
    if (!colourFactory_ || FAILED(colourFactory_->CreateFontFallbackBuilder(&builder))) return;
    struct Mapping {
        std::vector<DWRITE_UNICODE_RANGE> ranges;
        std::vector<const wchar_t*> families;
    };
    const Mapping scripts[] = {
        {{{0x0590, 0x05FF}, {0xFB1D, 0xFB4F}}, {L"Times New Roman", L"DejaVu Sans", L"Noto Serif Hebrew", L"Noto Sans Hebrew"}},
        {{{0x0600, 0x06FF}, {0x0750, 0x077F}, {0x08A0, 0x08FF}, {0xFB50, 0xFDFF}, {0xFE70, 0xFEFF}},
         {L"Times New Roman", L"DejaVu Sans", L"Noto Naskh Arabic", L"Noto Sans Arabic"}},
        {{{0x0300, 0x036F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x20D0, 0x20FF}, {0xFE20, 0xFE2F}},
         {L"Times New Roman", L"DejaVu Serif", L"DejaVu Sans"}},
    };
    for (const Mapping& m : scripts)
        builder->AddMapping(m.ranges.data(), static_cast<UINT32>(m.ranges.size()), const_cast<const wchar_t**>(m.families.data()),
                            static_cast<UINT32>(m.families.size()), nullptr, nullptr, nullptr, 1);
    ComPtr<IDWriteFontFallback> system;
    if (SUCCEEDED(colourFactory_->GetSystemFontFallback(&system))) builder->AddMappings(system.Get());
    const DWRITE_UNICODE_RANGE everything{0, 0x10FFFF};
    const wchar_t* broad[] = {L"Segoe UI Symbol", L"DejaVu Serif", L"DejaVu Sans", L"Noto Serif", L"Noto Sans"};
    builder->AddMapping(&everything, 1, broad, static_cast<UINT32>(std::size(broad)), nullptr, nullptr, nullptr, 1);
    builder->CreateFontFallback(&fallback_);
}

void PreviewView::CreateTextFormat() {
    margin_ = MulDiv(kMargin, static_cast<int>(dpi_), 96);
    fontSize_ = kFontSize * static_cast<float>(dpi_) / 96;
    format_.Reset();
    shownLines_.clear();
    if (!factory_ || FAILED(factory_->CreateTextFormat(family_.c_str(), nullptr, DWRITE_FONT_WEIGHT_NORMAL,
                                                       DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, fontSize_,
                                                       locale_.c_str(), &format_)))
        return;
    // The view breaks the lines itself (see LineLayout); each line is laid
    // out alone.
    format_->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
    ComPtr<IDWriteTextFormat1> format1;  // Windows 8.1 and later
    if (fallback_ && SUCCEEDED(format_.As(&format1))) format1->SetFontFallback(fallback_.Get());
    // One line height for every line, that of a line with the font and a
    // CJK fallback font in it, so that the view scrolls by whole lines.
    ComPtr<IDWriteTextLayout> sample;
    DWRITE_LINE_METRICS line{};
    UINT32 lines = 0;
    if (SUCCEEDED(factory_->CreateTextLayout(L"x\u4E2D", 2, format_.Get(), 1e6f, 1e6f, &sample)) &&
        SUCCEEDED(sample->GetLineMetrics(&line, 1, &lines)) && lines == 1 && line.height > 0) {
        lineHeight_ = static_cast<int>(std::ceil(line.height));
        baseline_ = std::round(line.baseline + (static_cast<float>(lineHeight_) - line.height) / 2);
    } else {
        lineHeight_ = static_cast<int>(std::ceil(fontSize_ * 1.2f));
        baseline_ = std::round(fontSize_);
    }
    format_->SetLineSpacing(DWRITE_LINE_SPACING_METHOD_UNIFORM, static_cast<float>(lineHeight_), baseline_);
}

void PreviewView::SetDpi(UINT dpi) {
    if (dpi == 0) return;
    dpi_ = dpi;
    CreateTextFormat();
    if (!hwnd_) return;
    RECT client{};
    GetClientRect(hwnd_, &client);
    layout_.Reset(static_cast<float>(client.right - 2 * margin_));
    UpdateScrollBar();
    InvalidateRect(hwnd_, nullptr, FALSE);
}

std::wstring PreviewView::ShownText() const {
    text_.Decode(SIZE_MAX);
    const std::u16string_view units = text_.Units();
    return {reinterpret_cast<const wchar_t*>(units.data()), units.size()};
}

void PreviewView::Open() {
    layout_.Restart(text_);
    text_.Open();
    top_ = 0;  // a new document shows from its top, as a browser shows it
    wheelRemainder_ = 0;
}

void PreviewView::Write(std::string html) { text_.Write(std::move(html)); }

void PreviewView::Close() {
    text_.Close();
    UpdateScrollBar();
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void PreviewView::Replace(Text html) {
    Open();
    Write(std::move(html));
    Close();
}

void PreviewView::Shaper::Measure(std::u16string_view text, std::vector<Cluster>& clusters) {
    ComPtr<IDWriteTextLayout> layout;
    UINT32 count = 0;
    if (view_.format_ &&
        SUCCEEDED(view_.factory_->CreateTextLayout(reinterpret_cast<const wchar_t*>(text.data()),
                                                   static_cast<UINT32>(text.size()), view_.format_.Get(), 1e7f, 1e7f,
                                                   &layout)) &&
        layout->GetClusterMetrics(nullptr, 0, &count) == E_NOT_SUFFICIENT_BUFFER) {
        std::vector<DWRITE_CLUSTER_METRICS> metrics(count);
        if (SUCCEEDED(layout->GetClusterMetrics(metrics.data(), count, &count))) {
            for (const DWRITE_CLUSTER_METRICS& m : metrics)
                clusters.push_back({m.length, m.width, m.canWrapLineAfter != 0, m.isWhitespace != 0});
            return;
        }
    }
    // Nothing shaped: every unit its own cluster of no width, so the lines
    // still end.
    for (std::size_t i = 0; i < text.size(); ++i) clusters.push_back({1, 0, text[i] == u' ', text[i] == u' '});
}

std::u16string PreviewView::LineText(std::size_t line) {
    if (layout_.LayOut(text_, shaper_, line) <= line) return {};
    const std::size_t start = layout_.LineStart(line);
    return std::u16string(text_.Units().substr(start, layout_.LineStart(line + 1) - start));
}

int PreviewView::ViewHeight() const {
    RECT client{};
    GetClientRect(hwnd_, &client);
    return client.bottom;
}

// Lines that show, the last one perhaps in part.
std::size_t PreviewView::VisibleLines() const {
    return static_cast<std::size_t>(std::max(1, (ViewHeight() - margin_ + lineHeight_ - 1) / lineHeight_));
}

void PreviewView::UpdateScrollBar() {
    // Showing or hiding the bar narrows or widens the view, which lays the
    // text out again (WM_SIZE) and may change the number of lines: a second
    // round sets the bar for the new width.
    if (updatingScrollBar_ || !hwnd_) return;
    updatingScrollBar_ = true;
    for (int round = 0; round < 2; ++round) {
        const int height = ViewHeight();
        const std::size_t whole = WholeLines(height, lineHeight_, margin_);
        // Enough lines to tell whether the text is taller than the view.
        layout_.LayOut(text_, shaper_, top_ + whole);
        const std::size_t lines = layout_.EstimatedLines(text_);
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        if (TallerThanView(lines, height, lineHeight_, margin_)) {
            info.nMax = static_cast<int>(std::min<std::size_t>(lines - 1, INT_MAX / 2));
            info.nPage = static_cast<UINT>(whole);
            info.nPos = static_cast<int>(top_);
        } else {
            info.nPage = 1;  // a page that holds the whole range hides the bar
        }
        // Setting the bar redraws it, which takes Wine milliseconds: only
        // when it changed (typing seldom changes it).
        if (info.nMax == scrollInfo_.nMax && info.nPage == scrollInfo_.nPage && info.nPos == scrollInfo_.nPos) break;
        scrollInfo_ = info;
        const bool shown = (GetWindowLongW(hwnd_, GWL_STYLE) & WS_VSCROLL) != 0;
        SetScrollInfo(hwnd_, SB_VERT, &info, TRUE);
        if (shown == ((GetWindowLongW(hwnd_, GWL_STYLE) & WS_VSCROLL) != 0)) break;
    }
    updatingScrollBar_ = false;
    // WM_TIMER comes only when no other message waits: keys go first.
    if (!layout_.Complete() && format_) SetTimer(hwnd_, kLayOutTimer, USER_TIMER_MINIMUM, nullptr);
}

void PreviewView::LayOutWhileIdle() {
    const double deadline = NowMs() + kIdleStepMs;
    while (!layout_.Complete() && NowMs() < deadline && HIWORD(GetQueueStatus(QS_INPUT)) == 0)
        layout_.LayOut(text_, shaper_, layout_.LineCount() + 4);
    if (!layout_.Complete()) return;
    KillTimer(hwnd_, kLayOutTimer);
    UpdateScrollBar();  // the range exact now
}

void PreviewView::ScrollTo(std::size_t top) {
    const std::size_t whole = WholeLines(ViewHeight(), lineHeight_, margin_);
    // Only the lines up to the new view are laid out; the last line may
    // come up to the bottom, no further.
    const std::size_t count = layout_.LayOut(text_, shaper_, top + whole);
    if (layout_.Complete()) top = std::min(top, count > whole ? count - whole : 0);
    if (top == top_) return;
    top_ = top;
    UpdateScrollBar();
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void PreviewView::Scroll(int lines) {
    ScrollTo(lines < 0 ? top_ - std::min<std::size_t>(top_, static_cast<std::size_t>(-lines))
                       : top_ + static_cast<std::size_t>(lines));
}

void PreviewView::DrawLine(std::size_t line, float y) {
    const std::size_t start = layout_.LineStart(line), end = layout_.LineStart(line + 1);
    const std::u16string_view units = text_.Units().substr(start, end - start);
    // A line's layout holds no colours (the renderer takes them from the
    // document), so the layout of a line whose text is unchanged since the
    // last paint, with any colours, is drawn again as it is.
    ComPtr<IDWriteTextLayout> layout;
    for (auto& [text, cached] : shownLines_)
        if (cached && text == units) {
            layout = std::move(cached);
            break;
        }
    if (!layout) {
        RECT client{};
        GetClientRect(hwnd_, &client);
        if (FAILED(factory_->CreateTextLayout(reinterpret_cast<const wchar_t*>(units.data()),
                                              static_cast<UINT32>(units.size()), format_.Get(),
                                              static_cast<float>(std::max<LONG>(1, client.right - 2 * margin_)),
                                              static_cast<float>(lineHeight_), &layout)))
            return;
    }
    LineSource source{text_, start};
    Renderer renderer(*this);
    layout->Draw(&source, &renderer, static_cast<float>(margin_), y);
    renderer.Finish(static_cast<float>(margin_), source);
    paintedLines_.emplace_back(std::u16string(units), std::move(layout));
}

void PreviewView::Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    RECT client{};
    GetClientRect(hwnd_, &client);
    const SIZE size{std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom)};
    // Drawn off screen and copied in one piece: no white flash between keys.
    if (gdi_ && (!target_ || size.cx != targetSize_.cx || size.cy != targetSize_.cy)) {
        target_.Reset();
        if (SUCCEEDED(gdi_->CreateBitmapRenderTarget(dc, static_cast<UINT32>(size.cx), static_cast<UINT32>(size.cy),
                                                     &target_))) {
            target_->SetPixelsPerDip(1);
            targetSize_ = size;
        }
    }
    if (!target_) {
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        EndPaint(hwnd_, &ps);
        return;
    }
    HDC canvas = target_->GetMemoryDC();
    FillRect(canvas, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (format_) {
        const std::size_t end = top_ + VisibleLines();
        const std::size_t lines = std::min(end, layout_.LayOut(text_, shaper_, end));
        paintedLines_.clear();
        for (std::size_t line = top_; line < lines; ++line)
            DrawLine(line, static_cast<float>(margin_ + static_cast<int>(line - top_) * lineHeight_));
        shownLines_.swap(paintedLines_);
    }
    // The preview is a tab stop: it shows when it has the keyboard focus.
    if (GetFocus() == hwnd_) {
        RECT focus = client;
        InflateRect(&focus, -1, -1);
        SetTextColor(canvas, RGB(0, 0, 0));
        SetBkColor(canvas, RGB(255, 255, 255));
        DrawFocusRect(canvas, &focus);
    }
    BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left, ps.rcPaint.bottom - ps.rcPaint.top,
           canvas, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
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
            shownLines_.clear();  // laid out for the old width
            layout_.Reset(static_cast<float>(LOWORD(lParam) - 2 * margin_));
            UpdateScrollBar();
            InvalidateRect(hwnd_, nullptr, FALSE);
            return 0;
        case WM_TIMER:
            if (wParam != kLayOutTimer) break;
            LayOutWhileIdle();
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            InvalidateRect(hwnd_, nullptr, FALSE);  // the focus rectangle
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
            const int page = static_cast<int>(WholeLines(ViewHeight(), lineHeight_, margin_));
            Scroll(-notches * (perNotch == WHEEL_PAGESCROLL ? page : static_cast<int>(perNotch)));
            return 0;
        }
        case WM_VSCROLL: {
            const int page = static_cast<int>(WholeLines(ViewHeight(), lineHeight_, margin_));
            switch (LOWORD(wParam)) {
                case SB_LINEUP: Scroll(-1); break;
                case SB_LINEDOWN: Scroll(1); break;
                case SB_PAGEUP: Scroll(-page); break;
                case SB_PAGEDOWN: Scroll(page); break;
                case SB_TOP: ScrollTo(0); break;
                case SB_BOTTOM: ScrollTo(SIZE_MAX / 2); break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION: {
                    // The 32-bit position, not the 16 bits of wParam.
                    SCROLLINFO info{};
                    info.cbSize = sizeof info;
                    info.fMask = SIF_TRACKPOS;
                    GetScrollInfo(hwnd_, SB_VERT, &info);
                    ScrollTo(static_cast<std::size_t>(std::max(0, info.nTrackPos)));
                    break;
                }
            }
            return 0;
        }
        case WM_KEYDOWN: {
            const int page = static_cast<int>(WholeLines(ViewHeight(), lineHeight_, margin_));
            switch (wParam) {
                case VK_UP: Scroll(-1); return 0;
                case VK_DOWN: Scroll(1); return 0;
                case VK_PRIOR: Scroll(-page); return 0;
                case VK_NEXT: Scroll(page); return 0;
                case VK_HOME: ScrollTo(0); return 0;
                case VK_END: ScrollTo(SIZE_MAX / 2); return 0;
                case VK_TAB:
                    SendMessageW(GetAncestor(hwnd_, GA_ROOT), WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0, FALSE);
                    return 0;
            }
            break;
        }
        case WM_NCDESTROY: {
            HWND hwnd = std::exchange(hwnd_, nullptr);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

}  // namespace bbcolour::desktop::win32
