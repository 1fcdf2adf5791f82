// A code box of the window's size, shown and focused, for the box's tests.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QTest>

#include "bbcolour/charset.h"
#include "textbox/text_box.h"

namespace bbcolour::desktop {

class ShownBoxTest : public testing::Test {
protected:
    void SetUp() override {
        box_.resize(296, 104);
        box_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box_));
        box_.activateWindow();
        box_.setFocus();
    }
    TextBox box_{nullptr};
};

// The box's bytes for `text`, line breaks as they stand.
inline Text Bytes(const QString& text) {
    return charset::Utf16ToGb18030({reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())});
}

}  // namespace bbcolour::desktop
