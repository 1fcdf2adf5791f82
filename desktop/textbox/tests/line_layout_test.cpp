// The code box's lines without the widget: where lines start and end,
// positions and points, and Qt's steps through the text. Qt Gui only.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QString>
#include <utility>
#include <vector>

#include "textbox/line_layout.h"

namespace bbcolour::desktop {
namespace {

class LineLayoutTest : public testing::Test {
protected:
    // `text` laid out `width` pixels wide (by default wide enough for any line).
    void Lay(const QString& text, qreal width = 10000) {
        text_ = text;
        layout_.SetFont(font_);
        layout_.SetWidth(width);
        layout_.Invalidate(0);
    }
    std::vector<std::pair<int, int>> Lines() const {
        std::vector<std::pair<int, int>> lines;
        const int count = layout_.LastLineOfText() + 1;
        for (int i = 0; i < count; ++i) lines.emplace_back(layout_.Lines()[i].start, layout_.Lines()[i].next);
        return lines;
    }
    qreal Advance(const QString& text) const { return QFontMetricsF(font_).horizontalAdvance(text); }

    QFont font_;
    QString text_;
    LineLayout layout_{text_};
};

using Starts = std::vector<std::pair<int, int>>;  // each line's start and the next line's start

TEST_F(LineLayoutTest, LinesEndAtBreaksAndLineSeparatorsAndWrap) {
    const QString separator(QChar::LineSeparator);
    const std::pair<QString, Starts> cases[] = {
        {"ab cd\nef", {{0, 6}, {6, 8}}},
        {"ab\r\ncd\r", {{0, 4}, {4, 7}, {7, 7}}},  // a final break leaves an empty last line
        {"ab" + separator + "cd", {{0, 3}, {3, 5}}},
        {"ab" + separator, {{0, 3}, {3, 3}}},
        {"", {{0, 0}}},
    };
    for (const auto& [text, lines] : cases) {
        Lay(text);
        EXPECT_EQ(Lines(), lines) << text.toStdString();
    }
    // Narrower than "abcd efgh": it wraps after the space.
    Lay("abcd efgh", Advance("abcd ef"));
    EXPECT_EQ(Lines(), (Starts{{0, 5}, {5, 9}}));
    EXPECT_EQ(layout_.ShownLineAt(7), std::pair(5, 9));
    EXPECT_EQ(layout_.LineIndexAt(5), 1) << "a wrapped line's end is the next line's start";
}

TEST_F(LineLayoutTest, PointsAndPositions) {
    Lay("abc\ndef");
    ASSERT_EQ(layout_.LastLineOfText(), 1);
    const LineLayout::Line first = layout_.Lines()[0];
    const qreal middle = first.y + first.height / 2, second = layout_.Lines()[1].y + 1;
    struct Case {
        qreal x, y;
        int position;
    };
    const Case cases[] = {
        {-5, middle, 0},                                     // left of the text
        {Advance("ab") + 1, middle, 2},                       // just right of a boundary
        {1000, middle, 3},                                   // right of a line: its end, before the break
        {Advance("d") - 1, second, 5},                        // just left of a boundary
        {0, layout_.DocumentHeight() + 5, 7},               // below the last line: the end of the text
    };
    for (const Case& c : cases) EXPECT_EQ(layout_.PositionAt(c.x, c.y), c.position) << c.x << ", " << c.y;
    for (int position : {0, 1, 2, 3, 5}) EXPECT_EQ(layout_.PositionAt(layout_.CursorX(position) + 0.5, layout_.LineAt(position).y + 1), position);
}

TEST_F(LineLayoutTest, StepsByCharacterAndWord) {
    // "e" with a combining accent and an emoji are one character each; a CR
    // LF break is one step.
    Lay(QString::fromUtf8("e\u0301x 😀\r\nab cd"));
    const std::vector<int> characters = {0, 2, 3, 4, 6, 8, 9, 10, 11, 12, 13};
    for (std::size_t i = 0; i + 1 < characters.size(); ++i) {
        EXPECT_EQ(layout_.NextPosition(characters[i], false), characters[i + 1]) << characters[i];
        EXPECT_EQ(layout_.PreviousPosition(characters[i + 1], false), characters[i]) << characters[i + 1];
    }
    EXPECT_EQ(layout_.NextPosition(8, true), 11);
    EXPECT_EQ(layout_.PreviousPosition(13, true), 11);
    EXPECT_EQ(layout_.WordAt(12), std::pair(11, 13));
}

TEST_F(LineLayoutTest, AChangeLaysOutAgainFromTheLineAbove) {
    Lay("ab\ncd\nef");
    ASSERT_EQ(Lines(), (Starts{{0, 3}, {3, 6}, {6, 8}}));
    text_.replace(4, 1, "\n");  // "ab\nc\n\nef"
    layout_.Invalidate(4);
    EXPECT_EQ(Lines(), (Starts{{0, 3}, {3, 5}, {5, 6}, {6, 8}}));
}

}  // namespace
}  // namespace bbcolour::desktop

// Fonts need an application object; no window is shown.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
