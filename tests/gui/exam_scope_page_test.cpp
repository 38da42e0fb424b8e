// The scope page and its tree: the close button, what starts open, the ticking rules, the
// keyboard and screen-reader controls, and the save with its spinner.

#include "host_window.h"
#include "mock_exam_app.h"
#include "pages/exam_scope_page.h"
#include "services/app_settings_service.h"
#include "services/exam_scope_catalog.h"
#include "services/question_bank_service.h"
#include "support/gui_app.h"
#include "support/gui_test_main.h"
#include "support/page_result.h"
#include "widgets/busy_dialog.h"
#include "widgets/exam_scope_tree_selector.h"
#include "widgets/message_bar.h"
#include "widgets/navigator.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <nlohmann/json.hpp>

using veyra::test::GuiApp;

namespace {

// A catalog with a category without subfields and a subfield without practice scopes.
const nlohmann::ordered_json smallCatalog = nlohmann::ordered_json::parse(R"({
  "forensic_categories": [
    {"id": 1, "name": "法医类", "subfields": [
      {"id": 101, "name": "法医临床鉴定", "practice_scopes": [
        {"id": 16, "name": "人体损伤程度鉴定"}, {"id": 17, "name": "人体残疾等级鉴定"}]},
      {"id": 102, "name": "尚无执业范围的子领域", "practice_scopes": []}]},
    {"id": 2, "name": "独立类别", "subfields": []}
  ]})");

// Finds rows that are hidden in a closed group too, so a tick can be checked without opening the
// group. Gives null when the tree has no such row, and most callers dereference the result at
// once, so the id must be in the catalog in use. Groups are named by position and leaves by their
// catalog id: in `smallCatalog` the subfield with id 102 is `field_0_1`, while practice scope 16
// is plain `16`.
QCheckBox* box(GuiApp& app, const QString& id) {
    return app.rootWidget()->findChild<QCheckBox*>(QStringLiteral("scopeCheck_") + id);
}

// False for a row that does not exist as well as for one inside a closed group. A test that needs
// a row to be gone, not just out of view, has to look for a null child instead.
bool rowShown(GuiApp& app, const QString& id) {
    auto* row = app.rootWidget()->findChild<QWidget*>(QStringLiteral("scopeRow_") + id);
    return row && row->isVisible();
}

veyra::ExamScopePage* scopePage(GuiApp& app) {
    return app.find<veyra::ExamScopePage>(QStringLiteral("examScopePage"));
}

// Signed in without a selection: the shell has opened the scope page by itself.
bool openOnFirstScopePage(GuiApp& app) {
    // The session goes in before the window opens, because the start-up decides from it which page
    // comes first. Leaving out the third argument, the selected scope ids, is what leads to the
    // scope page and not to the main shell.
    app.storeSession(GuiApp::demoAccount, GuiApp::demoPassword);
    return app.openWindow() && app.waitForWidget(QStringLiteral("examScopePage"));
}

} // namespace

// Tests of the whole page each run their own GuiApp; the one test of the bare selector uses a
// TestAppContext. What the user has ticked is read from the page's draft, what is saved from the
// settings service, and how the page ended from the recorded result: true after a save, false from
// the close button, an invalid value from the back button.
class ExamScopePageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void withoutASelectionThereIsNoCloseButton() {
        GuiApp app;
        QVERIFY(openOnFirstScopePage(app));
        QVERIFY(!app.find(QStringLiteral("examScopeCloseButton")));
        // The back button belongs to the view shown when there is no catalog, so it must be
        // missing here as well.
        QVERIFY(!app.find(QStringLiteral("examScopeBackButton")));
        QCOMPARE(app.find<QLabel>(QStringLiteral("titleBarTitle"))->text(),
                 QStringLiteral("请选择考试范围"));
    }

    void withASelectionTheCloseButtonAnswersFalse() {
        GuiApp app;
        app.storeSession(GuiApp::demoAccount, GuiApp::demoPassword, {QStringLiteral("16")});
        QVERIFY(app.openWindow());
        QVERIFY(app.waitForWidget(QStringLiteral("mainShellPage")));
        // The page is pushed by the test itself so that its answer can be recorded; a page opened
        // by the shell would hand its result to the shell.
        auto result = veyra::test::pushAndRecord(*app.app().navigator(), new veyra::ExamScopePage);
        QVERIFY(app.click(QStringLiteral("examScopeCloseButton")));
        QVERIFY(GuiApp::waitFor([&] { return result->closed; }));
        // An invalid QVariant would not compare equal to `QVariant(false)`, so this also tells the
        // close button from the back button.
        QCOMPARE(result->value, QVariant(false));
        QCOMPARE(veyra::AppSettingsService::instance().selectedScopeIds(),
                 QStringList{QStringLiteral("16")});
    }

    void theRootAndTheFirstCategoryStartOpen() {
        GuiApp app;
        QVERIFY(openOnFirstScopePage(app));
        QVERIFY(rowShown(app, QStringLiteral("catalog_root")));
        QVERIFY(rowShown(app, QStringLiteral("category_0")));
        QVERIFY(rowShown(app, QStringLiteral("field_0_0")));
        QVERIFY(rowShown(app, QStringLiteral("category_1")));
        // The second category's own row shows because the root is open, but its subfields do not:
        // only the first category is opened at the start.
        QVERIFY(!rowShown(app, QStringLiteral("field_1_0")));
        QVERIFY(!rowShown(app, QStringLiteral("11")));
    }

    void tickingALeafTicksEveryRowAboveIt() {
        GuiApp app;
        QVERIFY(openOnFirstScopePage(app));
        // Subfields start closed, so the group is opened before its leaves are clicked.
        QVERIFY(app.click(QStringLiteral("scopeRow_field_0_1")));
        // 17 is ticked before 16 on purpose. The draft must then read 17, 16, which tells the
        // order of ticking from the order of the tree.
        QVERIFY(app.click(QStringLiteral("scopeCheck_17")));
        QVERIFY(app.click(QStringLiteral("scopeCheck_16")));
        for (const QString& id :
             {QStringLiteral("17"), QStringLiteral("16"), QStringLiteral("field_0_1"),
              QStringLiteral("category_0"), QStringLiteral("catalog_root")}) {
            QVERIFY2(box(app, id)->isChecked(), qPrintable(id));
        }
        QVERIFY(!box(app, QStringLiteral("field_0_0"))->isChecked());
        QVERIFY(!box(app, QStringLiteral("category_1"))->isChecked());
        QCOMPARE(scopePage(app)->draftSelection(),
                 (QStringList{QStringLiteral("17"), QStringLiteral("16")}));
        // Nothing is stored before "确定".
        QVERIFY(veyra::AppSettingsService::instance().selectedScopeIds().isEmpty());

        // With 17 gone, 16 still holds the subfield's tick. Only when the last ticked leaf below
        // is cleared do the subfield, the category and the root lose theirs.
        QVERIFY(app.click(QStringLiteral("scopeCheck_17")));
        QVERIFY(box(app, QStringLiteral("field_0_1"))->isChecked());
        QVERIFY(app.click(QStringLiteral("scopeCheck_16")));
        for (const QString& id : {QStringLiteral("field_0_1"), QStringLiteral("category_0"),
                                  QStringLiteral("catalog_root")}) {
            QVERIFY2(!box(app, id)->isChecked(), qPrintable(id));
        }
        QVERIFY(scopePage(app)->draftSelection().isEmpty());
    }

    void aGroupsCheckBoxOnlyOpensAndClosesTheGroup() {
        GuiApp app;
        QVERIFY(openOnFirstScopePage(app));
        QCheckBox* groupBox = box(app, QStringLiteral("category_1"));
        // A group's box only shows whether something below it is ticked, so it is disabled and
        // cannot be set directly.
        QVERIFY(!groupBox->isEnabled());
        // The mouse reaches the row through the box, which takes no input.
        auto* row = app.find(QStringLiteral("scopeRow_category_1"));
        const QPoint onBox = groupBox->mapTo(row, groupBox->rect().center());
        // `childAt` skips children that are transparent for mouse events, so null means the point
        // belongs to the row itself. This check is needed because `QTest::mouseClick` sends the
        // click straight to the widget it is given, whatever lies on top.
        QCOMPARE(row->childAt(onBox), nullptr);
        QTest::mouseClick(row, Qt::LeftButton, {}, onBox);
        QVERIFY(rowShown(app, QStringLiteral("field_1_0")));
        QVERIFY(!groupBox->isChecked());
        QVERIFY(scopePage(app)->draftSelection().isEmpty());
        QTest::mouseClick(row, Qt::LeftButton, {}, onBox);
        QVERIFY(!rowShown(app, QStringLiteral("field_1_0")));
    }

    void aLeafsNameTicksItToo() {
        GuiApp app;
        QVERIFY(openOnFirstScopePage(app));
        QVERIFY(app.click(QStringLiteral("scopeRow_field_0_1")));
        auto* row = app.find(QStringLiteral("scopeRow_16"));
        // A point 40 pixels from the right edge, well away from the check box. Unlike on a group's
        // row there must be a child at this point, and the click is sent to it in its own
        // coordinates.
        const QPoint onName(row->width() - 40, row->height() / 2);
        QTest::mouseClick(row->childAt(onName), Qt::LeftButton, {},
                          row->childAt(onName)->mapFrom(row, onName));
        QVERIFY(box(app, QStringLiteral("16"))->isChecked());
        QCOMPARE(scopePage(app)->draftSelection(), QStringList{QStringLiteral("16")});
    }

    // Open groups are remembered by id, and group ids are positions, so an open state stays with
    // the position even when another subfield moves there. Here 法医临床鉴定 moves from `field_0_1` to
    // `field_0_0` and takes leaf 16 with it. `field_0_1` stays open though it is now empty,
    // `field_0_0` stays closed, and 16 is therefore hidden but still ticked.
    void aNewCatalogBringsItsRowsAndKeepsTheTicksAndWhatIsOpen() {
        GuiApp app;
        QVERIFY(openOnFirstScopePage(app));
        QVERIFY(app.click(QStringLiteral("scopeRow_field_0_1")));
        QVERIFY(app.click(QStringLiteral("scopeCheck_16")));
        QVERIFY(app.click(QStringLiteral("scopeRow_category_1")));
        QVERIFY(rowShown(app, QStringLiteral("field_1_0")));

        // A new tree, and then a notification of the catalog (setting a tree sends none).
        veyra::ExamScopeCatalog::instance().setFromApiResponse(smallCatalog);
        // The listeners run on a later frame, so the new rows have to be waited for.
        veyra::ExamScopeCatalog::instance().notifyListenersNextFrame();
        // The second subfield of the first category now has another name and no scopes.
        QVERIFY(GuiApp::waitFor([&] {
            // The old tree has a `field_0_1` too, so the row being there proves nothing; its new
            // name does.
            QCheckBox* subfield = box(app, QStringLiteral("field_0_1"));
            return subfield && subfield->accessibleName() == QStringLiteral("尚无执业范围的子领域");
        }));
        // Looked up directly, because `rowShown` would also be false for old rows that were merely
        // hidden.
        QVERIFY(!app.rootWidget()->findChild<QWidget*>(QStringLiteral("scopeRow_11")));
        QVERIFY(!app.rootWidget()->findChild<QWidget*>(QStringLiteral("scopeRow_field_1_0")));
        auto* selector = app.find<veyra::ExamScopeTreeSelector>(QStringLiteral("examScopeTree"));
        QVERIFY(selector);
        QVERIFY(selector->isExpanded(QStringLiteral("field_0_1")));
        QVERIFY(selector->isExpanded(QStringLiteral("category_1")));
        QVERIFY(!selector->isExpanded(QStringLiteral("field_0_0")));
        QVERIFY(rowShown(app, QStringLiteral("category_1")));
        QVERIFY(!rowShown(app, QStringLiteral("16")));
        QVERIFY(box(app, QStringLiteral("16"))->isChecked());
        // The ticks of the groups are worked out again from the new tree: 16 now lies under the
        // first subfield, so that one is ticked and the second is not.
        QVERIFY(box(app, QStringLiteral("field_0_0"))->isChecked());
        QVERIFY(!box(app, QStringLiteral("field_0_1"))->isChecked());
        QCOMPARE(scopePage(app)->draftSelection(), QStringList{QStringLiteral("16")});
    }

    void emptyCategoriesAndSubfieldsAreLeaves() {
        GuiApp app;
        // The data file has to be in place before the window opens, since the catalog is fetched
        // while the app starts.
        app.server()->writeDataFile(QStringLiteral("catalog.json"), smallCatalog);
        QVERIFY(openOnFirstScopePage(app));
        // Without children these rows count as leaves, so their boxes take input, unlike those of
        // groups.
        QVERIFY(box(app, QStringLiteral("category_1"))->isEnabled());
        QVERIFY(box(app, QStringLiteral("field_0_1"))->isEnabled());
        QVERIFY(app.click(QStringLiteral("scopeCheck_category_1")));
        QVERIFY(app.click(QStringLiteral("scopeCheck_field_0_1")));
        QVERIFY(box(app, QStringLiteral("category_0"))->isChecked());
        // Having no practice scope to name, such leaves enter the selection under their positional
        // ids.
        QCOMPARE(scopePage(app)->draftSelection(),
                 (QStringList{QStringLiteral("category_1"), QStringLiteral("field_0_1")}));
    }

    // Of the three ids passed in, `category_0` has subfields and is a group, and 999 is not in the
    // catalog, so 16 alone counts as a selected leaf. The callback's list after the first tick is
    // 16, 17, without the other two.
    void idsThatAreNoLeavesLeaveWithTheFirstChange() {
        veyra::test::TestAppContext context;
        veyra::ExamScopeCatalog::instance().setFromApiResponse(smallCatalog);
        // Declared before the selector, whose callback writes to it by reference, so that it
        // outlives the selector.
        QStringList reported;
        veyra::ExamScopeTreeSelector selector(
            veyra::ExamScopeCatalog::instance().rootOrPlaceholder(),
            {QStringLiteral("category_0"), QStringLiteral("16"), QStringLiteral("999")},
            [&](const QStringList& ids) { reported = ids; });
        QCOMPARE(selector.selectedLeaves(), QStringList{QStringLiteral("16")});
        selector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&selector));
        // `click()` acts on the button itself and needs it enabled, not visible, so the subfield
        // holding 17 need not be opened.
        selector.findChild<QCheckBox*>(QStringLiteral("scopeCheck_17"))->click();
        QCOMPARE(reported, (QStringList{QStringLiteral("16"), QStringLiteral("17")}));
    }

    void theKeyboardAndScreenReadersTickAndOpen() {
        GuiApp app;
        QVERIFY(openOnFirstScopePage(app));
        auto* group = app.find<QAbstractButton>(QStringLiteral("scopeRow_field_0_1"));
        // Qt owns and caches the interface, so it must not be deleted. It reads the widget's state
        // at each call, which is why the same pointer reports the group closed before the action
        // and open after it.
        QAccessibleInterface* groupView = QAccessible::queryAccessibleInterface(group);
        QCOMPARE(groupView->role(), QAccessible::TreeItem);
        QCOMPARE(groupView->text(QAccessible::Name), QStringLiteral("法医临床鉴定"));
        QVERIFY(groupView->state().expandable);
        QVERIFY(!groupView->state().expanded);
        groupView->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(rowShown(app, QStringLiteral("16")));
        QVERIFY(groupView->state().expanded);

        QCheckBox* sixteen = box(app, QStringLiteral("16"));
        // A leaf takes the keyboard focus on its check box, a group on its row, so the keys below
        // are sent to different kinds of widget.
        sixteen->setFocus(Qt::TabFocusReason);
        QTest::keyClick(sixteen, Qt::Key_Space);
        QVERIFY(sixteen->isChecked());
        QAccessibleInterface* seventeen =
            QAccessible::queryAccessibleInterface(box(app, QStringLiteral("17")));
        QCOMPARE(seventeen->role(), QAccessible::CheckBox);
        QCOMPARE(seventeen->text(QAccessible::Name), QStringLiteral("人体残疾等级鉴定"));
        seventeen->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(seventeen->state().checked);
        QCOMPARE(scopePage(app)->draftSelection(),
                 (QStringList{QStringLiteral("16"), QStringLiteral("17")}));
        QVERIFY(QAccessible::queryAccessibleInterface(box(app, QStringLiteral("field_0_1")))
                    ->state()
                    .checked);

        // Down moves to the next row, Left closes an open group.
        QTest::keyClick(box(app, QStringLiteral("17")), Qt::Key_Down);
        QVERIFY(box(app, QStringLiteral("18"))->hasFocus());
        group->setFocus(Qt::TabFocusReason);
        QTest::keyClick(group, Qt::Key_Left);
        QVERIFY(!rowShown(app, QStringLiteral("16")));
    }

    void savingNothingIsRefused() {
        GuiApp app;
        QVERIFY(openOnFirstScopePage(app));
        QVERIFY(app.click(QStringLiteral("examScopeConfirmButton")));
        // Read without waiting, so the message has to be up by the time the click returns.
        QCOMPARE(app.app().messageBar()->current()->text, QStringLiteral("请至少选择一项考试范围"));
        QVERIFY(scopePage(app));
        QVERIFY(!veyra::AppSettingsService::instance().isExamScopeConfigured());
    }

    void savingStoresLoadsBehindTheSpinnerAndAnswersTrue() {
        GuiApp app;
        app.storeSession(GuiApp::demoAccount, GuiApp::demoPassword, {QStringLiteral("16")});
        // Holds back the answer for scope 17, which keeps the load running while the spinner is
        // examined. The load at start-up asks for 16 alone and is not affected.
        app.server()->setFaults({{"scopes", {{"17", {{"mode", "stall"}}}}}});
        QVERIFY(app.openWindow());
        QVERIFY(app.waitForWidget(QStringLiteral("mainShellPage")));
        // The first load must be over before the save, or its request would blur the count further
        // down: one request for 16 at the start, then 16 and 17 for the save, three in all.
        QVERIFY(GuiApp::waitFor([&] {
            return app.server()->requestCount(QStringLiteral("by_scope")) == 1 &&
                   !veyra::QuestionBankService::instance().isLoading();
        }));
        auto result = veyra::test::pushAndRecord(*app.app().navigator(), new veyra::ExamScopePage);
        QVERIFY(app.click(QStringLiteral("scopeRow_field_0_1")));
        QVERIFY(app.click(QStringLiteral("scopeCheck_17")));
        QVERIFY(app.click(QStringLiteral("examScopeConfirmButton")));
        // Stored at once, in the order ticked; the bank loads behind the spinner.
        QCOMPARE(veyra::AppSettingsService::instance().selectedScopeIds(),
                 (QStringList{QStringLiteral("16"), QStringLiteral("17")}));
        auto* dialog = app.waitForWidget<veyra::BusyDialog>(QStringLiteral("busyDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->text(), QStringLiteral("正在拉取题库…"));
        // Escape would normally close a dialog; this one has to stay until the load ends.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(dialog->isVisible());
        // Scope 16 has been answered once 17 is asked for; the server going away then ends
        // 17's held request, and with it the load.
        QVERIFY(GuiApp::waitFor(
            [&] { return app.server()->requestCount(QStringLiteral("by_scope")) == 3; }));
        // The page stays open as long as the load runs, although the selection is already stored.
        QVERIFY(!result->closed);
        QCOMPARE(app.server()->terminate(), 0);
        QVERIFY(GuiApp::waitFor([&] { return result->closed; }));
        // True although the request for 17 failed: the answer says that a selection was saved, not
        // that the whole bank was loaded. The failure is left to the message bar.
        QCOMPARE(result->value, QVariant(true));
        QVERIFY(!app.find(QStringLiteral("busyDialog")));
        // The load's message comes after the page has closed.
        QVERIFY(app.app().messageBar()->current().has_value());
        QVERIFY(!app.app().messageBar()->current()->text.isEmpty());
    }

    void withoutACatalogThePageOnlyLetsTheUserGoBack() {
        GuiApp app;
        // No session is stored, so the app stops at the login page and has no catalog when the
        // scope page is pushed.
        QVERIFY(app.openWindow());
        QVERIFY(app.waitForWidget(QStringLiteral("loginPage")));
        auto result = veyra::test::pushAndRecord(*app.app().navigator(), new veyra::ExamScopePage);
        auto* text = app.waitForWidget<QLabel>(QStringLiteral("examScopeEmpty"));
        QVERIFY(text);
        QCOMPARE(text->text(), QStringLiteral("暂无考试范围数据，请重新登录"));
        QVERIFY(!app.find(QStringLiteral("examScopeConfirmButton")));
        QVERIFY(!app.find(QStringLiteral("examScopeTree")));
        QVERIFY(app.click(QStringLiteral("examScopeBackButton")));
        QVERIFY(GuiApp::waitFor([&] { return result->closed; }));
        // Going back gives no answer at all, as opposed to the false of the close button.
        QVERIFY(!result->value.isValid());
    }
};

// The test class is declared with `Q_OBJECT` in a .cpp file, so its moc output has to be included
// after it; without that the class's meta-object code would be missing at link time.
VEYRA_GUI_TEST_MAIN(ExamScopePageTest)
#include "exam_scope_page_test.moc"
