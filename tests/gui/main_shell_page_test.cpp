// The signed-in shell: tab titles, the subject switch, and the rule that the exam tab needs a
// scope selection.

#include "host_window.h"
#include "mock_exam_app.h"
#include "pages/main_shell_page.h"
#include "services/app_settings_service.h"
#include "services/practice_progress_service.h"
#include "support/gui_app.h"
#include "support/gui_test_main.h"
#include "support/page_result.h"
#include "widgets/buttons.h"
#include "widgets/message_bar.h"
#include "widgets/navigator.h"
#include "widgets/title_bar.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QTest>

using veyra::MainShellPage;
using veyra::test::GuiApp;

namespace {

// A window signed in as the demo user, on the shell, with nothing open above it.
bool openSignedIn(GuiApp& app, const QStringList& selection) {
    // Stored before the window opens, because the start reads the saved session and goes to the
    // shell without the login page.
    app.storeSession(GuiApp::demoAccount, GuiApp::demoPassword, selection);
    if (!app.openWindow() || !app.waitForWidget(QStringLiteral("mainShellPage"))) {
        return false;
    }
    if (selection.isEmpty()) {
        // The shell opens the scope page by itself after its first frame; close it unanswered.
        veyra::Navigator* navigator = app.app().navigator();
        // This wait cannot be skipped: before the page appears the depth is already 1, so the last
        // check would pass too early and the page would open in the middle of the test.
        if (!app.waitForWidget(QStringLiteral("examScopePage"))) {
            return false;
        }
        navigator->pop(navigator->top());
    }
    // Depth 1 means the shell alone. Closing a page may take some time, so it is awaited.
    return GuiApp::waitFor([&] { return app.app().navigator()->depth() == 1; });
}

// Null when there is no shell. Callers use the result unchecked, so openSignedIn() must have
// succeeded first.
MainShellPage* shell(GuiApp& app) {
    // Also while a page covers it.
    return app.rootWidget()->findChild<MainShellPage*>(QStringLiteral("mainShellPage"));
}

QString title(GuiApp& app) {
    return app.find<veyra::TitleBar>(QStringLiteral("titleBar"))->title();
}

// The index is the number in the object name: 0 is "标准", 1 "工具", 2 the exam tab and 3 "我的".
QAbstractButton* tab(GuiApp& app, int index) {
    return app.find<QAbstractButton>(QStringLiteral("navTab%1").arg(index));
}

// A missing label gives an empty text, so a comparison fails with a readable difference instead of
// using a null pointer.
QString placeholder(GuiApp& app) {
    auto* label = app.find<QLabel>(QStringLiteral("placeholderText"));
    return label ? label->text() : QString();
}

} // namespace

// The selection passed to openSignedIn() decides the case: {"16"} gives a user whose exam scope is
// set, {} one whose scope is still open.
class MainShellPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theTabsHaveTheirTitlesAndOnlyTheExamTabSwitches() {
        GuiApp app;
        QVERIFY(openSignedIn(app, {QStringLiteral("16")}));
        QCOMPARE(shell(app)->selectedTab(), 2);
        QCOMPARE(title(app), QStringLiteral("法律法规"));
        auto* switchButton = app.find<veyra::TextButton>(QStringLiteral("switchSubjectButton"));
        QVERIFY(switchButton);
        QCOMPARE(switchButton->text(), QStringLiteral("切换"));
        QCOMPARE(switchButton->color(), QColor::fromRgba(0xFF4A9FE8));

        GuiApp::click(switchButton);
        QVERIFY(GuiApp::waitFor([&] { return title(app) == QStringLiteral("专业能力"); }));
        // The choice has to reach the service as well, and not only the title.
        QCOMPARE(veyra::PracticeProgressService::instance().trainingSubject(),
                 veyra::TrainingSubject::professional);
        QVERIFY(app.click(QStringLiteral("switchSubjectButton")));
        QVERIFY(GuiApp::waitFor([&] { return title(app) == QStringLiteral("法律法规"); }));

        // Tab 2 is left out because its title is the current subject and not a fixed name.
        const QList<std::pair<int, QString>> others = {
            {0, QStringLiteral("标准")}, {1, QStringLiteral("工具")}, {3, QStringLiteral("我的")}};
        for (const auto& [index, name] : others) {
            GuiApp::click(tab(app, index));
            QCOMPARE(shell(app)->selectedTab(), index);
            QCOMPARE(title(app), name);
            QVERIFY(!app.find(QStringLiteral("switchSubjectButton")));
        }
        GuiApp::click(tab(app, 0));
        QCOMPARE(placeholder(app), QStringLiteral("标准模块暂未开放"));
        // The tools tab lists its tools; the standard tab stays a placeholder.
        GuiApp::click(tab(app, 1));
        QVERIFY(app.waitForWidget(QStringLiteral("toolEntry_timedExam")));
        QVERIFY(!app.find(QStringLiteral("placeholderTab")));
    }

    void aMessageMovesAboveTheNavigationBarWhenThePageOverItCloses() {
        GuiApp app;
        QVERIFY(openSignedIn(app, {QStringLiteral("16")}));
        veyra::Navigator* navigator = app.app().navigator();
        veyra::MessageBar* bar = app.app().messageBar();
        // bottom() is the last row inside a rectangle, so a height of 844 gives 843.
        const int windowBottom = app.app().height() - 1;
        auto* page = new veyra::Page;
        auto covering = veyra::test::pushAndRecord(*navigator, page);
        QTRY_COMPARE(navigator->top(), page);
        bar->showMessage(QStringLiteral("在页面底部"));
        // The covering page has no navigation bar, so the message sits on the window's last row.
        QCOMPARE(bar->geometry().bottom(), windowBottom);
        navigator->pop(page);
        QTRY_VERIFY(covering->closed);
        // The same message is still up after the page has closed: it moves and is not shown anew.
        QVERIFY(bar->current().has_value());
        QCOMPARE(bar->geometry().bottom(), windowBottom - 64);
    }

    void withASelectionTheExamTabOpensAtOnce() {
        GuiApp app;
        QVERIFY(openSignedIn(app, {QStringLiteral("16")}));
        // The shell starts on tab 2, so the test leaves it first. Otherwise the click on tab 2
        // would change nothing and prove nothing.
        GuiApp::click(tab(app, 3));
        GuiApp::click(tab(app, 2));
        QCOMPARE(shell(app)->selectedTab(), 2);
        QCOMPARE(app.app().navigator()->depth(), 1);
    }

    void withoutASelectionTheExamTabLeadsToTheScopePage() {
        GuiApp app;
        QVERIFY(openSignedIn(app, {}));
        QCOMPARE(shell(app)->selectedTab(), 2);
        QVERIFY(app.find(QStringLiteral("examSetupPrompt")));
        QVERIFY(!app.find(QStringLiteral("switchSubjectButton")));

        GuiApp::click(tab(app, 3));
        GuiApp::click(tab(app, 2));
        QVERIFY(app.waitForWidget(QStringLiteral("examScopePage")));
        // The exam tab is not selected while the scope page is open. The shell stays on 3 until a
        // selection is confirmed.
        QCOMPARE(shell(app)->selectedTab(), 3);
        veyra::Navigator* navigator = app.app().navigator();
        QCOMPARE(navigator->routeOf(navigator->top()), veyra::Route::fullScreenDialog);
        // Gone without a result: "我的" stays.
        navigator->pop(navigator->top());
        // Lets calls that are still queued run first, so a late change of tab would be seen by the
        // next check.
        GuiApp::runQueuedCalls();
        QCOMPARE(shell(app)->selectedTab(), 3);

        GuiApp::click(tab(app, 2));
        QVERIFY(app.waitForWidget(QStringLiteral("examScopePage")));
        // The row is opened first, because the check box of scope 16 is listed under it.
        QVERIFY(app.click(QStringLiteral("scopeRow_field_0_1")));
        QVERIFY(app.click(QStringLiteral("scopeCheck_16")));
        QVERIFY(app.click(QStringLiteral("examScopeConfirmButton")));
        QVERIFY(GuiApp::waitFor([&] { return navigator->depth() == 1; }));
        // Closing the page and changing the tab are separate steps, so each has its own wait.
        QVERIFY(GuiApp::waitFor([&] { return shell(app)->selectedTab() == 2; }));
        QVERIFY(app.waitForWidget(QStringLiteral("switchSubjectButton")));
        QVERIFY(!app.find(QStringLiteral("examSetupPrompt")));
    }

    void theSetupPromptOpensTheScopePageAndFollowsTheSave() {
        GuiApp app;
        QVERIFY(openSignedIn(app, {}));
        auto* text = app.find<QLabel>(QStringLiteral("examSetupText"));
        QVERIFY(text);
        QCOMPARE(text->text(), QStringLiteral("请先设置考试范围"));
        auto* button = app.find<veyra::FilledButton>(QStringLiteral("examSetupButton"));
        QCOMPARE(button->text(), QStringLiteral("设置考试范围"));
        GuiApp::click(button);
        QVERIFY(app.waitForWidget(QStringLiteral("examScopePage")));
        // Saved elsewhere while the exam tab is selected: the body follows the notification.
        veyra::Navigator* navigator = app.app().navigator();
        navigator->pop(navigator->top());
        // The page was closed without a result, so only the service's own notification can tell
        // the shell about scope 17.
        veyra::AppSettingsService::instance().saveExamScope({QStringLiteral("17")});
        QVERIFY(GuiApp::waitFor([&] { return !app.find(QStringLiteral("examSetupPrompt")); }));
        QVERIFY(app.find(QStringLiteral("switchSubjectButton")));
    }

    void theTabButtonsAreTabsToScreenReaders() {
        GuiApp app;
        QVERIFY(openSignedIn(app, {QStringLiteral("16")}));
        QAccessibleInterface* mine = QAccessible::queryAccessibleInterface(tab(app, 3));
        QCOMPARE(mine->role(), QAccessible::PageTab);
        QCOMPARE(mine->text(QAccessible::Name), QStringLiteral("我的"));
        QVERIFY(!mine->state().selected);
        QVERIFY(QAccessible::queryAccessibleInterface(tab(app, 2))->state().selected);
        mine->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(shell(app)->selectedTab(), 3);
        // The interface queried before the press is asked again, so it must read the button's
        // present state and not one kept from the query.
        QVERIFY(mine->state().selected);
        QVERIFY(!QAccessible::queryAccessibleInterface(tab(app, 2))->state().selected);
        // And from the keyboard.
        tab(app, 0)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(tab(app, 0), Qt::Key_Space);
        QCOMPARE(shell(app)->selectedTab(), 0);
        // The same 64 that the message position above the navigation bar is reckoned with; the two
        // have to change together.
        QCOMPARE(app.find(QStringLiteral("bottomNav"))->height(), 64);
    }
};

VEYRA_GUI_TEST_MAIN(MainShellPageTest)
#include "main_shell_page_test.moc"
