// Test entry point of the window tests: a widget application exists for the whole run (the
// tests run with QT_QPA_PLATFORM=offscreen, so no display is needed).
#include <gtest/gtest.h>
#include <QApplication>

int main(int argc, char** argv) {
    // ctest's test discovery runs the program without the tests' environment; the window tests
    // never need a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
