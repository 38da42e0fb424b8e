// The login page against the stand-in server: what each failure says, one request per login,
// the keyboard, the eye, the logo's size and the spacer above it.

#include "host_window.h"
#include "mock_exam_app.h"
#include "pages/login_page.h"
#include "support/gui_app.h"
#include "support/gui_test_main.h"
#include "widgets/busy_indicator.h"
#include "widgets/buttons.h"
#include "widgets/message_bar.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>
#include <QWindow>
#include <nlohmann/json.hpp>

using veyra::test::GuiApp;

namespace veyra {

namespace {

struct LoginWindow {
    GuiApp app;
    QLineEdit* account = nullptr;
    QLineEdit* password = nullptr;
    FilledButton* button = nullptr;

    // Opens no window yet, so a test can store a session or set server faults before open().
    explicit LoginWindow(test::GuiAppOptions options = {}) : app(std::move(options)) {}

    // False when the window does not open or one of the three controls is missing, so a QVERIFY on
    // the result stops the test before a null pointer is used.
    bool open() {
        if (!app.openWindow()) {
            return false;
        }
        // Only this lookup waits. The two after it expect their widgets to exist as soon as the
        // account field does.
        account = app.waitForWidget<QLineEdit>(QStringLiteral("accountField"));
        password = app.find<QLineEdit>(QStringLiteral("passwordField"));
        button = app.find<FilledButton>(QStringLiteral("loginButton"));
        return account && password && button;
    }

    MessageBar* messages() { return app.app().messageBar(); }
    // Taken from the server's own count, so it tells what arrived there, whatever the page shows.
    int catalogRequests() { return app.server()->requestCount(QStringLiteral("catalog")); }
    // Also true when no login has begun. It works as a wait for the end because submitting sets
    // the busy state at once, while the key or click is still being handled.
    bool waitUntilIdle() {
        return GuiApp::waitFor([this] { return !button->isBusy(); });
    }
};

} // namespace

// QtTest runs the slot ending in _data first and then calls the slot of the same name once for
// each row, with QFETCH reading the row's columns by name.
class LoginPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyFieldsAskForBothWithoutARequest() {
        LoginWindow login;
        QVERIFY(login.open());
        // Three spaces are typed and the password stays empty. The message shows that blanks count
        // as no account, and the last check shows that the field still keeps them as typed.
        QTest::keyClicks(login.account, QStringLiteral("   "));
        GuiApp::click(login.button);
        QVERIFY(GuiApp::waitFor([&] { return login.messages()->current().has_value(); }));
        QCOMPARE(login.messages()->current()->text, QStringLiteral("请输入账号和密码"));
        QCOMPARE(login.messages()->current()->duration, std::chrono::milliseconds(4000));
        QVERIFY(login.waitUntilIdle());
        // Counted after the button is idle again, so a request belonging to this click would have
        // been seen.
        QCOMPARE(login.catalogRequests(), 0);
        QCOMPARE(login.account->text(), QStringLiteral("   "));
    }

    // The fault column has three forms: empty leaves the server as it is, "gone" stops it, and
    // anything else is JSON that describes how it answers.
    void everyFailureEndsInOneMessage_data() {
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        // No fault is needed here, because the server itself refuses the password "wrong". The
        // reason code follows the message in brackets.
        QTest::newRow("wrong password") << QByteArray() << QStringLiteral("wrong")
                                        << QStringLiteral("账号或密码错误 (invalid_credentials)");
        QTest::newRow("refusal with a reason")
            << QByteArray(R"({"mode":"refuse","message":"账号已停用","reason":"disabled"})")
            << GuiApp::demoPassword << QStringLiteral("账号已停用 (disabled)");
        // Without a reason the brackets go as well, so no empty pair is left behind the message.
        QTest::newRow("refusal without a reason")
            << QByteArray(R"({"mode":"refuse","message":"账号已停用"})") << GuiApp::demoPassword
            << QStringLiteral("账号已停用");
        QTest::newRow("unreachable") << QByteArray("gone") << GuiApp::demoPassword
                                     << QStringLiteral("网络连接失败，请检查网络");
    }
    void everyFailureEndsInOneMessage() {
        QFETCH(QByteArray, fault);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        LoginWindow login;
        QVERIFY(login.open());
        // Must come before the JSON branch: "gone" is not valid JSON, and parse() would throw on
        // it.
        if (fault == "gone") {
            login.app.server()->terminate();
        } else if (!fault.isEmpty()) {
            // The fault hangs on the account name, so it takes effect only while
            // GuiApp::demoAccount is this same "demo".
            login.app.server()->setFaults(
                {{"accounts", {{"demo", nlohmann::ordered_json::parse(fault.toStdString())}}}});
        }
        QTest::keyClicks(login.account, GuiApp::demoAccount);
        QTest::keyClicks(login.password, password);
        QTest::keyClick(login.password, Qt::Key_Return);
        QVERIFY(login.waitUntilIdle());
        QVERIFY(login.messages()->current().has_value());
        QCOMPARE(login.messages()->current()->text, expected);
        // The failure is reported once: nothing waits behind the message on screen.
        QVERIFY(login.messages()->queued().isEmpty());
        // A failed login stays on the page with both fields as typed, so the user can correct one
        // and try again.
        QCOMPARE(login.account->text(), GuiApp::demoAccount);
        QCOMPARE(login.password->text(), password);
        QVERIFY(login.app.find(QStringLiteral("loginPage")));
    }

    void enterTwiceWhileBusySendsOneRequest() {
        test::GuiAppOptions options;
        // The stalled answer keeps the login busy, and this limit of 1500 ms ends it. The second
        // Return and the click have to fall within that time.
        options.limits.catalogRequest = std::chrono::milliseconds(1500);
        LoginWindow login(options);
        QVERIFY(login.open());
        login.app.server()->setFaults({{"accounts", {{"demo", {{"mode", "stall"}}}}}});
        QTest::keyClicks(login.account, GuiApp::demoAccount);
        QTest::keyClicks(login.password, GuiApp::demoPassword);
        QTest::keyClick(login.password, Qt::Key_Return);
        // Checked straight after the key, without a wait: the page must be busy before any further
        // input is handled, or a quick second Return could send another request.
        QVERIFY(login.button->isBusy());
        QVERIFY(!login.button->isEnabled());
        QVERIFY(login.button->busyIndicator()->isVisible());
        QCOMPARE(login.button->busyIndicator()->color(), QColor(Qt::white));
        // Return goes to the password field and not to the disabled button, so the page itself has
        // to ignore it. The click then tries the button's way.
        QTest::keyClick(login.password, Qt::Key_Return);
        GuiApp::click(login.button);
        QVERIFY(login.waitUntilIdle());
        QCOMPARE(login.catalogRequests(), 1);
        QVERIFY(login.button->isEnabled());
        QVERIFY(!login.button->busyIndicator()->isVisible());
    }

    void aSuccessfulLoginLeavesThePageToTheRoot() {
        LoginWindow login;
        QVERIFY(login.open());
        // The server has to recognise the account for the shell to appear, so reaching it shows
        // that the spaces around "demo" were not sent.
        QTest::keyClicks(login.account, QStringLiteral("  demo "));
        QTest::keyClicks(login.password, GuiApp::demoPassword);
        GuiApp::click(login.button);
        QVERIFY(login.app.waitForWidget(QStringLiteral("mainShellPage")));
        QVERIFY(!login.messages()->current().has_value());
        QCOMPARE(login.catalogRequests(), 1);
    }

    void theKeyboardGoesAccountPasswordButton() {
        LoginWindow login;
        QVERIFY(login.open());
        QVERIFY(GuiApp::waitFor([&] { return login.account->hasFocus(); }));
        // Return in the account field moves on to the password instead of submitting, which the
        // count of zero requests confirms.
        QTest::keyClick(login.account, Qt::Key_Return);
        QVERIFY(login.password->hasFocus());
        QCOMPARE(login.catalogRequests(), 0);
        QTest::keyClick(login.account, Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(login.account->hasFocus());
        QTest::keyClick(login.account, Qt::Key_Tab);
        QVERIFY(login.password->hasFocus());
        QTest::keyClick(login.password, Qt::Key_Tab);
        QVERIFY(login.button->hasFocus());
    }

    void theEyeShowsAndHidesThePassword() {
        LoginWindow login;
        QVERIFY(login.open());
        auto* eye = login.app.find<IconButton>(QStringLiteral("passwordVisibilityButton"));
        QVERIFY(eye);
        // The glyph shows the present state, while the accessible name tells what a press will do:
        // a hidden password goes with "显示密码".
        QCOMPARE(login.password->echoMode(), QLineEdit::Password);
        QCOMPARE(eye->glyph(), Glyph::visibilityOff);
        QCOMPARE(eye->accessibleName(), QStringLiteral("显示密码"));
        QTest::keyClicks(login.password, QStringLiteral("abc"));
        // displayText() is what the field paints, so three typed letters give three bullets, while
        // text() would still return "abc".
        QCOMPARE(login.password->displayText(), QStringLiteral("•••"));
        GuiApp::click(eye);
        QCOMPARE(login.password->echoMode(), QLineEdit::Normal);
        QCOMPARE(login.password->displayText(), QStringLiteral("abc"));
        QCOMPARE(eye->glyph(), Glyph::visibility);
        QCOMPARE(eye->accessibleName(), QStringLiteral("隐藏密码"));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(eye);
        QCOMPARE(accessible->role(), QAccessible::Button);
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // A press through the accessibility interface may take effect only once events run, so the
        // result is awaited.
        QVERIFY(GuiApp::waitFor([&] { return login.password->echoMode() == QLineEdit::Password; }));
    }

    void theControlsSpeakToScreenReaders() {
        LoginWindow login;
        QVERIFY(login.open());
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(login.button);
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->text(QAccessible::Name), QStringLiteral("登录"));
        QAccessibleInterface* account = QAccessible::queryAccessibleInterface(login.account);
        QCOMPARE(account->role(), QAccessible::EditableText);
        QCOMPARE(account->text(QAccessible::Name), QStringLiteral("账号"));
        QCOMPARE(QAccessible::queryAccessibleInterface(login.password)->text(QAccessible::Name),
                 QStringLiteral("密码"));
        // Both fields are empty, so this press has to end in the same message as a mouse click on
        // the button.
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(GuiApp::waitFor([&] { return login.messages()->current().has_value(); }));
        QCOMPARE(login.messages()->current()->text, QStringLiteral("请输入账号和密码"));
    }

    void thePublishButtonSaysItIsNotOpen() {
        LoginWindow login;
        QVERIFY(login.open());
        auto* publish = login.app.find<TextButton>(QStringLiteral("publishButton"));
        QVERIFY(publish);
        QCOMPARE(publish->text(), QStringLiteral("Corvane发布"));
        // It lies over the scrolling column and still takes the click.
        const QPoint centre = publish->mapTo(&login.app.window(), publish->rect().center());
        // childAt() takes window coordinates and returns the topmost child there, hence the
        // mapping of the button's centre. Any widget lying over that point would be returned
        // instead.
        QCOMPARE(login.app.window().childAt(centre), publish);
        GuiApp::click(publish);
        QCOMPARE(login.messages()->current()->text, QStringLiteral("发布功能暂未开放"));
        auto* version = login.app.find<QLabel>(QStringLiteral("loginVersion"));
        QVERIFY(version);
        QCOMPARE(version->text(), QStringLiteral("V1.1"));
        QCOMPARE(version->pos(), QPoint(16, 8));
    }

    // The rows follow the smaller of two widths: 1024 divided by the ratio, and the column, which
    // is 334 in a window of 390. At ratio 4, 1024 / 4 = 256 fits, giving 256 × 128; at ratio 2,
    // 512 does not fit, giving 334 × 167. The height is half the width.
    void theLogoIsShownPixelForPixelUntilTheColumnIsNarrower_data() {
        QTest::addColumn<double>("windowWidth");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QSizeF>("expected");
        QTest::newRow("390 at 1") << 390.0 << 1.0 << QSizeF(334, 167);
        QTest::newRow("390 at 2") << 390.0 << 2.0 << QSizeF(334, 167);
        QTest::newRow("390 at 4") << 390.0 << 4.0 << QSizeF(256, 128);
        QTest::newRow("1200 at 2") << 1200.0 << 2.0 << QSizeF(512, 256);
        QTest::newRow("1200 at 1") << 1200.0 << 1.0 << QSizeF(1024, 512);
    }
    void theLogoIsShownPixelForPixelUntilTheColumnIsNarrower() {
        QFETCH(double, windowWidth);
        QFETCH(double, ratio);
        QFETCH(QSizeF, expected);
        QCOMPARE(LoginPage::logoSizeFor(windowWidth, ratio), expected);
    }

    // Runs at the pixel ratio of the environment (CTest runs it at 1 and at 2).
    void theLogoFollowsTheWindowAndItsPixelRatio() {
        LoginWindow login;
        QVERIFY(login.open());
        auto* image = login.app.waitForWidget<QLabel>(QStringLiteral("loginLogoImage"));
        QVERIFY(image);
        const double ratio = login.app.window().devicePixelRatioF();
        const QSizeF expected = LoginPage::logoSizeFor(390, ratio);
        const QWidget* logoBox = login.app.find(QStringLiteral("loginLogo"));
        QVERIFY(logoBox);
        QCOMPARE(logoBox->size(), expected.toSize());
        // Holds as long as 1024 / ratio is at least 334, so at ratios 1 and 2. At ratio 4 the logo
        // would be 256 × 128.
        QCOMPARE(QSize(334, 167), expected.toSize());
        const QPixmap logo = image->pixmap();
        // A pixmap's size counts device pixels: at ratio 2, 334 × 167 becomes 668 × 334.
        QCOMPARE(logo.size(), (expected * ratio).toSize());
        QCOMPARE(logo.devicePixelRatio(), ratio);
    }

    void theLogoIsDecodedAgainOnAScreenWithAnotherPixelRatio() {
        if (QGuiApplication::screens().size() < 2) {
            QSKIP("needs a second screen of another pixel ratio: gui.login_page_test.two_screens");
        }
        LoginWindow login;
        QVERIFY(login.open());
        auto* image = login.app.waitForWidget<QLabel>(QStringLiteral("loginLogoImage"));
        QVERIFY(image);
        // The first screen must have ratio 1 and the second ratio 2 for the numbers in this test
        // to hold.
        QCOMPARE(image->pixmap().devicePixelRatio(), 1.0);
        QCOMPARE(image->pixmap().size(), QSize(334, 167));
        // The logo keeps its logical size on the second screen; only its pixels double.
        login.app.window().windowHandle()->setScreen(QGuiApplication::screens().at(1));
        // The new pixmap arrives after the screen change has been processed, so its ratio is
        // awaited. Its size can then be compared at once.
        QTRY_COMPARE(image->pixmap().devicePixelRatio(), 2.0);
        QCOMPARE(image->pixmap().size(), QSize(668, 334));
    }

    void theLogoWaitsForTheFirstFrame() {
        // In manual mode the first frame comes only with flushFrame(). The context is declared
        // before the page so that it outlives it.
        test::TestAppContext context({.limits = {},
                                      .serverBaseUrl = {},
                                      .frameMode = FrameScheduler::Mode::Manual,
                                      .withDocumentsFolder = true,
                                      .extraCaCertificates = {},
                                      .examClock = {}});
        LoginPage page;
        page.resize(390, 844);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto* logo = page.findChild<QStackedWidget*>(QStringLiteral("loginLogo"));
        QCOMPARE(logo->currentWidget(),
                 page.findChild<QWidget*>(QStringLiteral("loginLogoPlaceholder"))->parentWidget());
        // The box has its final size while the placeholder is shown, so the swap to the image does
        // not move the column below.
        QCOMPARE(logo->size(), QSize(334, 167));
        context.flushFrame();
        // Compared without a wait: the image must be in place when flushFrame() returns.
        QCOMPARE(logo->currentWidget(), page.findChild<QWidget*>(QStringLiteral("loginLogoImage")));
    }

    // The rows fit 8 plus a quarter of what is left after the logo and 304 more, never less than
    // 8. For 760 and 256, 200 is left, and 8 + 50 = 58; for 500 and 256 nothing is left, so 8.
    void theSpacerTakesAQuarterOfTheSpareHeight_data() {
        QTest::addColumn<double>("available");
        QTest::addColumn<double>("logo");
        QTest::addColumn<double>("expected");
        QTest::newRow("760 with 256") << 760.0 << 256.0 << 58.0;
        QTest::newRow("500 with 256") << 500.0 << 256.0 << 8.0;
        QTest::newRow("exactly full") << 560.0 << 256.0 << 8.0;
        QTest::newRow("one spare") << 561.0 << 256.0 << 8.25;
        QTest::newRow("window 844 with 167") << 844.0 << 167.0 << 101.25;
    }
    void theSpacerTakesAQuarterOfTheSpareHeight() {
        QFETCH(double, available);
        QFETCH(double, logo);
        QFETCH(double, expected);
        QCOMPARE(LoginPage::_topPaddingFor(available, logo), expected);
    }

    void theSavedLoginFormFillsTheFields() {
        LoginWindow login;
        login.app.storeSession(GuiApp::demoAccount, GuiApp::demoPassword);
        // A saved session would otherwise lead straight to the shell. The refusal keeps the login
        // page up so that its filled fields can be read.
        login.app.server()->setFaults(
            {{"accounts", {{"demo", {{"mode", "refuse"}, {"message", "x"}}}}}});
        QVERIFY(login.open());
        QCOMPARE(login.account->text(), GuiApp::demoAccount);
        QCOMPARE(login.password->text(), GuiApp::demoPassword);
    }
};

} // namespace veyra

VEYRA_GUI_TEST_MAIN(veyra::LoginPageTest)
#include "login_page_test.moc"
