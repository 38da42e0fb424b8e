#include "support/gui_app.h"

#include "host_window.h"
#include "mock_exam_app.h"
#include "services/app_context.h"
#include "services/app_settings_service.h"
#include "services/auth_service.h"
#include "services/question_bank_service.h"
#include "utils/blocking_wait.h"
#include "widgets/navigator.h"

#include <QApplication>
#include <QTest>

namespace veyra::test {

const QString GuiApp::demoAccount = QStringLiteral("demo");
const QString GuiApp::demoPassword = QStringLiteral("veyra2026");

GuiApp::GuiApp(GuiAppOptions options) : _options(std::move(options)) {
    if (_options.withServer) {
        _server = StandInServer::start(_options.server);
    }
    _startContext();
}

GuiApp::~GuiApp() {
    _window.reset();
    // Work the window started (a replay, a bank load) ends before its services go.
    QCoreApplication::processEvents();
    // _server is declared before _context, so it is destroyed later and outlives the services that
    // talk to it.
    _context.reset();
}

QUrl GuiApp::serverUrl() const {
    return _server ? _server->baseUrl() : QUrl(QStringLiteral("http://127.0.0.1:9"));
}

void GuiApp::_startContext() {
    TestAppContextOptions contextOptions;
    contextOptions.limits = _options.limits;
    contextOptions.serverBaseUrl = serverUrl();
    contextOptions.frameMode = FrameScheduler::Mode::Automatic;
    contextOptions.examClock = _options.examClock;
    _context = std::make_unique<TestAppContext>(contextOptions);
}

bool GuiApp::openWindow() {
    createWindow();
    return showWindow();
}

bool GuiApp::openSignedInWithBank(const QStringList& selection) {
    storeSession(demoAccount, demoPassword, selection);
    if (!openWindow() || !waitForWidget(QStringLiteral("mainShellPage"))) {
        return false;
    }
    Navigator* navigator = app().navigator();
    if (selection.isEmpty()) {
        if (!waitForWidget(QStringLiteral("examScopePage"))) {
            return false;
        }
        // The wait above ensures the scope page has opened; popping earlier could take a different
        // page off the stack.
        navigator->pop(navigator->top());
    } else {
        const QuestionBankService& bank = QuestionBankService::instance();
        // An idle bank alone proves nothing, as it is also idle before loading starts. With two
        // scopes selected, the count must reach 2 and the load must have settled. This branch
        // reads _server, so it needs withServer.
        const bool fetched = waitFor([&] {
            return _server->requestCount(QStringLiteral("by_scope")) >= selection.size() &&
                   !bank.isLoading() && !bank.inFlightReload();
        });
        if (!fetched) {
            return false;
        }
    }
    return waitFor([&] { return navigator->depth() == 1; });
}

void GuiApp::createWindow() {
    _window = std::make_unique<HostWindow>(new MockExamApp);
    _window->centreOnPrimaryScreen();
}

bool GuiApp::showWindow() {
    _window->showReady();
    return QTest::qWaitForWindowExposed(_window.get());
}

void GuiApp::closeWindowAndRestart() {
    if (_window) {
        _window->close();
        _window.reset();
    }
    // Queued work left by the window runs here, before restart() replaces the context it was
    // started under.
    QCoreApplication::processEvents();
    _context->restart();
}

MockExamApp& GuiApp::app() {
    // The cast is unchecked: it holds because createWindow() gives the window a MockExamApp as its
    // content. A window must be open.
    return *static_cast<MockExamApp*>(_window->content());
}

QWidget* GuiApp::rootWidget() const {
    return _window.get();
}

void GuiApp::storeSession(const QString& account, const QString& password,
                          const QStringList& selection) {
    AuthService& auth = AuthService::instance();
    blockingWait(auth.bootstrap());
    blockingWait(auth.login(account, password));
    // With an empty selection nothing is saved, and openSignedInWithBank() then expects the scope
    // page to open.
    if (!selection.isEmpty()) {
        AppSettingsService::instance().saveExamScope(selection);
    }
    _context->restart();
}

bool GuiApp::waitFor(const std::function<bool()>& condition, int timeoutMs) {
    return QTest::qWaitFor(condition, timeoutMs);
}

void GuiApp::runQueuedCalls() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

bool GuiApp::waitForFrame() {
    return waitFor([] { return !veyra::AppContext::current().frames().hasPending(); });
}

void GuiApp::click(QWidget* widget) {
    if (!widget) {
        // A missing widget is the test's failure; say so rather than crash on it.
        qFatal("GuiApp::click: the widget to click is not shown");
    }
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

bool GuiApp::click(const QString& name) {
    QWidget* widget = waitForWidget(name);
    if (!widget) {
        qWarning().noquote() << "No visible widget" << name << "to click";
        return false;
    }
    click(widget);
    return true;
}

bool GuiApp::signInThroughLoginPage(const QString& account, const QString& password) {
    // Only the first field is waited for; the other two must be visible by then, or the sign-in
    // fails at once.
    auto* accountField = waitForWidget<QWidget>(QStringLiteral("accountField"));
    auto* passwordField = find<QWidget>(QStringLiteral("passwordField"));
    auto* button = find<QAbstractButton>(QStringLiteral("loginButton"));
    if (!accountField || !passwordField || !button) {
        return false;
    }
    QTest::keyClicks(accountField, account);
    QTest::keyClicks(passwordField, password);
    click(button);
    return waitFor([this] { return find<QWidget>(QStringLiteral("mainShellPage")) != nullptr; });
}

} // namespace veyra::test
