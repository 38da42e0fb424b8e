// The question search through the real window: the focused field and its hint, the count and
// the rows as each character is typed (stems, options, explanations and notes, without regard
// to case or width), no hits, the selection of scopes, the keyboard, accessibility, the rows'
// height at another text scale, and practising the hits afresh each time.

#include "mock_exam_app.h"
#include "models/question_search_result.h"
#include "pages/question_practice_page.h"
#include "pages/question_search_page.h"
#include "services/app_settings_service.h"
#include "services/practice_session_state.h"
#include "services/question_bank_service.h"
#include "services/question_note_service.h"
#include "support/gui_app.h"
#include "support/gui_test_main.h"
#include "support/page_result.h"
#include "support/practice_bank.h"
#include "text_zoom.h"
#include "theme.h"
#include "widgets/buttons.h"
#include "widgets/navigator.h"
#include "widgets/option_tile.h"
#include "widgets/search_hit_delegate.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <nlohmann/json.hpp>

using veyra::test::GuiApp;

namespace veyra {

namespace {

using namespace std::chrono_literals;

// Types `text` a character at a time, as a keyboard or an input method does; QTest::keyClicks
// takes Latin-1 only.
void typeText(QWidget* widget, const QString& text) {
    for (const QChar character : text) {
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character),
                            Qt::NoModifier);
    }
}

struct SearchWindow {
    GuiApp app{options()};
    QuestionSearchPage* page = nullptr;

    static test::GuiAppOptions options() {
        test::GuiAppOptions options;
        options.limits.practiceAdvance = 5s;
        return options;
    }

    // The practice bank of scope 16 (eight legal questions "第一道单选题" …, three professional
    // ones "专业题一" …), with `selection` chosen, and the search page opened over the shell.
    bool open(const QStringList& selection = {QStringLiteral("16")}) {
        if (!test::openExamTab(app, selection, test::practiceScopePayload())) {
            return false;
        }
        test::pushAndRecord(*app.app().navigator(), new QuestionSearchPage);
        page = app.waitForWidget<QuestionSearchPage>(QStringLiteral("questionSearchPage"));
        return page != nullptr;
    }

    QLineEdit* field() { return app.find<QLineEdit>(QStringLiteral("searchField")); }
    QListView* list() { return page->list(); }
    QAbstractButton* practiseButton() {
        return page->findChild<QAbstractButton*>(QStringLiteral("practiceHitsButton"));
    }
    // The count line as shown, empty while it is hidden.
    QString countText() {
        auto* count = page->findChild<QLabel*>(QStringLiteral("searchCountText"));
        return count && count->isVisible() ? count->text() : QString();
    }
    bool showing(const char* name) {
        auto* widget = page->findChild<QWidget*>(QString::fromLatin1(name));
        return widget && widget->isVisible();
    }
    void retype(const QString& text) {
        field()->clear();
        typeText(field(), text);
    }
    // What a screen reader reads for each row. (Offscreen no screen reader is active, so the
    // view's accessible cells are not told of a new result: ask the model, which they read.)
    QStringList rowNames() {
        QStringList names;
        const QAbstractItemModel* model = list()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            names.append(model->index(row, 0).data(Qt::AccessibleTextRole).toString());
        }
        return names;
    }
    QStringList hitIds() {
        QStringList ids;
        const QuestionSearchResult& result = page->result();
        for (qsizetype row = 0; row < result.size(); ++row) {
            ids.append(result.at(row).id());
        }
        return ids;
    }
};

QStringList ids(std::initializer_list<const char*> numbers) {
    QStringList result;
    for (const char* number : numbers) {
        result.append(QStringLiteral("16_") + QString::fromLatin1(number));
    }
    return result;
}

} // namespace

class QuestionSearchPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theFieldHasTheFocusAndTheHintShowsUntilAWordIsTyped() {
        SearchWindow window;
        QVERIFY(window.open());
        QLineEdit* field = window.field();
        QVERIFY(field);
        QTRY_VERIFY(field->hasFocus());
        QCOMPARE(field->placeholderText(), QStringLiteral("输入关键词，多个词用空格分开"));
        QVERIFY(window.showing("searchHintText"));
        QCOMPARE(window.page->findChild<QLabel*>(QStringLiteral("searchHintText"))->text(),
                 QStringLiteral("输入关键词搜索题干、选项、解析和笔记"));
        QCOMPARE(window.countText(), QString());
        QVERIFY(!window.list()->isVisible());
        QVERIFY(!window.practiseButton()->isEnabled());

        // White space alone, half or full width, is no query.
        typeText(field, QStringLiteral("  \u3000 "));
        QVERIFY(window.showing("searchHintText"));
        QCOMPARE(window.countText(), QString());
        QVERIFY(!window.practiseButton()->isEnabled());

        // Every control has its name and role for screen readers.
        const std::pair<QWidget*, QString> named[] = {
            {field, QStringLiteral("搜索题库")},
            {window.list(), QStringLiteral("搜索结果")},
            {window.practiseButton(), QStringLiteral("练习这些")},
            {window.page->findChild<QWidget*>(QStringLiteral("questionSearchBackButton")),
             QStringLiteral("返回")},
        };
        for (const auto& [widget, name] : named) {
            QVERIFY(widget);
            QAccessibleInterface* access = QAccessible::queryAccessibleInterface(widget);
            QVERIFY(access);
            QCOMPARE(access->text(QAccessible::Name), name);
        }
        QCOMPARE(QAccessible::queryAccessibleInterface(window.practiseButton())->role(),
                 QAccessible::Button);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(window.list());
        QCOMPARE(list->role(), QAccessible::List);
        // A row reads its subject, type and stem.
        typeText(field, QStringLiteral("第二道"));
        QCOMPARE(list->childCount(), 1);
        QCOMPARE(list->child(0)->text(QAccessible::Name),
                 QStringLiteral("法律法规，单选，第二道单选题"));
    }

    void eachTypedCharacterUpdatesTheCountAndTheRows() {
        SearchWindow window;
        QVERIFY(window.open());
        QLineEdit* field = window.field();
        // Growing a word and adding words narrows the hits keystroke by keystroke.
        const std::pair<const char*, QStringList> typing[] = {
            {"单", ids({"P1", "P2", "P3", "P4"})},
            {"单选", ids({"P1", "P2", "P3", "P4"})},
            {"单选 ", ids({"P1", "P2", "P3", "P4"})},
            {"单选 第", ids({"P1", "P2", "P3", "P4"})},
            {"单选 第二", ids({"P2"})},
            {"单选 第二道", ids({"P2"})},
            {"单选 第二道 乙", ids({"P2"})},
            {"单选 第二道 乙丙", {}},
        };
        for (const auto& [query, hits] : typing) {
            const QString text = QString::fromUtf8(query);
            typeText(field, text.sliced(field->text().size()));
            QCOMPARE(field->text(), text);
            QCOMPARE(window.hitIds(), hits);
            QCOMPARE(window.countText(), QStringLiteral("共 %1 题").arg(hits.size()));
        }
        // Taking characters back widens them again.
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(window.hitIds(), ids({"P2"}));
        window.retype(QStringLiteral("选"));
        QCOMPARE(window.hitIds(), ids({"P1", "P2", "P3", "P4", "P5", "P6"}));

        // The rows read subject, type and stem, for either subject.
        window.retype(QStringLiteral("题一"));
        QCOMPARE(window.hitIds(), ids({"Q1"}));
        QCOMPARE(window.rowNames(), QStringList{QStringLiteral("专业能力，单选，专业题一")});
        window.retype(QStringLiteral("一道"));
        QCOMPARE(window.countText(), QStringLiteral("共 5 题"));
        QCOMPARE(window.rowNames(),
                 (QStringList{QStringLiteral("法律法规，单选，第一道单选题"),
                              QStringLiteral("法律法规，多选，一道多选题"),
                              QStringLiteral("法律法规，不定项，一道不定项选择题"),
                              QStringLiteral("法律法规，判断，一道判断题（对）"),
                              QStringLiteral("法律法规，判断，一道判断题（错）")}));
        QVERIFY(window.list()->isVisible());
        QVERIFY(window.practiseButton()->isEnabled());
    }

    void optionsExplanationsAndNotesAreSearchedWithoutRegardToWidthOrCase() {
        SearchWindow window;
        QVERIFY(window.open());
        // Only P6's last option, "D. 丁项：一段…", says this: the letter typed in full width and
        // lower case, the colon in half width.
        window.retype(QStringLiteral("ｄ．\u3000丁项:一段"));
        QCOMPARE(window.hitIds(), ids({"P6"}));
        // "解析" is only in the explanations, "多选" in P5's stem.
        window.retype(QStringLiteral("解析 多选"));
        QCOMPARE(window.hitIds(), ids({"P5"}));
        window.retype(QStringLiteral("解析：专业题"));
        QCOMPARE(window.hitIds(), ids({"Q1", "Q2", "Q3"}));

        // A note found while the page shows the query, as soon as it is kept.
        window.retype(QStringLiteral("dna 易错"));
        QCOMPARE(window.countText(), QStringLiteral("共 0 题"));
        QuestionNoteService::instance().setNote(QStringLiteral("16_Q2"),
                                                QStringLiteral("易错：ＤＮＡ 与乙项"));
        QTRY_COMPARE(window.hitIds(), ids({"Q2"}));
        QCOMPARE(window.countText(), QStringLiteral("共 1 题"));
        // The note goes while the keyboard is in the list: the list hides, the field takes it.
        window.list()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(window.list()->hasFocus());
        QuestionNoteService::instance().setNote(QStringLiteral("16_Q2"), QString());
        QTRY_COMPARE(window.countText(), QStringLiteral("共 0 题"));
        QVERIFY(!window.list()->isVisible());
        QTRY_VERIFY(window.field()->hasFocus());
    }

    void theCurrentHitStaysCurrentWhenTheHitsChangeUnderIt() {
        SearchWindow window;
        QVERIFY(window.open());
        window.retype(QStringLiteral("单选题"));
        QCOMPARE(window.hitIds(), ids({"P1", "P2", "P3", "P4"}));
        QListView* list = window.list();
        list->setCurrentIndex(list->model()->index(1, 0));
        // A note makes Q1, earlier in the bank, a hit too: P2 moves down a row and stays current.
        QuestionNoteService::instance().setNote(QStringLiteral("16_Q1"),
                                                QStringLiteral("和单选题一起复习"));
        QTRY_COMPARE(window.hitIds(), ids({"Q1", "P1", "P2", "P3", "P4"}));
        QCOMPARE(list->currentIndex().row(), 2);
        // Typing starts the list over at its top.
        typeText(window.field(), QStringLiteral("一"));
        QCOMPARE(window.hitIds(), ids({"Q1"}));
        QVERIFY(!list->currentIndex().isValid());
    }

    void noHitsSaySoAndLeaveNothingToPractise() {
        SearchWindow window;
        QVERIFY(window.open());
        window.retype(QStringLiteral("鉴定意见"));
        QCOMPARE(window.countText(), QStringLiteral("共 0 题"));
        QVERIFY(window.showing("searchNoHitText"));
        QCOMPARE(window.page->findChild<QLabel*>(QStringLiteral("searchNoHitText"))->text(),
                 QStringLiteral("没有找到相关题目"));
        QVERIFY(!window.showing("searchHintText"));
        QVERIFY(!window.list()->isVisible());
        QVERIFY(!window.practiseButton()->isEnabled());
        // A hit again, then nothing typed: the hint is back.
        window.retype(QStringLiteral("题"));
        QVERIFY(!window.showing("searchNoHitText"));
        QVERIFY(window.list()->isVisible());
        window.field()->clear();
        QVERIFY(window.showing("searchHintText"));
        QVERIFY(!window.showing("searchNoHitText"));
        QCOMPARE(window.countText(), QString());
    }

    void onlyTheSelectedScopesAreSearched() {
        SearchWindow window;
        QVERIFY(window.open({QStringLiteral("16"), QStringLiteral("17")}));
        window.retype(QStringLiteral("第二道单选题"));
        QCOMPARE(window.hitIds(), ids({"P2"}));
        // Scope 16 unselected: its questions leave the hits at once, before any reload.
        AppSettingsService::instance().saveExamScope({QStringLiteral("17")});
        QTRY_COMPARE(window.countText(), QStringLiteral("共 0 题"));
        AppSettingsService::instance().saveExamScope({QStringLiteral("16"), QStringLiteral("17")});
        QTRY_COMPARE_WITH_TIMEOUT(window.hitIds(), ids({"P2"}), 10000);
    }

    void theKeyboardGoesFromTheFieldToTheRowsToTheButton() {
        SearchWindow window;
        QVERIFY(window.open());
        QLineEdit* field = window.field();
        QTRY_VERIFY(field->hasFocus());
        typeText(field, QStringLiteral("单选"));
        QTest::keyClick(field, Qt::Key_Tab);
        QListView* list = window.list();
        QTRY_VERIFY(list->hasFocus());
        QCOMPARE(list->currentIndex().row(), 0);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentIndex().row(), 2);
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(list->currentIndex().row(), 1);
        QTest::keyClick(list, Qt::Key_End);
        QCOMPARE(list->currentIndex().row(), 3);
        QTest::keyClick(list, Qt::Key_Tab);
        QTRY_VERIFY(window.practiseButton()->hasFocus());
        QTest::keyClick(window.practiseButton(), Qt::Key_Backtab);
        QTRY_VERIFY(list->hasFocus());
        // Enter on a row only selects it: the page stays.
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(window.app.app().navigator()->top(), window.page);
    }

    void rowsAreOneHeightThatFollowsTheTextScale() {
        SearchWindow window;
        QVERIFY(window.open());
        window.retype(QStringLiteral("题"));
        QListView* list = window.list();
        QCOMPARE(window.countText(), QStringLiteral("共 11 题"));
        const int designed = SearchHitDelegate::rowHeight();
        QTRY_COMPARE(list->visualRect(list->model()->index(0, 0)).height(), designed);
        QCOMPARE(list->visualRect(list->model()->index(3, 0)).top(), 3 * designed);
        applyTextScale(1.5);
        const int larger = SearchHitDelegate::rowHeight();
        QVERIFY(larger > designed);
        QTRY_COMPARE(list->visualRect(list->model()->index(0, 0)).height(), larger);
        QCOMPARE(list->visualRect(list->model()->index(3, 0)).top(), 3 * larger);
        applyTextScale(1.0);
        QTRY_COMPARE(list->visualRect(list->model()->index(0, 0)).height(), designed);
    }

    void practisingTheHitsStartsAfreshAtTheFirstHitEachTime() {
        SearchWindow window;
        QVERIFY(window.open());
        window.retype(QStringLiteral("道 单选"));
        QCOMPARE(window.hitIds(), ids({"P1", "P2", "P3", "P4"}));
        GuiApp::click(window.practiseButton());
        QTRY_VERIFY(test::practicePage(window.app) != nullptr);
        QuestionPracticePage* practice = test::practicePage(window.app);
        QCOMPARE(practice->state().mode(), PracticeMode::search);
        QCOMPARE(practice->state().paperIds(), ids({"P1", "P2", "P3", "P4"}));
        QCOMPARE(practice->state().currentIndex(), 0);
        // Answer the first, move on, and come back to the search.
        GuiApp::click(window.app.find<OptionTile>(QStringLiteral("optionTile_1")));
        QVERIFY(practice->state().isSubmitted());
        QTest::keyClick(practice, Qt::Key_Right);
        QCOMPARE(practice->state().currentIndex(), 1);
        window.app.app().navigator()->pop(practice);
        QTRY_COMPARE(window.app.app().navigator()->top(), window.page);

        // Another search practises its own hits from the first, nothing answered.
        window.retype(QStringLiteral("判断题"));
        QCOMPARE(window.hitIds(), ids({"P7", "P8"}));
        QAccessibleInterface* access =
            QAccessible::queryAccessibleInterface(window.practiseButton());
        QVERIFY(access && access->actionInterface());
        access->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(test::practicePage(window.app) != nullptr);
        practice = test::practicePage(window.app);
        QCOMPARE(practice->state().paperIds(), ids({"P7", "P8"}));
        QCOMPARE(practice->state().currentIndex(), 0);
        QVERIFY(!practice->state().isSubmitted());
        window.app.app().navigator()->pop(practice);
        QTRY_COMPARE(window.app.app().navigator()->top(), window.page);

        // The same hits again start over too.
        window.retype(QStringLiteral("道 单选"));
        GuiApp::click(window.practiseButton());
        QTRY_VERIFY(test::practicePage(window.app) != nullptr);
        practice = test::practicePage(window.app);
        QCOMPARE(practice->state().currentIndex(), 0);
        QVERIFY(!practice->state().isSubmitted());
    }
};

} // namespace veyra

VEYRA_GUI_TEST_MAIN(veyra::QuestionSearchPageTest)
#include "question_search_page_test.moc"
