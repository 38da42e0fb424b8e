#pragma once

#include "mock_exam_app.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTest>

// The main of a GUI test: the application prepared as the program prepares it, standard paths
// in test mode (no test touches the user's files), then the test class.
#define VEYRA_GUI_TEST_MAIN(TestClass)                                                             \
    int main(int argc, char** argv) {                                                              \
        QStandardPaths::setTestModeEnabled(true);                                                  \
        QApplication application(argc, argv);                                                      \
        veyra::MockExamApp::prepare(application);                                                  \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
