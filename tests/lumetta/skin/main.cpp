// Test main: one QApplication for every test of the skin, at 96 dpi unless a
// test says otherwise.

#include <gtest/gtest.h>

#include <QApplication>

#include "platform/ui/Dpi.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::SetScreenDpi(96);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
