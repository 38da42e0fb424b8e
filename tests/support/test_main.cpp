#include <QCoreApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

// Every GoogleTest executable runs inside a QCoreApplication so that coroutines, timers and
// network replies have an event loop; standard paths point at test folders, never at the
// real user's files.
int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
