// Text for the console goes in pieces that never split a surrogate pair.
#include <gtest/gtest.h>

#include "windows_process.h"

namespace bbcolour::cli {
namespace {

TEST(ConsolePieceTest, EndsBetweenCharacters) {
    // a, U+1F600 (two units), b: a limit on each unit.
    const std::u16string text = u"a\U0001F600b";
    const struct {
        std::size_t most, piece;
    } cases[] = {{1, 1}, {2, 1}, {3, 3}, {4, 4}, {100, 4}};
    for (const auto& c : cases) EXPECT_EQ(ConsolePiece(text, c.most), c.piece) << "most " << c.most;
    // A pair at the very start goes whole, even past the limit.
    EXPECT_EQ(ConsolePiece(u"\U0001F600b", 1), 2u);
}

}  // namespace
}  // namespace bbcolour::cli
