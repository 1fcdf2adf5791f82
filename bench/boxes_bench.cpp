// The two edit boxes on their own, at every size the window benchmark uses:
// a key in the input box (Qt's text box) until it is painted, and a new code
// set into the code box (ours) until it is painted, with the engine's time
// between them. Medians of 7 rounds.
//   scripts/with-xvfb.sh build/release/bench/boxes_bench [sizes]
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bbcolour/colour_code.h"
#include "mixed_text.h"
#include "textbox/text_box.h"
#include "window/input_box.h"
#include "window/main_window.h"
#include "window/text_codec.h"

using namespace bbcolour::desktop;

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::vector<int> sizes = {1000, 10000, 100000};
    if (argc > 1) {
        sizes.clear();
        for (const QString& size : QString(argv[1]).split(',')) sizes.push_back(size.toInt());
    }
    QWidget window;
    window.resize(330, 300);
    auto* input = new InputBox(&window);
    input->setGeometry(16, 24, 296, 104);
    auto* code = new TextBox(&window);
    code->setGeometry(16, 159, 296, 104);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    std::printf("%-10s %-13s %12s %12s %12s %12s\n", "characters", "shape", "input key", "engine", "code box",
                "all three");
    for (int characters : sizes) {
        for (int lineLength : {0, 300}) {
            input->setPlainText(MixedText(characters - 1, lineLength));
            input->moveCursor(QTextCursor::End);
            input->setFocus();
            bbcolour::RandomGenerator generator;
            std::vector<double> key, engine, box;
            for (int round = 0; round < 7; ++round) {
                QElapsedTimer timer;
                timer.start();
                QTest::keyClick(input, round % 2 ? Qt::Key_Backspace : Qt::Key_X);
                input->viewport()->repaint();
                key.push_back(timer.nsecsElapsed() / 1e6);
                timer.restart();
                const bbcolour::Text text = GetControlText(input);
                const bbcolour::Text markup = bbcolour::GenerateColourCode(text, generator);
                engine.push_back(timer.nsecsElapsed() / 1e6);
                timer.restart();
                SetControlText(code, markup);
                code->repaint();
                box.push_back(timer.nsecsElapsed() / 1e6);
            }
            std::printf("%-10d %-13s %9.1f ms %9.1f ms %9.1f ms %9.1f ms\n", characters,
                        lineLength ? "lines of 300" : "one line", Median(key), Median(engine), Median(box),
                        Median(key) + Median(engine) + Median(box));
        }
    }
    return 0;
}
