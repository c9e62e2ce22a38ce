#include <QApplication>

#include <gtest/gtest.h>

// Widgets are tested on the offscreen platform unless the caller chose another
// (the X11 tests run under a real X server).
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
