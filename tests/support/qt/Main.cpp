// The test main of every test executable that needs a Qt application: the
// application is made before GoogleTest reads its flags (Qt takes its own out
// of the command line first) and lives until the last test has ended.
//
// Compiled into each executable rather than into a library, so it makes the
// widest application that executable links, as Qt's own test main does: a
// widget test gets a QApplication, a picture test a QGuiApplication, and a
// test of messages and sockets stays on Qt Core.

#include <gtest/gtest.h>

#if defined(QT_WIDGETS_LIB)
#include <QApplication>
using TestApplication = QApplication;
#elif defined(QT_GUI_LIB)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv) {
    TestApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
