// The "我的" tab: the account card, the scope card in its three states, changing the scopes
// through the scope page with the confirmation message, and logout behind its dialog.

#include "host_window.h"
#include "mock_exam_app.h"
#include "pages/about_page.h"
#include "pages/app_root_page.h"
#include "pages/main_shell_page.h"
#include "pages/mine_page.h"
#include "services/app_context.h"
#include "services/app_settings_service.h"
#include "services/auth_service.h"
#include "services/exam_scope_catalog.h"
#include "services/question_bank_service.h"
#include "support/gui_app.h"
#include "support/gui_test_main.h"
#include "theme.h"
#include "widgets/buttons.h"
#include "widgets/card.h"
#include "widgets/cartoon_avatar.h"
#include "widgets/message_bar.h"
#include "widgets/navigator.h"
#include "widgets/overlay_dialog.h"
#include "widgets/wrapped_text.h"

#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using veyra::AppSettingsService;
using veyra::AuthService;
using veyra::MessageStyle;
using veyra::test::GuiApp;

namespace {

// Checks the "我的" tab in a signed-in window: what its cards show, what the edit, about and logout
// controls open, and what is left once those are closed. All tests but one start with
// openMineTab() and read the page through small helpers that cope with a missing widget. A scope
// change goes from the scope page, or from a direct saveExamScope() call, through the settings'
// notification to the card, so the tests wait for the new titles. The logout test goes on to
// restart the app and sign in again.
const QString updatedMessage = QStringLiteral("考试范围已更新，正在同步题库…");

// The demo user signed in with `selection`, the bank loaded, on the "我的" tab with nothing open
// above the shell and no message on screen.
bool openMineTab(GuiApp& app, const QStringList& selection) {
    // The steps depend on each other and stop at the first that fails: sign in with the bank
    // loaded, select tab 3, then wait for its page.
    if (!app.openSignedInWithBank(selection) || !app.click(QStringLiteral("navTab3")) ||
        !app.waitForWidget(QStringLiteral("minePage"))) {
        return false;
    }
    // Dismissing a message can bring up the next one in the queue, so this repeats until none is
    // left. Later checks read the bar and must not meet a message from the sign-in.
    while (app.app().messageBar()->current()) {
        app.app().messageBar()->dismissCurrent();
    }
    return true;
}

// The text in angle brackets stands for a missing widget, so a failed comparison says what was
// wrong.
QString accountText(GuiApp& app) {
    auto* text = app.find<veyra::WrappedText>(QStringLiteral("accountText"));
    return text ? text->text() : QStringLiteral("<no account text>");
}

// The label also tells the state: "设置" while no scope is chosen, "修改" once one is.
QString editLabel(GuiApp& app) {
    auto* button = app.find<veyra::TextButton>(QStringLiteral("examScopeEditButton"));
    return button ? button->text() : QStringLiteral("<no edit button>");
}

// Titles come in the order of the widget tree, which the tests on selection order rely on. An
// empty list means that the card names no scope, while "<no section>" means that the card itself
// is missing.
QStringList shownTitles(GuiApp& app) {
    QStringList titles;
    auto* section = app.find(QStringLiteral("examScopeSection"));
    if (!section) {
        return {QStringLiteral("<no section>")};
    }
    for (auto* title :
         section->findChildren<veyra::WrappedText*>(QStringLiteral("examScopeTitle"))) {
        // findChildren() also returns hidden widgets, so titles that are not on screen are left
        // out here.
        if (title->isVisible()) {
            titles.append(title->text());
        }
    }
    return titles;
}

// A missing label and an empty one both give an empty text, which the tests read as no state
// sentence being shown.
QString stateText(GuiApp& app) {
    auto* label = app.find<QLabel>(QStringLiteral("examScopeStateText"));
    return label ? label->text() : QString();
}

// Null when no dialog is found. The tests wait for that null after an answer, and look the dialog
// up again instead of keeping an old pointer.
veyra::OverlayDialog* logoutDialog(GuiApp& app) {
    return app.find<veyra::OverlayDialog>(QStringLiteral("logoutDialog"));
}

// True only when all five keys are absent. A false result therefore says that at least one is
// left, not that the whole session is.
bool savedSessionGone(GuiApp& app) {
    veyra::PreferencesStore& preferences = app.context()->preferences();
    for (const char* key : {"auth_username", "auth_password", "auth_catalog_json",
                            "login_form_username", "login_form_password"}) {
        if (preferences.getString(QString::fromLatin1(key))) {
            return false;
        }
    }
    return true;
}

// Presses `widget` through its accessibility interface; false when it offers no actions.
bool press(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QAccessibleActionInterface* actions = accessible ? accessible->actionInterface() : nullptr;
    if (!actions) {
        return false;
    }
    // The press may be carried out later, when events run, so callers wait for its effect.
    actions->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

} // namespace

// Every test builds its own GuiApp and finds widgets by object name, so renaming one in the pages
// breaks the lookups here.
class MinePageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theCardsShowTheAccountAndTheSelectionInItsOrder() {
        GuiApp app;
        QVERIFY(openMineTab(app, {QStringLiteral("16")}));
        QCOMPARE(shownTitles(app), QStringList{QStringLiteral("人体损伤程度鉴定")});
        // Chosen in this order: the list keeps it once the settings report the change.
        AppSettingsService::instance().saveExamScope(
            {QStringLiteral("17"), QStringLiteral("16"), QStringLiteral("41")});
        // Only the change from one title to three is awaited. The order is compared further down,
        // where a difference is reported instead of a timeout.
        QVERIFY(GuiApp::waitFor([&] { return shownTitles(app).size() == 3; }));
        QCOMPARE(accountText(app), QStringLiteral("demo"));
        auto* caption = app.find<QLabel>(QStringLiteral("accountCaption"));
        QCOMPARE(caption->text(), QStringLiteral("当前账号"));
        QCOMPARE(caption->font().pixelSize(), 13);
        QCOMPARE(app.find(QStringLiteral("accountText"))->font().pixelSize(), 18);
        QCOMPARE(editLabel(app), QStringLiteral("修改"));
        // 17, 16 and 41 were saved, and the titles follow in that order. Sorted by number,
        // "人体损伤程度鉴定" for 16 would come first.
        QCOMPARE(shownTitles(app),
                 (QStringList{QStringLiteral("人体残疾等级鉴定"),
                              QStringLiteral("人体损伤程度鉴定"), QStringLiteral("笔迹鉴定")}));
        QVERIFY(stateText(app).isEmpty());
        auto* bullet = app.find<veyra::WrappedText>(QStringLiteral("examScopeBullet"));
        QCOMPARE(bullet->text(), QStringLiteral("• "));

        // Each title is a static text for screen readers; the bullet says nothing.
        auto* title = app.find(QStringLiteral("examScopeTitle"));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(title);
        QCOMPARE(accessible->role(), QAccessible::StaticText);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("人体残疾等级鉴定"));
        QVERIFY(QAccessible::queryAccessibleInterface(bullet)->text(QAccessible::Name).isEmpty());

        // A new selection replaces the old one: 17 and 16 must go, 41 stays and 66 is added. Rows
        // left over from before would make the lists differ.
        AppSettingsService::instance().saveExamScope({QStringLiteral("41"), QStringLiteral("66")});
        QVERIFY(GuiApp::waitFor([&] {
            return shownTitles(app) ==
                   QStringList{QStringLiteral("笔迹鉴定"), QStringLiteral("图像真实性鉴定")};
        }));
    }

    void withoutAnAccountTheCardSaysNotLoggedIn() {
        GuiApp app;
        // No one has logged in in this context: the settings hold no account and no selection.
        veyra::MinePage page;
        // No host window holds this page, so the test sets its size and shows it itself.
        page.resize(390, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The page is not part of the app's window, so its widgets are looked up from the page.
        auto* account = page.findChild<veyra::WrappedText*>(QStringLiteral("accountText"));
        QCOMPARE(account->text(), QStringLiteral("未登录"));
        auto* edit = page.findChild<veyra::TextButton*>(QStringLiteral("examScopeEditButton"));
        QCOMPARE(edit->text(), QStringLiteral("设置"));
        auto* state = page.findChild<QLabel*>(QStringLiteral("examScopeStateText"));
        QCOMPARE(state->text(), QStringLiteral("尚未设置考试范围，请点击「设置」进行选择"));
    }

    // Goes through the three states in turn: no selection, a selection with titles, and a
    // selection whose titles can no longer be found.
    void theScopeCardFollowsTheConfiguredState() {
        GuiApp app;
        QVERIFY(openMineTab(app, {}));
        QCOMPARE(editLabel(app), QStringLiteral("设置"));
        QCOMPARE(stateText(app), QStringLiteral("尚未设置考试范围，请点击「设置」进行选择"));
        auto* state = app.find<QLabel>(QStringLiteral("examScopeStateText"));
        QCOMPARE(state->palette().color(QPalette::WindowText),
                 QColor::fromRgba(veyra::theme::grey));
        QCOMPARE(state->font().pixelSize(), 14);
        // The state sentence and the titles exclude each other: here there is a sentence and no
        // title, and after the save it is the other way round.
        QVERIFY(shownTitles(app).isEmpty());

        AppSettingsService::instance().saveExamScope({QStringLiteral("16")});
        QVERIFY(GuiApp::waitFor([&] { return editLabel(app) == QStringLiteral("修改"); }));
        QVERIFY(GuiApp::waitFor(
            [&] { return shownTitles(app) == QStringList{QStringLiteral("人体损伤程度鉴定")}; }));
        QVERIFY(stateText(app).isEmpty());
        // The accessible name has to follow the new label, or a screen reader would still announce
        // "设置".
        QCOMPARE(
            QAccessible::queryAccessibleInterface(app.find(QStringLiteral("examScopeEditButton")))
                ->text(QAccessible::Name),
            QStringLiteral("修改"));

        // The catalog no longer knows the selected scope: configured, but no leaf to name.
        veyra::ExamScopeCatalog::instance().clear();
        // Leaves the tab and comes back, so that the card is brought up to date with the emptied
        // catalog.
        QVERIFY(app.click(QStringLiteral("navTab0")));
        QVERIFY(app.click(QStringLiteral("navTab3")));
        QVERIFY(app.waitForWidget(QStringLiteral("minePage")));
        // The button follows the settings, which still hold scope 16, while the titles come from
        // the catalog. So "修改" stands beside a card that names nothing.
        QCOMPARE(editLabel(app), QStringLiteral("修改"));
        QCOMPARE(stateText(app), QStringLiteral("已配置（无叶子项）"));
        QVERIFY(shownTitles(app).isEmpty());
    }

    // The rows in rowsToOpen are clicked in order to bring the check box into reach. An empty
    // bankMessage means that the scope page leaves no message of its own.
    void aConfirmedScopeChangeIsFollowedByTheFloatingMessage_data() {
        QTest::addColumn<QStringList>("rowsToOpen");
        QTest::addColumn<QString>("scopeToTick");
        QTest::addColumn<QString>("bankMessage");
        QTest::addColumn<QStringList>("titlesAfter");
        // Scope 88 has no questions: the scope page leaves the bank's note, then ours follows.
        QTest::newRow("after the scope page's message")
            << QStringList{QStringLiteral("scopeRow_category_3"),
                           QStringLiteral("scopeRow_field_3_3")}
            << QStringLiteral("scopeCheck_88")
            << QStringLiteral("生态系统环境损害鉴定：该执业范围暂无试题")
            << QStringList{QStringLiteral("人体损伤程度鉴定"),
                           QStringLiteral("生态系统环境损害鉴定")};
        QTest::newRow("alone") << QStringList{QStringLiteral("scopeRow_field_0_1")}
                               << QStringLiteral("scopeCheck_17") << QString()
                               << QStringList{QStringLiteral("人体损伤程度鉴定"),
                                              QStringLiteral("人体残疾等级鉴定")};
    }
    void aConfirmedScopeChangeIsFollowedByTheFloatingMessage() {
        QFETCH(QStringList, rowsToOpen);
        QFETCH(QString, scopeToTick);
        QFETCH(QString, bankMessage);
        QFETCH(QStringList, titlesAfter);
        GuiApp app;
        QVERIFY(openMineTab(app, {QStringLiteral("16")}));
        veyra::Navigator* navigator = app.app().navigator();
        veyra::MessageBar* bar = app.app().messageBar();

        QVERIFY(app.click(QStringLiteral("examScopeEditButton")));
        QVERIFY(app.waitForWidget(QStringLiteral("examScopePage")));
        // An ordinary page over the shell, not a full-screen dialog.
        QCOMPARE(navigator->routeOf(navigator->top()), veyra::Route::page);
        for (const QString& row : rowsToOpen) {
            // The order matters: for scope 88 the category row has to be open before the field row
            // below it can be clicked.
            QVERIFY(app.click(row));
        }
        QVERIFY(app.click(scopeToTick));
        QVERIFY(app.click(QStringLiteral("examScopeConfirmButton")));
        QVERIFY(GuiApp::waitFor([&] { return navigator->depth() == 1; }));
        // The page may be gone before the message is posted, so the message is awaited too. The
        // condition covers both rows of the table: ours is on screen, or something waits behind
        // another message.
        QVERIFY(GuiApp::waitFor([&] {
            return bar->current() &&
                   (bar->current()->text == updatedMessage || !bar->queued().isEmpty());
        }));

        veyra::BarMessage floating;
        if (!bankMessage.isEmpty()) {
            QCOMPARE(bar->current()->text, bankMessage);
            QCOMPARE(bar->current()->style, MessageStyle::standard);
            // With scope 88 the bank's note is on screen and ours is the only one behind it, so
            // the first entry of the queue is the one to examine.
            QCOMPARE(bar->queued().size(), 1);
            floating = bar->queued().front();
        } else {
            QVERIFY(bar->queued().isEmpty());
            // A copy, like the one taken from the queue, so the checks below do not depend on what
            // the bar shows by then.
            floating = *bar->current();
        }
        QCOMPARE(floating.text, updatedMessage);
        QCOMPARE(floating.style, MessageStyle::floatingSuccess);
        QCOMPARE(floating.duration, std::chrono::milliseconds(4000));
        // The list follows the save's notification, in selection order.
        QVERIFY(GuiApp::waitFor([&] { return shownTitles(app) == titlesAfter; }));
        // The card and the service have to agree: scope 16 was there first, so its title stays
        // ahead of the one just ticked.
        QCOMPARE(AppSettingsService::instance().selectedScopeTitles(), titlesAfter);
    }

    void theFloatingMessageIsWhiteOnTranslucentGreenAboveTheTabs() {
        GuiApp app;
        QVERIFY(openMineTab(app, {QStringLiteral("16")}));
        veyra::MessageBar* bar = app.app().messageBar();
        // Put on the bar directly, without a scope change, so only its place and its look are
        // tested.
        bar->showMessage(updatedMessage, MessageStyle::floatingSuccess);
        QVERIFY(bar->isVisible());
        auto* label = bar->findChild<QLabel*>(QStringLiteral("messageBarText"));
        QCOMPARE(label->text(), updatedMessage);
        QCOMPARE(label->font().pixelSize(), 14);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));
        QWidget* window = &app.window();
        // It stays above the navigation bar.
        const QRect barBox(bar->mapTo(window, QPoint(0, 0)), bar->size());
        const QRect nav(app.find(QStringLiteral("bottomNav"))->mapTo(window, QPoint(0, 0)),
                        app.find(QStringLiteral("bottomNav"))->size());
        // bottom() is the last row inside the bar, so the row after it is the first of the
        // navigation bar: the two touch without a gap.
        QCOMPARE(barBox.bottom() + 1, nav.top());

        QTest::qWait(20);
        const QImage shown = window->grab().toImage();
        // The second picture is taken without the bar and shows what lies under it. The expected
        // colour is mixed from that, so the page must not change between the two grabs.
        bar->hide();
        const QImage behind = window->grab().toImage();
        bar->show();
        const qreal ratio = shown.devicePixelRatio();
        // Inside the panel, left of the text.
        const QPoint panelPoint = barBox.topLeft() + QPoint(16, barBox.height() / 2);
        // The grabbed picture counts device pixels and the widget positions do not. At ratio 2 the
        // point (16, 24) is read at (32, 48).
        const QPoint device(qRound(panelPoint.x() * ratio), qRound(panelPoint.y() * ratio));
        const QColor actual = shown.pixelColor(device);
        const QColor under = behind.pixelColor(device);
        const QColor green = QColor::fromRgba(0xFF43A047);
        // The panel covers 88 percent of what is behind it. The red part of the green is 67, so
        // over white it gives 0.88 × 67 + 0.12 × 255 = 89.56, rounded to 90.
        const auto blend = [](int top, int bottom) { return qRound(0.88 * top + 0.12 * bottom); };
        const QColor expected(blend(green.red(), under.red()), blend(green.green(), under.green()),
                              blend(green.blue(), under.blue()));
        // Each channel may be off by 2, which leaves room for rounding when the panel is painted.
        QVERIFY2(std::abs(actual.red() - expected.red()) <= 2 &&
                     std::abs(actual.green() - expected.green()) <= 2 &&
                     std::abs(actual.blue() - expected.blue()) <= 2,
                 qPrintable(actual.name() + QStringLiteral(" vs ") + expected.name()));
        // The text itself is drawn in white.
        const QRect textBox(label->mapTo(window, QPoint(0, 0)), label->size());
        int brightest = 0;
        for (int y = qRound(textBox.top() * ratio); y < qRound(textBox.bottom() * ratio); ++y) {
            for (int x = qRound(textBox.left() * ratio); x < qRound(textBox.right() * ratio); ++x) {
                const QColor pixel = shown.pixelColor(x, y);
                // The smallest channel tells how near a pixel is to white: the panel's green (67,
                // 160, 71) counts as 67 only, pure white as 255. The largest such value over the
                // text's box is kept.
                brightest =
                    std::max(brightest, std::min({pixel.red(), pixel.green(), pixel.blue()}));
            }
        }
        // 245 and not 255, because smoothed strokes need not cover a whole pixel.
        QVERIFY2(brightest >= 245, qPrintable(QString::number(brightest)));
    }

    void closingTheScopePageWithItsCloseButtonShowsNoMessage() {
        GuiApp app;
        QVERIFY(openMineTab(app, {QStringLiteral("16")}));
        QVERIFY(app.click(QStringLiteral("examScopeEditButton")));
        // Scope 17 is ticked so that there is a change to lose. Closing must drop it, and the card
        // still names scope 16 alone.
        QVERIFY(app.click(QStringLiteral("scopeRow_field_0_1")));
        QVERIFY(app.click(QStringLiteral("scopeCheck_17")));
        QVERIFY(app.click(QStringLiteral("examScopeCloseButton")));
        QVERIFY(GuiApp::waitFor([&] { return app.app().navigator()->depth() == 1; }));
        // Runs what is still queued, so a message posted late would be seen by the next check.
        GuiApp::runQueuedCalls();
        QVERIFY(!app.app().messageBar()->current());
        QCOMPARE(shownTitles(app), QStringList{QStringLiteral("人体损伤程度鉴定")});
        // The button works again after the page came back.
        QVERIFY(app.click(QStringLiteral("examScopeEditButton")));
        QVERIFY(app.waitForWidget(QStringLiteral("examScopePage")));
    }

    void theAboutPageTellsTheVersionTheFoldersAndTheLicences() {
        GuiApp app;
        QVERIFY(openMineTab(app, {QStringLiteral("16")}));
        auto* entry = app.find<QAbstractButton>(QStringLiteral("aboutEntry"));
        QVERIFY(entry);
        QCOMPARE(entry->accessibleName(), QStringLiteral("关于 Veyra"));
        // The entry is reached with the Tab key, while a mouse click does not move the focus to
        // it.
        QCOMPARE(entry->focusPolicy(), Qt::TabFocus);
        QVERIFY(press(entry));
        QVERIFY(app.waitForWidget(QStringLiteral("aboutPage")));
        QCOMPARE(app.find<QLabel>(QStringLiteral("aboutVersion"))->text(),
                 QStringLiteral("版本 1.1.0+2"));
        const QString dataDir = veyra::AppContext::current().dataDir();
        const QString logDir = QDir(dataDir).filePath(QStringLiteral("logs"));
        // The label shows the path with the platform's separators. The folder opener further down
        // receives it with Qt's own.
        QCOMPARE(app.find<QLabel>(QStringLiteral("aboutDataFolder"))->text(),
                 QDir::toNativeSeparators(dataDir));
        QCOMPARE(app.find<QLabel>(QStringLiteral("aboutLogFolder"))->text(),
                 QDir::toNativeSeparators(logDir));
        QStringList licences;
        for (QLabel* line :
             app.rootWidget()->findChildren<QLabel*>(QStringLiteral("aboutLicenceLine"))) {
            licences.append(line->text());
        }
        // Only the presence of the two lines is checked, so other licences can be added in any
        // order.
        QVERIFY(licences.contains(QStringLiteral("Qt 6（Core、Network、Gui、Widgets）：GNU LGPL "
                                                 "3.0，动态链接")));
        QVERIFY(
            licences.contains(QStringLiteral("Material Design Icons 图标字体：Apache 许可 2.0")));

        // Each button opens its folder; a folder that cannot be opened says so.
        QStringList opened;
        bool opens = true;
        // Stands in for opening a real folder: it notes the path and returns `opens`. Both are
        // captured by reference, so the test can turn the result to false later without setting a
        // new opener.
        veyra::AboutPage::setFolderOpener([&](const QString& folder) {
            opened.append(folder);
            return opens;
        });
        auto* openLog = app.find<QAbstractButton>(QStringLiteral("aboutOpenLogFolder"));
        QCOMPARE(openLog->accessibleName(), QStringLiteral("打开日志文件夹"));
        GuiApp::click(openLog);
        GuiApp::click(app.find(QStringLiteral("aboutOpenDataFolder")));
        // The order of the clicks, log folder first, shows that each button passes its own folder.
        QCOMPARE(opened, (QStringList{logDir, dataDir}));
        QVERIFY(!app.app().messageBar()->current());
        opens = false;
        GuiApp::click(openLog);
        QVERIFY(app.app().messageBar()->current().has_value());
        QCOMPARE(app.app().messageBar()->current()->text,
                 QStringLiteral("无法打开文件夹：") + QDir::toNativeSeparators(logDir));
        // The opener is set on the class and not on the page, and it refers to local variables of
        // this test. An empty one replaces it before they go out of scope.
        veyra::AboutPage::setFolderOpener({});

        QVERIFY(app.click(QStringLiteral("aboutBackButton")));
        QVERIFY(GuiApp::waitFor([&] { return app.app().navigator()->depth() == 1; }));
    }

    void theEditButtonAndTheTileWorkFromScreenReadersAndTheKeyboard() {
        GuiApp app;
        QVERIFY(openMineTab(app, {QStringLiteral("16")}));
        veyra::Navigator* navigator = app.app().navigator();
        auto* edit = app.find<QAbstractButton>(QStringLiteral("examScopeEditButton"));
        QAccessibleInterface* editAccessible = QAccessible::queryAccessibleInterface(edit);
        QCOMPARE(editAccessible->role(), QAccessible::Button);
        QCOMPARE(editAccessible->text(QAccessible::Name), QStringLiteral("修改"));
        QVERIFY(press(edit));
        QVERIFY(app.waitForWidget(QStringLiteral("examScopePage")));
        // A second press while the page is open opens nothing more.
        QSignalSpy editClicks(edit, &QAbstractButton::clicked);
        QVERIFY(press(edit));
        // Waits until the second press has really arrived. Otherwise a depth of 2 could just mean
        // that the click was still on its way.
        QVERIFY(editClicks.wait());
        GuiApp::runQueuedCalls();
        // The shell and one scope page. A second scope page would make it 3.
        QCOMPARE(navigator->depth(), 2);
        QVERIFY(app.click(QStringLiteral("examScopeCloseButton")));
        QVERIFY(GuiApp::waitFor([&] { return navigator->depth() == 1; }));

        auto* tile = app.find<QAbstractButton>(QStringLiteral("logoutButton"));
        QAccessibleInterface* tileAccessible = QAccessible::queryAccessibleInterface(tile);
        QCOMPARE(tileAccessible->role(), QAccessible::Button);
        QCOMPARE(tileAccessible->text(QAccessible::Name), QStringLiteral("退出登录"));
        QVERIFY(press(tile));
        QVERIFY(app.waitForWidget(QStringLiteral("logoutDialog")));
        QSignalSpy tileClicks(tile, &QAbstractButton::clicked);
        QVERIFY(press(tile));
        QVERIFY(tileClicks.wait());
        GuiApp::runQueuedCalls();
        // Counted from the root with findChildren(), which finds every dialog of that name, where
        // a single lookup would not notice a second one.
        QCOMPARE(app.rootWidget()
                     ->findChildren<veyra::OverlayDialog*>(QStringLiteral("logoutDialog"))
                     .size(),
                 1);
        auto* cancel = app.find<QAbstractButton>(QStringLiteral("logoutCancelButton"));
        QCOMPARE(QAccessible::queryAccessibleInterface(cancel)->text(QAccessible::Name),
                 QStringLiteral("取消"));
        QVERIFY(press(cancel));
        QVERIFY(GuiApp::waitFor([&] { return !logoutDialog(app); }));

        // The keyboard reaches both and Enter presses them.
        tile->setFocus(Qt::TabFocusReason);
        QTest::keyClick(tile, Qt::Key_Return);
        QVERIFY(app.waitForWidget(QStringLiteral("logoutDialog")));
        // The dialog takes the focus; Escape dismisses it.
        QVERIFY(logoutDialog(app)->isAncestorOf(QApplication::focusWidget()));
        // Sent to the widget that has the focus, as a keyboard would do, so the dialog has to
        // react to a key pressed inside it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(GuiApp::waitFor([&] { return !logoutDialog(app); }));
        // Escape counts as no answer: the dialog closes and the user stays signed in.
        QVERIFY(AuthService::instance().isLoggedIn());
        // The focus comes back to the tile.
        QVERIFY(GuiApp::waitFor([&] { return QApplication::focusWidget() == tile; }));
        // Tab leads from the edit button straight to the logout tile and Backtab leads back. A
        // control placed between the two in the focus order breaks these checks.
        edit->setFocus(Qt::TabFocusReason);
        QWidget* before = QApplication::focusWidget();
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(tile));
        QTest::keyClick(tile, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit));
        QTest::keyClick(edit, Qt::Key_Space);
        QVERIFY(app.waitForWidget(QStringLiteral("examScopePage")));
    }

    // Two ways to decline, with the same checks after either of them.
    void theLogoutDialogAsksFirst_data() {
        QTest::addColumn<QString>("answer");
        QTest::newRow("cancel") << QStringLiteral("cancel");
        QTest::newRow("tap outside") << QStringLiteral("outside");
    }
    void theLogoutDialogAsksFirst() {
        QFETCH(QString, answer);
        GuiApp app;
        QVERIFY(openMineTab(app, {QStringLiteral("16")}));
        QVERIFY(app.click(QStringLiteral("logoutButton")));
        veyra::OverlayDialog* dialog = logoutDialog(app);
        QVERIFY(app.waitForWidget(QStringLiteral("logoutDialog")));
        // Looked up again after the wait, because the dialog may not have been there the first
        // time.
        dialog = logoutDialog(app);
        // Clicking outside the card closes only a dismissible dialog, so the second row of the
        // table depends on this.
        QVERIFY(dialog->isDismissible());
        QCOMPARE(app.find<QLabel>(QStringLiteral("logoutDialogTitle"))->text(),
                 QStringLiteral("退出登录"));
        QCOMPARE(app.find<QLabel>(QStringLiteral("logoutDialogText"))->text(),
                 QStringLiteral("确定要退出当前账号吗？"));
        QCOMPARE(app.find<veyra::TextButton>(QStringLiteral("logoutCancelButton"))->text(),
                 QStringLiteral("取消"));
        QCOMPARE(app.find<veyra::FilledButton>(QStringLiteral("logoutConfirmButton"))->text(),
                 QStringLiteral("退出"));

        if (answer == QStringLiteral("cancel")) {
            QVERIFY(app.click(QStringLiteral("logoutCancelButton")));
        } else {
            // Above the card, on the barrier.
            QTest::mouseClick(dialog, Qt::LeftButton, Qt::NoModifier,
                              QPoint(dialog->width() / 2, 20));
        }
        QVERIFY(GuiApp::waitFor([&] { return !logoutDialog(app); }));
        // Queued calls and a frame run before the checks, so a logout started by a declined dialog
        // would show in them.
        GuiApp::runQueuedCalls();
        QVERIFY(GuiApp::waitForFrame());
        QVERIFY(AuthService::instance().isLoggedIn());
        QVERIFY(app.find(QStringLiteral("minePage")));
        QCOMPARE(app.app().rootPage()->shown(), veyra::AppRootPage::Shown::shell);
        // At least one of the saved keys is still there, where a logout removes all five.
        QVERIFY(!savedSessionGone(app));
        // The dialog is gone for good, not only hidden.
        QVERIFY(GuiApp::waitFor(
            [&] { return app.rootWidget()->findChildren<veyra::OverlayDialog*>().isEmpty(); }));
    }

    void confirmingLogsOutToTheLoginPageAndForgetsTheSession() {
        GuiApp app;
        QVERIFY(openMineTab(app, {QStringLiteral("17"), QStringLiteral("16")}));
        // A QPointer turns null when its widget is deleted, so the wait below proves that the page
        // is destroyed and not just hidden.
        QPointer<QWidget> mine = app.find(QStringLiteral("minePage"));
        QVERIFY(app.click(QStringLiteral("logoutButton")));
        QVERIFY(app.click(QStringLiteral("logoutConfirmButton")));
        QVERIFY(app.waitForWidget(QStringLiteral("loginPage")));
        QVERIFY(GuiApp::waitFor([&] { return mine.isNull(); }));
        QVERIFY(!AuthService::instance().isLoggedIn());
        QVERIFY(!logoutDialog(app));
        // The logout has to clear several places: the saved keys, the account held by the settings
        // and the loaded questions. Each has its own check.
        QVERIFY(savedSessionGone(app));
        QVERIFY(AppSettingsService::instance().loginAccount().isEmpty());
        QVERIFY(!veyra::QuestionBankService::instance().hasQuestions());

        // The next start asks for the login again, and the same user finds the same scopes
        // (read back from the user's scope file, which keeps them sorted).
        app.closeWindowAndRestart();
        QVERIFY(app.openWindow());
        QVERIFY(app.waitForWidget(QStringLiteral("loginPage")));
        QVERIFY(app.signInThroughLoginPage());
        QVERIFY(app.click(QStringLiteral("navTab3")));
        // The scopes were chosen as 17, 16 and come back as 16, 17, so "人体损伤程度鉴定" is now first.
        QVERIFY(GuiApp::waitFor([&] {
            return shownTitles(app) == QStringList{QStringLiteral("人体损伤程度鉴定"),
                                                   QStringLiteral("人体残疾等级鉴定")};
        }));
    }

    void theCardsKeepTheirDistancesAndTheAvatarItsSquare() {
        GuiApp app;
        QVERIFY(openMineTab(app, {QStringLiteral("16")}));
        auto* page = app.find(QStringLiteral("minePage"));
        // Gives the panel a card paints, in page coordinates. A card's widget may be larger than
        // its panel, so the distances are measured between panels.
        const auto panel = [&](const QString& name) {
            auto* card = app.find<veyra::Card>(name);
            return card->panelRect().translated(card->mapTo(page, QPoint(0, 0))).toRect();
        };
        const QRect profile = panel(QStringLiteral("profileHeader"));
        const QRect scopes = panel(QStringLiteral("examScopeSection"));
        auto* tile = app.find(QStringLiteral("logoutButton"));
        const QRect tileBox(tile->mapTo(page, QPoint(0, 0)), tile->size());
        QCOMPARE(profile.topLeft(), QPoint(16, 16));
        // right() is the last column inside the panel. On a page 390 wide a panel from 16 to 373
        // leaves 390 - 1 - 373 = 16.
        QCOMPARE(page->width() - 1 - profile.right(), 16);
        // The - 1 makes this the number of rows between the panels: with bottom at 127 and the
        // next top at 148, 20 rows are free.
        QCOMPARE(scopes.top() - profile.bottom() - 1, 20);
        QCOMPARE(tileBox.top() - scopes.bottom() - 1, 20);
        QCOMPARE(tileBox.left(), 16);
        QCOMPARE(tileBox.width(), profile.width());

        // The avatar's square sits 20 pixels inside the card; its hair reaches above it.
        auto* avatar = app.find<veyra::CartoonAvatar>(QStringLiteral("cartoonAvatar"));
        QVERIFY(avatar);
        QCOMPARE(avatar->radius(), 36.0);
        const QRectF square = avatar->faceSquare().translated(avatar->mapTo(page, QPoint(0, 0)));
        QCOMPARE(square.topLeft(), QPointF(profile.left() + 20, profile.top() + 20));
        // Twice the radius of 36.
        QCOMPARE(square.size(), QSizeF(72, 72));
        // The avatar sets the height of the card: 20 above it, 72 for the square and 20 below, 112
        // in all.
        QCOMPARE(profile.height(), 20 + 72 + 20);
        auto* caption = app.find(QStringLiteral("accountCaption"));
        // The caption starts after the inner margin, the avatar and a gap of 16. With the card at
        // 16 that is 16 + 20 + 72 + 16 = 124.
        QCOMPARE(caption->mapTo(page, QPoint(0, 0)).x(), profile.left() + 20 + 72 + 16);

        // The tile: white, radius 12, its label in red at 16 pixels, semi-bold.
        QCOMPARE(tile->font().pixelSize(), 16);
        QCOMPARE(tile->font().weight(), QFont::DemiBold);
        const QImage image = tile->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        // Read 20 pixels from the left at half height, where only the tile's background may be
        // drawn.
        QCOMPARE(image.pixelColor(qRound(20 * ratio), qRound(tile->height() / 2 * ratio)),
                 QColor(Qt::white));
        // Somewhere a stroke of the label covers a whole pixel.
        const QColor logoutRed = QColor::fromRgba(0xFFE53935);
        bool red = false;
        // Both loops end at the first matching pixel.
        for (int y = 0; y < image.height() && !red; ++y) {
            for (int x = 0; x < image.width() && !red; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Smoothed edges mix red with white, so only a fully covered pixel comes within 3
                // of the label's colour in all three channels.
                red = std::abs(pixel.red() - logoutRed.red()) <= 3 &&
                      std::abs(pixel.green() - logoutRed.green()) <= 3 &&
                      std::abs(pixel.blue() - logoutRed.blue()) <= 3;
            }
        }
        QVERIFY(red);
    }
};

VEYRA_GUI_TEST_MAIN(MinePageTest)
#include "mine_page_test.moc"
