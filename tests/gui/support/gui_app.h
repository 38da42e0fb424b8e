#pragma once

#include "services/app_context.h"
#include "support/stand_in_server.h"
#include "support/test_app_context.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

namespace veyra {
class HostWindow;
class MockExamApp;
} // namespace veyra

namespace veyra::test {

struct GuiAppOptions {
    // A stand-in server over the sample data (the window talks to it), or none (a dead port).
    bool withServer = true;
    StandInServer::Options server;
    TimeLimits limits = shortShellStartDelay();
    // The clocks timed exams run on; empty for the system's.
    std::function<ExamClockReading()> examClock;

    static TimeLimits shortShellStartDelay() {
        TimeLimits shortened;
        shortened.shellStartDelay = std::chrono::milliseconds(10);
        return shortened;
    }
};

// The real window (host window, application, services) over a fresh test context, driven like
// a user would: find widgets by object name, click them, type, wait for what follows.
//
// The context's folders outlive restartWindow(), so a test can prepare stored state with the
// services, or close the window and open a new one the way a second start of the program would.
class GuiApp {
public:
    explicit GuiApp(GuiAppOptions options = {});
    ~GuiApp();
    GuiApp(const GuiApp&) = delete;
    GuiApp& operator=(const GuiApp&) = delete;

    TestAppContext& context() { return *_context; }
    StandInServer* server() { return _server.get(); }
    QUrl serverUrl() const;

    // Opens the window (the application starts), shown as the program shows it; false when it
    // was not exposed in time.
    bool openWindow();
    // The two halves of openWindow: the window built (the start-up begins) but not shown, and
    // shown.
    void createWindow();
    bool showWindow();
    // Closes the window and starts a new context over the same folders, as a new process would.
    void closeWindowAndRestart();
    HostWindow& window() { return *_window; }
    MockExamApp& app();
    bool isOpen() const { return _window != nullptr; }

    // Stores a signed-in session for `account` the way an earlier run would have left it: the
    // first start's reset done, a successful login, the scope selection saved (when given),
    // then a new context.
    void storeSession(const QString& account, const QString& password,
                      const QStringList& selection = {});

    // The visible widget of type T with `name` inside the window, or nullptr.
    template <class T = QWidget> T* find(const QString& name) const {
        if (!_window) {
            return nullptr;
        }
        const QList<T*> found = rootWidget()->template findChildren<T*>(name);
        for (T* widget : found) {
            if (widget->isVisible()) {
                return widget;
            }
        }
        return nullptr;
    }
    QWidget* rootWidget() const;

    // Runs the event loop until `condition` holds; false after `timeoutMs`.
    static bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000);
    // Delivers the calls queued so far (an opener resuming after its page closed, a click a
    // screen reader's press has just sent), so that whatever they do has happened.
    static void runQueuedCalls();
    // Waits until the after-frame callbacks registered so far have run: every deferred
    // notification has reached its listeners. False after the timeout.
    static bool waitForFrame();
    // Waits for a visible widget of that name and returns it (nullptr after the timeout).
    template <class T = QWidget> T* waitForWidget(const QString& name, int timeoutMs = 10000) {
        T* widget = nullptr;
        waitFor([&] { return (widget = find<T>(name)) != nullptr; }, timeoutMs);
        return widget;
    }

    // A left click in the middle of the widget, as the mouse does it.
    static void click(QWidget* widget);
    // Clicks the visible widget of that name, waiting for it to appear; false when it does not.
    bool click(const QString& name);
    // Opens the window signed in as the demo user with `selection` (storeSession) and waits
    // until the shell is alone on the stack: the bank of every selected scope fetched, or,
    // without a selection, the scope page that opens by itself closed again. False when a step
    // does not happen in time.
    bool openSignedInWithBank(const QStringList& selection);
    // Signs in through the login page with the demo account and waits for the shell.
    bool signInThroughLoginPage(const QString& account = QStringLiteral("demo"),
                                const QString& password = QStringLiteral("veyra2026"));

    static const QString demoAccount;
    static const QString demoPassword;

private:
    void _startContext();

    GuiAppOptions _options;
    std::unique_ptr<StandInServer> _server;
    std::unique_ptr<TestAppContext> _context;
    std::unique_ptr<HostWindow> _window;
};

} // namespace veyra::test
