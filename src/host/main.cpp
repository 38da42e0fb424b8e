#include "host_runner.h"
#include "mock_exam_app.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    veyra::MockExamApp::prepare(application);
    return veyra::runHost(application, [] { return new veyra::MockExamApp; });
}
