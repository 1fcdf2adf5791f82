// The Win32 preview view itself, with DirectWrite (under Wine in the
// cross-build): its font and size, where its lines break, and its scroll bar.
#include <gtest/gtest.h>

#include <string>

#include "bbcolour/colour_code.h"
#include "bbcolour/preview_html.h"
#include "win32/preview_view.h"
#include "win32/wide_text.h"

namespace bbcolour::desktop::win32 {
namespace {

// Each test gets a new parent window and a view at the preview's bounds, 296 by 152 pixels;
// TearDown destroys the view before its parent.
class PreviewViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent_ = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(parent_, nullptr);
        // The preview's size in the window at 96 DPI.
        view_ = std::make_unique<PreviewView>(parent_, GetModuleHandleW(nullptr), RECT{8, 16, 304, 168});
        // Fixes the DPI at 96, so the text is 16 pixels and the margins are 8.
        view_->SetDpi(96);
    }
    void TearDown() override {
        view_.reset();
        DestroyWindow(parent_);
    }

    // Shows `typed` as the program does: its markup converted to HTML.
    void Show(const std::u16string& typed) {
        RandomGenerator colours;
        view_->Replace(ConvertCodeToHtml(GenerateColourCode(TypedToText(typed), colours)));
    }
    bool ScrollBarShown() const { return (GetWindowLongW(view_->Handle(), GWL_STYLE) & WS_VSCROLL) != 0; }
    // Joins lines until the first empty one, which LineText gives past the end; 10,000 caps the
    // loop.
    std::u16string AllLines() {
        std::u16string all;
        for (std::size_t i = 0; i < 10000; ++i) {
            const std::u16string line = view_->LineText(i);
            if (line.empty()) break;
            all += line;
        }
        return all;
    }

    HWND parent_ = nullptr;
    std::unique_ptr<PreviewView> view_;
};

TEST_F(PreviewViewTest, DrawsInTheBrowsersDefaultSerifAtSixteenPixelsScaledByDpi) {
    const std::wstring family = view_->FontFamily();
    EXPECT_TRUE(family == L"Times New Roman" || family == L"Liberation Serif" || family == L"Nimbus Roman" ||
                family == L"Tinos" || family == L"DejaVu Serif" || family == L"Noto Serif");
    // 16 × dpi / 96 gives 24 pixels at 144 DPI and 32 at 192; the line height must lie between the
    // size and 1.6 times it.
    for (const auto& [dpi, size] : {std::pair{96u, 16.f}, {144u, 24.f}, {192u, 32.f}}) {
        view_->SetDpi(dpi);
        EXPECT_EQ(view_->FontSize(), size) << dpi;
        EXPECT_GE(view_->LineHeight(), size) << dpi;
        EXPECT_LE(view_->LineHeight(), size * 1.6f) << dpi;
    }
}

TEST_F(PreviewViewTest, BreaksACjkRunBetweenIdeographsAndAWordWiderThanTheLineAnywhere) {
    std::u16string cjk;
    // Sixty ideographs from a ten-character cycle, far wider than one 296-pixel line.
    for (int i = 0; i < 60; ++i) cjk += u"彩色字体中文论坛颜色"[i % 10];
    Show(u"abc " + cjk);
    const std::u16string first = view_->LineText(0);
    EXPECT_GT(first.size(), 4u) << "ideographs follow abc on its line, not pushed whole to the next";
    EXPECT_EQ(first.substr(0, 4), u"abc ");
    // 296 / 16 bounds the ideographs after "abc ", counting each as at least 16 pixels wide.
    EXPECT_LE(first.size(), 4u + 296 / 16) << "no more ideographs than the line holds";
    EXPECT_EQ(AllLines(), u"abc " + cjk);

    const std::u16string word(300, u'x');
    Show(u"a " + word + u" b");
    EXPECT_EQ(view_->LineText(0), u"a ");
    const std::u16string second = view_->LineText(1);
    EXPECT_GT(second.size(), 10u);
    EXPECT_LT(second.size(), 100u) << "the word breaks inside, where it stops fitting";
    EXPECT_EQ(AllLines(), u"a " + word + u" b");
}

TEST_F(PreviewViewTest, ShowsTheTextWithItsWhiteSpaceCollapsed) {
    Show(u"  a \t\n b  ");
    EXPECT_EQ(view_->ShownText(), L"a b");
}

TEST_F(PreviewViewTest, ShowsAScrollBarOnlyWhenTheTextIsTallerThanTheView) {
    Show(u"short");
    EXPECT_FALSE(ScrollBarShown());
    // 2,000 ideographs run to many more lines than the 152-pixel view holds.
    Show(std::u16string(2000, u'中'));
    ASSERT_TRUE(ScrollBarShown());
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(view_->Handle(), SB_VERT, &info));
    // nMax + 1 is the number of lines, nPage the lines the view shows whole.
    EXPECT_GT(info.nMax + 1, static_cast<int>(info.nPage));
    EXPECT_EQ(info.nPos, 0);
    // The bar, the keys and the wheel move the view.
    SendMessageW(view_->Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
    // A page down moves the top by nPage lines.
    EXPECT_EQ(view_->TopLine(), info.nPage);
    SendMessageW(view_->Handle(), WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(view_->TopLine(), 0u);
    SendMessageW(view_->Handle(), WM_KEYDOWN, VK_END, 0);
    info.fMask = SIF_ALL;
    GetScrollInfo(view_->Handle(), SB_VERT, &info);
    EXPECT_EQ(view_->TopLine(), static_cast<std::size_t>(info.nMax + 1 - static_cast<int>(info.nPage)))
        << "the last line at the bottom, the range exact once all is laid out";
    EXPECT_EQ(info.nPos, static_cast<int>(view_->TopLine()));
    // Short text again hides the bar and brings the view back to the top.
    Show(u"short again");
    EXPECT_FALSE(ScrollBarShown());
    EXPECT_EQ(view_->TopLine(), 0u);
}

}  // namespace
}  // namespace bbcolour::desktop::win32
