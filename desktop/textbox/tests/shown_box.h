// A code box of the window's size, shown and focused, for the box's tests.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QTest>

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

}  // namespace bbcolour::desktop
