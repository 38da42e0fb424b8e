// The root page: what a start shows for each kind of saved session, the signed-in shell's work
// after its first frame, logout, and a start-up that fails.

#include "host_window.h"
#include "mock_exam_app.h"
#include "pages/app_root_page.h"
#include "services/app_settings_service.h"
#include "services/auth_service.h"
#include "services/question_bank_service.h"
#include "support/gui_app.h"
#include "support/gui_test_main.h"
#include "utils/blocking_wait.h"
#include "widgets/navigator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <nlohmann/json.hpp>

using veyra::AppRootPage;
using veyra::test::GuiApp;
using Shown = AppRootPage::Shown;

namespace {

// Everything the root page showed, in order.
struct ShownRecorder {
    // Filled by the connection below, so it holds only what was shown after the recorder was made.
    QList<Shown> kinds;
    QMetaObject::Connection connection;

    explicit ShownRecorder(AppRootPage* root)
        : connection(QObject::connect(root, &AppRootPage::shownChanged,
                                      [this](Shown kind) { kinds.append(kind); })) {}
    // The handler writes to this object. Without the disconnect, a page that outlives the recorder
    // would append to a destroyed list.
    ~ShownRecorder() { QObject::disconnect(connection); }
};

// A missing field gives a marker text instead of an empty one, so a comparison with the empty
// string cannot pass just because the field was not found.
QString fieldText(GuiApp& app, const QString& name) {
    auto* field = app.find<QLineEdit>(name);
    return field ? field->text() : QStringLiteral("<no field>");
}

} // namespace

// Each test builds its own GuiApp and prepares any saved session, server fault or blocked file
// before it opens the window, because the start-up acts on what it finds then. After that the
// tests wait for widgets by object name.
class AppRootPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void withoutSavedSessionTheLoginPageFollowsWithoutARequest() {
        GuiApp app;
        // Creating and showing are separate steps here, so that the starting screen can be checked
        // before the window is shown.
        app.createWindow();
        AppRootPage* root = app.app().rootPage();
        QCOMPARE(root->shown(), Shown::starting);
        QVERIFY(root->findChild<QWidget*>(QStringLiteral("startingScreen")));
        QVERIFY(app.showWindow());
        QVERIFY(app.waitForWidget(QStringLiteral("loginPage")));
        QCOMPARE(root->shown(), Shown::login);
        // With no saved session there is nothing to replay, so the login page must appear without
        // the server being asked.
        QCOMPARE(app.server()->requestCount(QStringLiteral("catalog")), 0);
    }

    void anAcceptedSessionGoesStraightToTheShell() {
        GuiApp app;
        app.storeSession(GuiApp::demoAccount, GuiApp::demoPassword);
        QVERIFY(app.openWindow());
        ShownRecorder recorder(app.app().rootPage());
        QVERIFY(app.waitForWidget(QStringLiteral("mainShellPage")));
        // The whole list is compared, so a login page shown briefly before the shell would fail
        // the test even though the shell came in the end.
        QCOMPARE(recorder.kinds, QList<Shown>{Shown::shell});
        QCOMPARE(app.app().rootPage()->shellKey(), QStringLiteral("shell_demo"));
        // The count is exact, so a repeated request fails the test just as a missing one does.
        QCOMPARE(app.server()->requestCount(QStringLiteral("catalog")), 2);
    }

    // Qt Test finds this function by its _data suffix and runs the test of the same name once for
    // each row.
    void aRefusedOrUnreachableReplayShowsTheLoginPagePrefilled_data() {
        QTest::addColumn<bool>("serverGone");
        QTest::newRow("refused") << false;
        QTest::newRow("unreachable") << true;
    }
    void aRefusedOrUnreachableReplayShowsTheLoginPagePrefilled() {
        QFETCH(bool, serverGone);
        GuiApp app;
        app.storeSession(GuiApp::demoAccount, GuiApp::demoPassword);
        // The session is stored while the server still accepts it. The fault comes afterwards, so
        // it is the replay at start-up that meets it.
        if (serverGone) {
            app.server()->terminate();
        } else {
            app.server()->setFaults(
                {{"accounts", {{"demo", {{"mode", "refuse"}, {"message", "账号已停用"}}}}}});
        }
        QVERIFY(app.openWindow());
        QVERIFY(app.waitForWidget(QStringLiteral("loginPage")));
        QCOMPARE(fieldText(app, QStringLiteral("accountField")), GuiApp::demoAccount);
        QCOMPARE(fieldText(app, QStringLiteral("passwordField")), GuiApp::demoPassword);
        // Filled-in fields must not count as a login: after a failed replay the user still has to
        // sign in.
        QVERIFY(!veyra::AuthService::instance().isLoggedIn());
    }

    void theFirstStartForgetsASavedLoginOnce() {
        GuiApp app;
        // A login saved by an earlier version: the one-time reset has never run.
        veyra::blockingWait(
            veyra::AuthService::instance().login(GuiApp::demoAccount, GuiApp::demoPassword));
        app.context().restart();
        // Taken after the direct login above, so that whatever the login itself requested is not
        // counted against the start.
        const int requestsBefore = app.server()->requestCount(QStringLiteral("catalog"));
        QVERIFY(app.openWindow());
        QVERIFY(app.waitForWidget(QStringLiteral("loginPage")));
        QCOMPARE(fieldText(app, QStringLiteral("accountField")), QString());
        QCOMPARE(fieldText(app, QStringLiteral("passwordField")), QString());
        // An unchanged count shows that the forgotten login was not tried against the server
        // first.
        QCOMPARE(app.server()->requestCount(QStringLiteral("catalog")), requestsBefore);
    }

    void withASelectionTheBankLoadsAfterTheFirstFrame() {
        GuiApp app;
        // The last argument is the saved selection. The tests that leave it out get the scope page
        // instead of a loaded bank.
        app.storeSession(GuiApp::demoAccount, GuiApp::demoPassword, {QStringLiteral("16")});
        QVERIFY(app.openWindow());
        QVERIFY(app.waitForWidget(QStringLiteral("mainShellPage")));
        QVERIFY(
            GuiApp::waitFor([] { return veyra::QuestionBankService::instance().hasQuestions(); }));
        QCOMPARE(app.server()->requestCount(QStringLiteral("by_scope")), 1);
        QVERIFY(veyra::QuestionBankService::instance().scopeListenerAttached());
        // A depth of 1 is the root page alone, so no scope page was opened over the shell.
        QCOMPARE(app.app().navigator()->depth(), 1);
    }

    void withoutASelectionTheScopePageOpensOverTheShell() {
        GuiApp app;
        app.storeSession(GuiApp::demoAccount, GuiApp::demoPassword);
        QVERIFY(app.openWindow());
        QVERIFY(app.waitForWidget(QStringLiteral("examScopePage")));
        veyra::Navigator* navigator = app.app().navigator();
        // The root page and the scope page above it make a depth of 2.
        QCOMPARE(navigator->depth(), 2);
        QCOMPARE(navigator->routeOf(navigator->top()), veyra::Route::fullScreenDialog);
        // Nothing is selected yet, so no questions may have been requested.
        QCOMPARE(app.server()->requestCount(QStringLiteral("by_scope")), 0);
    }

    void theShellWaitsForItsFirstFrameAndTheDelay() {
        GuiAppOptionsWithLongDelay options;
        GuiApp app(options.value);
        app.storeSession(GuiApp::demoAccount, GuiApp::demoPassword);
        QVERIFY(app.openWindow());
        QVERIFY(app.waitForWidget(QStringLiteral("mainShellPage")));
        QElapsedTimer sinceShell;
        sinceShell.start();
        // Checked as soon as the shell is found, before the delayed work is due: attaching the
        // listener must not wait for the delay.
        QVERIFY(veyra::QuestionBankService::instance().scopeListenerAttached());
        // Two seconds of delay after the shell's first frame, then the scope page comes (the
        // clock here starts when the shell is found, a little after the delay's own).
        QVERIFY(app.waitForWidget(QStringLiteral("examScopePage")));
        // The bound is 500 ms below the delay to allow for the late clock. If the shell is found
        // 300 ms after its first frame, about 1700 ms are measured and the test still passes.
        QVERIFY2(sinceShell.elapsed() >= 1500, qPrintable(QString::number(sinceShell.elapsed())));
    }

    // The delay of 1500 ms leaves time to click the button before the start-up reaches its own
    // opening of the scope page.
    void aScopePageOpenedDuringTheStartDelayIsTheOnlyOne() {
        GuiAppOptionsWithShortDelay options;
        GuiApp app(options.value);
        app.storeSession(GuiApp::demoAccount, GuiApp::demoPassword);
        QVERIFY(app.openWindow());
        QVERIFY(app.waitForWidget(QStringLiteral("examSetupButton")));
        QSignalSpy startupDone(app.app().rootPage(), &AppRootPage::shellStartupDone);
        // The user opens the scope page before the start-up would.
        GuiApp::click(app.find(QStringLiteral("examSetupButton")));
        veyra::Navigator* navigator = app.app().navigator();
        QTRY_COMPARE(navigator->depth(), 2);
        // wait() reports only a signal that arrives while it is waiting, so the click and the
        // depth check above have to finish before the start-up does.
        QVERIFY(startupDone.wait(10000));
        // Compared again once the start-up has finished: a second scope page would make the depth
        // 3.
        QCOMPARE(navigator->depth(), 2);
        QCOMPARE(navigator->top()->objectName(), QStringLiteral("examScopePage"));
    }

    void logoutDiscardsTheShellAndShowsTheLoginPage() {
        GuiApp app;
        app.storeSession(GuiApp::demoAccount, GuiApp::demoPassword, {QStringLiteral("16")});
        QVERIFY(app.openWindow());
        // A QPointer becomes null when its widget is destroyed, so the test can tell a deleted
        // shell from one that is merely hidden.
        QPointer<QWidget> shell = app.waitForWidget(QStringLiteral("postLoginShell"));
        QVERIFY(shell);
        QVERIFY(
            GuiApp::waitFor([] { return veyra::QuestionBankService::instance().hasQuestions(); }));
        veyra::blockingWait(veyra::AuthService::instance().logout());
        // The switch waits for the next frame.
        QCOMPARE(app.app().rootPage()->shown(), Shown::shell);
        QVERIFY(app.waitForWidget(QStringLiteral("loginPage")));
        // Waited for and not checked at once, as the shell may be destroyed a little after the
        // login page appears.
        QVERIFY(GuiApp::waitFor([&] { return shell.isNull(); }));
        QVERIFY(!veyra::QuestionBankService::instance().scopeListenerAttached());
        // A logout leaves the account field empty, unlike a refused replay, which fills it in.
        QCOMPARE(fieldText(app, QStringLiteral("accountField")), QString());
    }

    void logoutClosesThePagesOpenOverTheShell() {
        GuiApp app;
        // No selection is stored, so the start-up itself opens the scope page, and that is the
        // page the logout has to close.
        app.storeSession(GuiApp::demoAccount, GuiApp::demoPassword);
        QVERIFY(app.openWindow());
        QVERIFY(app.waitForWidget(QStringLiteral("examScopePage")));
        veyra::blockingWait(veyra::AuthService::instance().logout());
        QVERIFY(app.waitForWidget(QStringLiteral("loginPage")));
        // Back at 1, the scope page has left the navigator and is not just covered by the login
        // page.
        QCOMPARE(app.app().navigator()->depth(), 1);
    }

    void aNewAccountGetsAFreshShell() {
        GuiApp app;
        // The server must know the second account before the login page can sign in with it.
        app.server()->addAccount(QStringLiteral("second"), QStringLiteral("pass-2"));
        app.storeSession(GuiApp::demoAccount, GuiApp::demoPassword, {QStringLiteral("16")});
        QVERIFY(app.openWindow());
        QPointer<QWidget> first = app.waitForWidget(QStringLiteral("postLoginShell"));
        QVERIFY(first);
        veyra::blockingWait(veyra::AuthService::instance().logout());
        QVERIFY(app.waitForWidget(QStringLiteral("loginPage")));
        QVERIFY(app.signInThroughLoginPage(QStringLiteral("second"), QStringLiteral("pass-2")));
        QCOMPARE(app.app().rootPage()->shellKey(), QStringLiteral("shell_second"));
        // The key alone would not prove a fresh shell; the null pointer shows that the first
        // account's widget is gone and was not reused.
        QVERIFY(first.isNull());
    }

    void aFailedStartUpSaysSoAndCanBeRetried() {
        GuiApp app;
        // The preferences file cannot be written while a folder stands in its place.
        const QString blocker =
            QDir(app.context().dataDir()).filePath(QStringLiteral("preferences.journal"));
        app.context().restart();
        // The folder is made before the last restart, so the start that follows already finds it
        // in the file's place.
        QDir().mkpath(blocker);
        app.context().restart();
        QVERIFY(app.openWindow());
        QVERIFY(app.waitForWidget(QStringLiteral("startupFailedScreen")));
        QCOMPARE(app.app().rootPage()->shown(), Shown::startupFailed);
        auto* text = app.find<QLabel>(QStringLiteral("startupFailedText"));
        QVERIFY(text);
        QCOMPARE(text->text(), QStringLiteral("启动失败：无法读取或保存本机数据"));
        // The obstacle has to go before the click, or the retry would fail in the same way. The
        // same window then moves on to the login page without a new start.
        QVERIFY(QDir(blocker).removeRecursively());
        GuiApp::click(app.find(QStringLiteral("startupRetryButton")));
        QVERIFY(app.waitForWidget(QStringLiteral("loginPage")));
    }

private:
    // The lambda runs as the member is initialised, so declaring the struct is enough to get
    // options that differ from the defaults in this one delay.
    struct GuiAppOptionsWithShortDelay {
        veyra::test::GuiAppOptions value = [] {
            veyra::test::GuiAppOptions options;
            options.limits.shellStartDelay = std::chrono::milliseconds(1500);
            return options;
        }();
    };
    struct GuiAppOptionsWithLongDelay {
        veyra::test::GuiAppOptions value = [] {
            veyra::test::GuiAppOptions options;
            // Must stay above the 1500 ms that the test using it requires as the least time
            // measured.
            options.limits.shellStartDelay = std::chrono::milliseconds(2000);
            return options;
        }();
    };
};

// The include after this line is needed because the Q_OBJECT class is defined in a source file, so
// its generated code has to be compiled here.
VEYRA_GUI_TEST_MAIN(AppRootPageTest)
#include "app_root_page_test.moc"
