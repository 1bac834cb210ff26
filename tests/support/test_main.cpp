// Test entry point: a Qt core application exists for the whole run, so that the serial and
// network classes have an event dispatcher to live with.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include "engine/engine_parts.h"

int main(int argc, char** argv) {
    InstallEngineParts();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
