// GoogleTest main for widget tests that need no web engine: one application
// object.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();  // listing needs no display
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
