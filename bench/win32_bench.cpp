// Keystroke latency of the Win32 window under Wine: a key typed at the end
// of the input box, through EN_CHANGE and the handlers, to the code box
// painted and to the preview painted, at every size and shape; then the
// preview view alone at 100,000 characters. Medians of ROUNDS keys.
// bench/wine.sh builds and runs it; by hand, on an X display:
//   scripts/with-wine.sh build/windows/cross/desktop/win32/win32_bench.exe [ROUNDS]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bbcolour/colour_code.h"
#include "bbcolour/preview_html.h"
#include "handlers/handlers.h"
#include "win32/main_window.h"
#include "win32/wide_text.h"

using namespace bbcolour;
using namespace bbcolour::desktop;

namespace {

double Now() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1000.0 / frequency;  // ms
}

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Mixed CJK and Latin text, as the Linux benchmark types; with
// `lineLength` > 0 a line break (CR LF, as an EDIT holds it) after every
// `lineLength` characters.
std::u16string MixedText(int characters, int lineLength) {
    static const std::u16string pattern = u"彩色字体abc中文xyz论坛颜色def";
    std::u16string text;
    for (int i = 0; static_cast<int>(text.size()) < characters; ++i) {
        if (lineLength > 0 && i > 0 && i % lineLength == 0) text += u"\r\n";
        text += pattern[static_cast<std::size_t>(i) % pattern.size()];
    }
    text.resize(static_cast<std::size_t>(characters));
    return text;
}

struct KeyTimes {
    double handler, codePainted, previewPainted;
};

// Types one character at the end of the input box, as a key would arrive:
// WM_CHAR raises EN_CHANGE and the handlers run inside it.
KeyTimes TypeOneKey(MainWindow& window) {
    SendMessageW(window.InputBox(), EM_SETSEL, static_cast<WPARAM>(-1), -1);
    UpdateWindow(window.InputBox());
    const double start = Now();
    SendMessageW(window.InputBox(), WM_CHAR, L'x', 1);
    const double handled = Now();
    // Each box's paint is timed on its own and added to the handler's
    // time, as if it were the first painted after the key.
    UpdateWindow(window.CodeBox());
    const double code = Now();
    UpdateWindow(window.Browser().Handle());
    const double preview = Now();
    UpdateWindow(window.InputBox());
    Pump();
    return {handled - start, handled - start + code - handled, handled - start + preview - code};
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int rounds = std::max(1, argc > 1 ? _wtoi(argv[1]) : 3);
    const bool viewOnly = argc > 2 && std::wstring(argv[2]) == L"view";
    HINSTANCE instance = GetModuleHandleW(nullptr);
    RandomGenerator generator;
    MainWindow window(instance, generator);
    BindHandlers(window);
    ShowWindow(window.Handle(), SW_SHOW);
    UpdateWindow(window.Handle());
    Pump();

    std::printf("%-10s %-12s %12s %14s %16s %10s\n", "characters", "shape", "handler ms", "key->code ms",
                "key->preview ms", "set ms");
    for (const int lineLength : {0, 300}) {
        for (const int characters : {100, 1000, 10000}) {
            if (viewOnly) break;
            // The text but its last key, set in one step (one change), then
            // the keys typed one by one.
            const std::u16string text = MixedText(characters - 1, lineLength);
            const double setStart = Now();
            SetWindowTextW(window.InputBox(), reinterpret_cast<const wchar_t*>(text.c_str()));
            UpdateWindow(window.Handle());
            RedrawWindow(window.Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            Pump();
            const double set = Now() - setStart;
            std::vector<double> handler, code, preview;
            for (int round = 0; round < rounds; ++round) {
                const KeyTimes t = TypeOneKey(window);
                handler.push_back(t.handler);
                code.push_back(t.codePainted);
                preview.push_back(t.previewPainted);
            }
            std::printf("%-10d %-12s %12.1f %14.1f %16.1f %10.0f\n", characters,
                        lineLength ? "lines of 300" : "one line", Median(handler), Median(code), Median(preview),
                        set);
            std::fflush(stdout);
        }
    }
    SetWindowTextW(window.InputBox(), L"");
    Pump();

    // The preview view alone: what RenderPreview does on each key (convert
    // the code, replace the document) and the view's paint, without the
    // engine and the edit boxes. The same text in new colours, as when a
    // key is typed at the end (the lines that show are unchanged); then a
    // text changed at its start ("cold": every line that shows is laid out
    // anew); then the time until the view has laid out the whole text while
    // idle, and the End key after that.
    std::printf("\n%-10s %-12s %10s %12s %10s %14s %14s %16s %10s\n", "characters", "shape", "convert ms", "+replace ms",
                "+paint ms", "view alone ms", "cold view ms", "idle layout ms", "End ms");
    for (const int lineLength : {0, 300}) {
        for (const int characters : {1000, 10000, 100000}) {
            RandomGenerator colours;
            const Text typed = win32::TypedToText(MixedText(characters, lineLength));
            std::vector<double> replaced, painted, converted, view;
            for (int round = 0; round < std::max(rounds, 5); ++round) {
                Text code = GenerateColourCode(typed, colours);
                const double start = Now();
                Text html = ConvertCodeToHtml(code);
                const double convert = Now();
                window.Browser().Replace(std::move(html));
                const double replace = Now();
                UpdateWindow(window.Browser().Handle());
                const double paint = Now();
                converted.push_back(convert - start);
                replaced.push_back(replace - start);
                painted.push_back(paint - start);
                view.push_back(paint - convert);
                Pump();
            }
            std::vector<double> cold;
            for (int round = 0; round < std::max(rounds, 5); ++round) {
                Text changed = win32::TypedToText(std::u16string(1, round % 2 ? u'x' : u'y')) + typed;
                Text html = ConvertCodeToHtml(GenerateColourCode(changed, colours));
                const double start = Now();
                window.Browser().Replace(std::move(html));
                UpdateWindow(window.Browser().Handle());
                cold.push_back(Now() - start);
                Pump();
            }
            const double idleStart = Now();
            while (!window.Browser().FullyLaidOut()) {
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
                Pump();
            }
            const double idle = Now() - idleStart;
            const double endStart = Now();
            SendMessageW(window.Browser().Handle(), WM_KEYDOWN, VK_END, 0);
            UpdateWindow(window.Browser().Handle());
            const double end = Now() - endStart;
            Pump();
            std::printf("%-10d %-12s %10.1f %12.1f %10.1f %14.1f %14.1f %16.0f %10.1f\n", characters,
                        lineLength ? "lines of 300" : "one line", Median(converted), Median(replaced),
                        Median(painted), Median(view), Median(cold), idle, end);
            std::fflush(stdout);
        }
    }
    return 0;
}
