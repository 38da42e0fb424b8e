#include "host_runner.h"

#include "host_window.h"
#include "services/app_context.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <cstdio>
#include <exception>
#include <memory>

namespace veyra {

namespace {

void reportFailure(const char* what) {
    std::fprintf(stderr, "veyra_app: the window cannot be created: %s\n", what);
    std::fflush(stderr);
}

} // namespace

int runHost(QApplication& application, const std::function<QWidget*()>& buildContent) {
    if (!QGuiApplication::primaryScreen()) {
        reportFailure("no screen");
        return 1;
    }
    std::unique_ptr<HostWindow> window;
    try {
        window = std::make_unique<HostWindow>(buildContent());
        // The native window exists, hidden, before the first frame.
        if (window->winId() == 0) {
            reportFailure("no native window");
            return 1;
        }
    } catch (const std::exception& failure) {
        reportFailure(failure.what());
        return 1;
    }
    window->centreOnPrimaryScreen();
    AppContext::current().frames().addPostFrameCallback(
        [shown = QPointer<HostWindow>(window.get())] {
            if (shown) {
                shown->showReady();
            }
        });
    const int code = application.exec();
    return code;
}

} // namespace veyra
