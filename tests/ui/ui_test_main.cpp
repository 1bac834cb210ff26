// Entry point of the window tests: a widget application exists for the whole run (the tests run
// under QT_QPA_PLATFORM=offscreen).
#include <gtest/gtest.h>
#include <QApplication>

int main(int argc, char** argv) {
    // ctest sets the platform; the test discovery at build time runs without it and no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
