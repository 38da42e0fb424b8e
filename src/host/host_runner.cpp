/*
 * Takes the application's window from creation to the exit code or, when another instance is
 * already running, signals that one and shows a message instead. On the first path the window is
 * built hidden and centred, a listener for later starts is set up if this process owns the store,
 * and the showing is queued as a post-frame callback before the event loop starts. Both paths
 * report to stderr and flush at once.
 */
#include "host_runner.h"

#include "host_window.h"
#include "platform/running_instance.h"
#include "services/app_context.h"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <cstdio>
#include <exception>
#include <memory>

#ifdef Q_OS_WIN
#include "host/win/foreground.h"
#endif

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
    // Declared after window, so it is destroyed before the window it brings forward.
    std::unique_ptr<RunningInstanceListener> listener;
    if (AppContext::current().ownsStore()) {
        listener = std::make_unique<RunningInstanceListener>(
            AppContext::current().dataDir(), [shown = QPointer<HostWindow>(window.get())] {
                if (HostWindow* target = shown.data()) {
                    target->bringForward();
                }
                std::fprintf(stderr, "veyra_app: a later start brought the window forward\n");
                std::fflush(stderr);
            });
    }
    AppContext::current().frames().addPostFrameCallback(
        [shown = QPointer<HostWindow>(window.get())] {
            // The QPointer reads null once the window is gone, so a callback that runs late does
            // nothing.
            if (shown) {
                shown->showReady();
            }
        });
    const int code = application.exec();
    return code;
}

int handOverToRunningInstance() {
#ifdef Q_OS_WIN
    // Windows restricts which process may take the foreground, so the permission has to be given
    // before the other process is asked to use it.
    win::allowAnyProcessToComeForward();
#endif
    askRunningInstanceToComeForward(AppContext::defaultOptions().dataDir);
    const QString message = QStringLiteral("Veyra 已在运行，请使用已打开的窗口。");
    std::fprintf(stderr, "veyra_app: %s\n", message.toUtf8().constData());
    std::fflush(stderr);
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Veyra"), message, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("alreadyRunningMessage"));
    QAbstractButton* ok = box.button(QMessageBox::Ok);
    ok->setText(QStringLiteral("确定"));
    ok->setIcon(QIcon());
    box.exec();
    return 0;
}

} // namespace veyra
