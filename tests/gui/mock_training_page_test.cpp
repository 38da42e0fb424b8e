// The exam tab over the stand-in server: what it shows while the bank loads, for an empty bank
// and for each subject, the messages for empty lists, the subfield menus, and that the lists it
// opens are the ones it counted.

#include "mock_exam_app.h"
#include "pages/mock_training_page.h"
#include "pages/question_practice_page.h"
#include "services/app_settings_service.h"
#include "services/exam_scope_catalog.h"
#include "services/practice_progress_service.h"
#include "services/practice_session_state.h"
#include "services/question_bank_service.h"
#include "support/gui_app.h"
#include "support/gui_test_main.h"
#include "support/practice_bank.h"
#include "widgets/action_button.h"
#include "widgets/expandable_practice_menu.h"
#include "widgets/message_bar.h"
#include "widgets/navigator.h"
#include "widgets/wrapped_text.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>
#include <nlohmann/json.hpp>

using veyra::test::GuiApp;

namespace veyra {

namespace {

using test::examTab;
using test::openExamTab;
using test::practicePage;
using test::sameIds;

// Returns a null string when no label of that name is shown, so a comparison with expected text
// fails as an ordinary mismatch rather than through a null pointer.
QString labelText(GuiApp& app, const QString& name) {
    auto* label = app.find<QLabel>(name);
    return label ? label->text() : QString();
}

// Takes the part of the name after "practiceEntry_". The marker text keeps a missing entry apart
// from one that is shown without a count, whose count text is empty.
QString countOf(GuiApp& app, const QString& entry) {
    auto* button = app.find<ActionButton>(QStringLiteral("practiceEntry_") + entry);
    return button ? button->countText() : QStringLiteral("<not shown>");
}

// Finds the newest message. Messages wait in a queue behind the one on display, so the back of the
// queue is newer than the current one, and the current one counts only when nothing is queued.
// With neither, the result is empty and compares unequal to any text.
std::optional<QString> lastMessage(GuiApp& app) {
    MessageBar* bar = app.app().messageBar();
    if (!bar->queued().isEmpty()) {
        return bar->queued().back().text;
    }
    if (bar->current()) {
        return bar->current()->text;
    }
    return std::nullopt;
}

// The button toggles between the subjects, so pressing it when the target is already set would
// leave it; that case returns at once. Otherwise it waits for two things: the service holding the
// new subject, and the tab showing that subject's widgets, plain entries for legal and menus for
// professional. Waiting for the service alone could hand the caller widgets of the old subject.
bool switchSubject(GuiApp& app, TrainingSubject to) {
    if (PracticeProgressService::instance().trainingSubject() == to) {
        return true;
    }
    return app.click(QStringLiteral("switchSubjectButton")) && GuiApp::waitFor([&] {
               return PracticeProgressService::instance().trainingSubject() == to &&
                      app.find(to == TrainingSubject::legal
                                   ? QStringLiteral("practiceEntry_sequential")
                                   : QStringLiteral("practiceMenu_sequential")) != nullptr;
           });
}

// Waits for the tab to rebuild once more after `trigger`.
bool rebuiltAfter(GuiApp& app, const std::function<void()>& trigger) {
    // The count is read before the trigger runs, so a rebuild that happens inside the trigger is
    // seen as well. The wait asks for a greater count, not for exactly one more, because one
    // trigger may cause several rebuilds.
    const int before = examTab(app)->rebuildCount();
    trigger();
    return GuiApp::waitFor([&] { return examTab(app)->rebuildCount() > before; });
}

// Null when the tab shows no such menu, as under the legal subject. Looking it up by name after a
// rebuild gives the menu that is on screen then.
ExpandablePracticeMenu* menu(GuiApp& app, const QString& name) {
    return app.find<ExpandablePracticeMenu>(QStringLiteral("practiceMenu_") + name);
}

// The darkest grey among the widget's pixels, as the brightest of a pixel's three channels (so
// that coloured icons do not count): on the white entries, the core of the label's strokes,
// where the text colour covers the pixel whole (0xDD black over white: 0x22).
// `part` is a child of `widget` that paints no background of its own, so the widget whose white
// it stands on is grabbed and only the part's area is looked at.
int darkestGrey(QWidget* widget, QWidget* part = nullptr) {
    // grab() renders the widget together with its children, so the labels of a menu's header and
    // rows are in the picture of the menu itself.
    const QImage picture = widget->grab().toImage();
    // mapTo turns the part's top left corner into the widget's coordinates, which are the ones the
    // picture is read with.
    const QRect area = part ? QRect(part->mapTo(widget, QPoint(0, 0)), part->size())
                            : QRect(QPoint(0, 0), widget->size());
    int darkest = 255;
    // QRect::bottom() and right() name the last row and column inside the rectangle, hence the
    // inclusive bounds.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            // The maximum is taken within a pixel and the minimum across pixels. A pure red pixel
            // (255, 0, 0) counts as 255 and never lowers the result, while a grey (34, 34, 34)
            // counts as 34. Text of alpha 0xDD lets 255 - 221 = 34 of the white through, which is
            // 0x22.
            darkest = std::min(darkest, std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}));
        }
    }
    return darkest;
}

// Keeps the order of the list, so comparing two results checks the order of the questions as well
// as which ones they are.
QStringList idsOf(const QuestionList& list) {
    QStringList ids;
    for (const Question& question : list) {
        ids.append(question.id());
    }
    return ids;
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data", if there is one. Each test builds its own GuiApp before it touches the services,
// which are reached through their instance() functions and shared by the test and the window.
class MockTrainingPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void whileTheBankLoadsOnlyTheIndicatorShows() {
        test::GuiAppOptions options;
        // The request for scope 16 is made to stall below. The long limit keeps it from timing out
        // while the checks for both subjects run, which would end the loading state they look at.
        options.limits.byScopeRequest = std::chrono::seconds(20);
        GuiApp app(options);
        // The fault must be in place before the window opens, since the stored session makes the
        // bank load from then on.
        app.server()->setFaults({{"scopes", {{"16", {{"mode", "stall"}}}}}});
        app.storeSession(GuiApp::demoAccount, GuiApp::demoPassword, {QStringLiteral("16")});
        QVERIFY(app.openWindow());
        QVERIFY(app.waitForWidget(QStringLiteral("bankLoadingText")));
        for (const TrainingSubject subject :
             {TrainingSubject::legal, TrainingSubject::professional}) {
            // The notification is sent in both rounds because a round whose subject is already
            // selected presses no button and would otherwise cause no rebuild to wait for. The
            // checks therefore look at a tab built anew during loading, not at the first one.
            QVERIFY(rebuiltAfter(app, [&] {
                if (PracticeProgressService::instance().trainingSubject() != subject) {
                    GuiApp::click(app.find(QStringLiteral("switchSubjectButton")));
                }
                PracticeProgressService::instance().notifyListenersNextFrame();
            }));
            QCOMPARE(labelText(app, QStringLiteral("bankLoadingText")),
                     QStringLiteral("正在加载题库…"));
            QVERIFY(app.find(QStringLiteral("bankLoadingIndicator")));
            QVERIFY(!app.find(QStringLiteral("practicePanel")));
            QVERIFY(!app.find(QStringLiteral("bankEmpty")));
            // Checked after the widgets: the load was still running when they were looked at, so
            // the missing panel and empty text are due to loading and not to a finished load.
            QVERIFY(QuestionBankService::instance().isLoading());
        }
    }

    // Two ways to an empty bank. Selection 88 ends its load with a message, and the page must show
    // that message. Selection 16 loads questions and is then cleared by the test, which leaves no
    // message, so the page must fall back on its own text.
    void anEmptyBankOffersToFetchItAgain_data() {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<bool>("clearBank");
        QTest::newRow("the bank's message") << QStringList{QStringLiteral("88")} << false;
        QTest::newRow("no message") << QStringList{QStringLiteral("16")} << true;
    }

    void anEmptyBankOffersToFetchItAgain() {
        QFETCH(QStringList, selection);
        QFETCH(bool, clearBank);
        GuiApp app;
        app.storeSession(GuiApp::demoAccount, GuiApp::demoPassword, selection);
        QVERIFY(app.openWindow());
        QuestionBankService& bank = QuestionBankService::instance();
        // Loaded: a bank with questions knows its scopes, an empty one has its message.
        QVERIFY(GuiApp::waitFor([&] {
            // Each row has its own sign that the load is over. No reload may be in flight either:
            // one that finished later could refill the bank after clear() or add to the request
            // count taken below.
            return (clearBank ? sameIds(bank.loadedScopeIds(), selection)
                              : bank.loadMessage().has_value()) &&
                   !bank.isLoading() && !bank.inFlightReload();
        }));
        if (clearBank) {
            // Waiting for the panel first shows that the tab had displayed the loaded questions,
            // so the empty text that follows comes from clear() and not from an earlier state of
            // the tab.
            QVERIFY(app.waitForWidget(QStringLiteral("practicePanel")));
            bank.clear();
        }
        auto* text = app.waitForWidget<WrappedText>(QStringLiteral("bankEmptyText"));
        QVERIFY(text);
        QVERIFY(!app.find(QStringLiteral("practicePanel")));
        if (clearBank) {
            QCOMPARE(text->text(), QStringLiteral("未获取到题目，请检查考试范围或重新拉取题库"));
        } else {
            QVERIFY(bank.loadMessage().has_value());
            QCOMPARE(text->text(), *bank.loadMessage());
        }

        // Taken before the press, so that the wait can ask for exactly one more request. Both rows
        // select a single scope, and one press fetches it once.
        const int before = app.server()->requestCount(QStringLiteral("by_scope"));
        QVERIFY(app.click(QStringLiteral("bankReloadButton")));
        QVERIFY(GuiApp::waitFor(
            [&] { return app.server()->requestCount(QStringLiteral("by_scope")) == before + 1; }));
        QVERIFY(GuiApp::waitFor([&] { return !bank.isLoading() && !bank.inFlightReload(); }));
        // After a successful fetch the panel takes the empty text's place.
        if (clearBank) {
            // Asked only of the row whose scope delivered questions before.
            QVERIFY(app.waitForWidget(QStringLiteral("practicePanel")));
        }
    }

    void aBankOfTheOtherSubjectAsksForTheSwitch() {
        GuiApp app;
        QVERIFY(openExamTab(app, {QStringLiteral("16")}, test::professionalOnlyPayload()));
        // The summary names the current subject first. Legal is current here and leads with 0;
        // after the switch at the end of the test the same 3 questions are reported with the
        // professional subject in front.
        QCOMPARE(labelText(app, QStringLiteral("bankSummaryText")),
                 QStringLiteral("题库共 3 题（法律法规 0 题，专业能力 3 题）"));
        auto* hint = app.find<QLabel>(QStringLiteral("subjectSwitchHint"));
        QVERIFY(hint);
        QCOMPARE(
            hint->text(),
            QStringLiteral("当前为「法律法规」科目，本题库题目在「专业能力」中，请点右上角切换"));
        // fromRgba reads the number as alpha, red, green, blue, so 0xFFEF6C00 is an opaque colour
        // with red 0xEF, green 0x6C and blue 0x00.
        QCOMPARE(hint->palette().color(QPalette::WindowText), QColor::fromRgba(0xFFEF6C00));
        QVERIFY(!app.find(QStringLiteral("missingSubfieldHint")));
        QVERIFY(!app.find(QStringLiteral("bankLoadMessage")));
        for (const QString& entry :
             {QStringLiteral("sequential"), QStringLiteral("mock"), QStringLiteral("wrong")}) {
            QCOMPARE(countOf(app, entry), QStringLiteral("0道"));
        }

        // The entries for questions state how many the other subject has; the one for wrong
        // questions only points there, without a number.
        const QList<std::pair<QString, QString>> taps = {
            {QStringLiteral("sequential"),
             QStringLiteral("当前「法律法规」无题目，请切换到「专业能力」（共 3 题）")},
            {QStringLiteral("mock"),
             QStringLiteral("当前「法律法规」无题目，请切换到「专业能力」（共 3 题）")},
            {QStringLiteral("wrong"),
             QStringLiteral("当前「法律法规」无错题，请切换到「专业能力」")},
        };
        for (const auto& [entry, message] : taps) {
            QVERIFY(app.click(QStringLiteral("practiceEntry_") + entry));
            QCOMPARE(lastMessage(app), message);
            // Picks the message by the same rule as lastMessage, the back of the queue before the
            // current one, so the duration belongs to the text just compared. That comparison has
            // already shown that a message exists, so current() can be dereferenced when the queue
            // is empty.
            QCOMPARE(app.app().messageBar()->queued().isEmpty()
                         ? app.app().messageBar()->current()->duration
                         : app.app().messageBar()->queued().back().duration,
                     std::chrono::milliseconds(4000));
            // Depth 1 is the tab's own level: an entry with an empty list gives a message and
            // opens no page.
            QCOMPARE(app.app().navigator()->depth(), 1);
        }

        QVERIFY(switchSubject(app, TrainingSubject::professional));
        QCOMPARE(labelText(app, QStringLiteral("bankSummaryText")),
                 QStringLiteral("题库共 3 题（专业能力 3 题，法律法规 0 题）"));
        QVERIFY(!app.find(QStringLiteral("subjectSwitchHint")));
    }

    // What decides is whether the other subject has questions at all. Wrong answers recorded there
    // do not change the message, so the last two rows expect the same text.
    void noWrongQuestionsSaySoOrPointToTheOtherSubject_data() {
        QTest::addColumn<bool>("otherHasQuestions");
        QTest::addColumn<bool>("otherHasWrongQuestions");
        QTest::addColumn<QString>("expected");
        QTest::newRow("other subject empty") << false << false << QStringLiteral("暂无错题");
        QTest::newRow("other subject without wrong questions")
            << true << false << QStringLiteral("当前「法律法规」无错题，请切换到「专业能力」");
        QTest::newRow("other subject with wrong questions")
            << true << true << QStringLiteral("当前「法律法规」无错题，请切换到「专业能力」");
    }

    void noWrongQuestionsSaySoOrPointToTheOtherSubject() {
        QFETCH(bool, otherHasQuestions);
        QFETCH(bool, otherHasWrongQuestions);
        QFETCH(QString, expected);
        nlohmann::ordered_json payload = test::practiceScopePayload();
        if (!otherHasQuestions) {
            // The list is emptied but its key stays, so the payload keeps its shape and only the
            // number of professional questions changes.
            payload["professional_questions"] = nlohmann::ordered_json::array();
        }
        GuiApp app;
        QVERIFY(openExamTab(app, {QStringLiteral("16")}, payload));
        if (otherHasWrongQuestions) {
            // Records the wrong answer through the service, for the professional subject, while
            // the tab stays on legal. After the rebuild the legal count must still be 0, which
            // shows that wrong questions are counted by subject.
            QVERIFY(rebuiltAfter(app, [] {
                PracticeProgressService::instance().recordAnswer(
                    0, false, PracticeMode::sequential, QStringLiteral("16_Q1"),
                    {QStringLiteral("A")}, TrainingSubject::professional);
            }));
        }
        QCOMPARE(countOf(app, QStringLiteral("wrong")), QStringLiteral("0道"));
        QVERIFY(app.click(QStringLiteral("practiceEntry_wrong")));
        QCOMPARE(lastMessage(app), expected);
        QCOMPARE(app.app().navigator()->depth(), 1);
    }

    void theLoadMessageShowsInRed() {
        GuiApp app;
        // Scope 16 brings questions and scope 12 brings only a message, so the message has to
        // appear next to the training modes and not in place of them. The check of chooseModeText
        // at the end covers that.
        QVERIFY(openExamTab(app, {QStringLiteral("16"), QStringLiteral("12")},
                            test::practiceScopePayload()));
        // Scope 12 has no bank on the server.
        const std::optional<QString> message = QuestionBankService::instance().loadMessage();
        QVERIFY(message && message->contains(QStringLiteral("死亡方式判断")));
        auto* label = app.find<QLabel>(QStringLiteral("bankLoadMessage"));
        QVERIFY(label);
        QCOMPARE(label->text(), *message);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor::fromRgba(0xFFD32F2F));
        QCOMPARE(label->font().pixelSize(), 12);
        QCOMPARE(labelText(app, QStringLiteral("chooseModeText")),
                 QStringLiteral("请选择训练方式"));
    }

    void legalEntriesOpenTheListsTheyCount() {
        GuiApp app;
        QVERIFY(openExamTab(app, {QStringLiteral("16")}, test::practiceScopePayload()));
        // The 8 legal and 3 professional questions make the 11 of the total. The entries below
        // count the current subject alone, so both the sequential list and the mock paper show 8.
        QCOMPARE(labelText(app, QStringLiteral("bankSummaryText")),
                 QStringLiteral("题库共 11 题（法律法规 8 题，专业能力 3 题）"));
        QCOMPARE(countOf(app, QStringLiteral("sequential")), QStringLiteral("8道"));
        QCOMPARE(countOf(app, QStringLiteral("mock")), QStringLiteral("8道"));
        QCOMPARE(countOf(app, QStringLiteral("wrong")), QStringLiteral("0道"));
        QVERIFY(!app.find(QStringLiteral("practiceMenu_sequential")));
        auto* stats = app.find<ActionButton>(QStringLiteral("questionBankStatsButton"));
        QVERIFY(stats);
        QCOMPARE(stats->text(), QStringLiteral("当前题库"));
        // This button uses the same widget class as the practice entries but carries no count, so
        // its count text is empty.
        QCOMPARE(stats->countText(), QString());
        GuiApp::click(stats);
        QVERIFY(app.waitForWidget(QStringLiteral("questionBankStatsPage")));
        Navigator* navigator = app.app().navigator();
        QCOMPARE(navigator->depth(), 2);
        QCOMPARE(navigator->routeOf(navigator->top()), Route::page);
        QVERIFY(app.click(QStringLiteral("statsBackButton")));
        // The stats page has to be gone before the next entry is tapped, because the test goes on
        // with the tab underneath it.
        QVERIFY(GuiApp::waitFor([&] { return navigator->depth() == 1; }));

        // The paper opened is the one drawn for the screen that was tapped.
        MockTrainingPage* tab = examTab(app);
        // The ids are copied before the tap and later compared in order with the page's paper. Had
        // the tap drawn another paper, the page could differ from what the tab had counted.
        const QStringList shownPaper = idsOf(tab->drawnMockPaper());
        QCOMPARE(shownPaper.size(), 8);
        QVERIFY(app.click(QStringLiteral("practiceEntry_mock")));
        QVERIFY(GuiApp::waitFor([&] { return practicePage(app) != nullptr; }));
        QCOMPARE(practicePage(app)->state().mode(), PracticeMode::mockExam);
        QCOMPARE(practicePage(app)->state().paperIds(), shownPaper);
        QVERIFY(app.click(QStringLiteral("practiceBackButton")));
        QVERIFY(GuiApp::waitFor([&] { return app.app().navigator()->depth() == 1; }));

        // A screen reader finds each entry by its label, hears its count and presses it.
        auto* sequential = app.find<ActionButton>(QStringLiteral("practiceEntry_sequential"));
        // Qt owns the interface returned here, so the test does not delete it. Pressing through it
        // takes the path of assistive software instead of a mouse click, and must open the same
        // page.
        QAccessibleInterface* entry = QAccessible::queryAccessibleInterface(sequential);
        QCOMPARE(entry->role(), QAccessible::Button);
        QCOMPARE(entry->text(QAccessible::Name), QStringLiteral("顺序练习"));
        QCOMPARE(entry->text(QAccessible::Description), QStringLiteral("8道"));
        entry->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(GuiApp::waitFor([&] { return practicePage(app) != nullptr; }));
        QCOMPARE(practicePage(app)->state().mode(), PracticeMode::sequential);
        // The expected list comes from the bank itself, in the bank's order, so sequential
        // practice must neither reorder nor drop questions.
        QCOMPARE(
            practicePage(app)->state().paperIds(),
            idsOf(QuestionBankService::instance().questionsForSubject(TrainingSubject::legal)));
    }

    void aWrongAnswerRaisesTheWrongCountOnReturn() {
        GuiApp app;
        QVERIFY(openExamTab(app, {QStringLiteral("16")}, test::practiceScopePayload()));
        QCOMPARE(countOf(app, QStringLiteral("wrong")), QStringLiteral("0道"));
        QVERIFY(app.click(QStringLiteral("practiceEntry_sequential")));
        QVERIFY(GuiApp::waitFor([&] { return practicePage(app) != nullptr; }));
        // 16_P1 is answered with B; A is wrong.
        QVERIFY(app.click(QStringLiteral("optionTile_0")));
        QVERIFY(app.waitForWidget(QStringLiteral("resultCard")));
        QVERIFY(app.click(QStringLiteral("practiceBackButton")));
        QVERIFY(GuiApp::waitFor([&] { return app.app().navigator()->depth() == 1; }));
        // The label changes only when the tab rebuilds, which may come after the page has closed,
        // so the count is waited for and not compared at once.
        QVERIFY(GuiApp::waitFor([&] { return countOf(app, QStringLiteral("wrong")) == "1道"; }));
        // A second wrong answer to the same question adds nothing.
        QVERIFY(app.click(QStringLiteral("practiceEntry_wrong")));
        QVERIFY(GuiApp::waitFor([&] { return practicePage(app) != nullptr; }));
        QCOMPARE(practicePage(app)->state().paperIds(), QStringList{QStringLiteral("16_P1")});
        // The list's only question is its last: the completion sheet follows the answer.
        const int rebuildsBefore = examTab(app)->rebuildCount();
        // Tile 0 is option A, so tile 2 is C: wrong again, but a different choice from the first
        // one.
        QVERIFY(app.click(QStringLiteral("optionTile_2")));
        QVERIFY(app.click(QStringLiteral("answerSheetFinishButton")));
        QVERIFY(GuiApp::waitFor([&] { return app.app().navigator()->depth() == 1; }));
        // The tab has rebuilt from the answer's notification.
        QVERIFY(GuiApp::waitFor([&] { return examTab(app)->rebuildCount() > rebuildsBefore; }));
        QCOMPARE(countOf(app, QStringLiteral("wrong")), QStringLiteral("1道"));
    }

    void aRightAnswerInTheWrongBookTakesTheQuestionOutOfIt() {
        GuiApp app;
        QVERIFY(openExamTab(app, {QStringLiteral("16")}, test::practiceScopePayload()));
        // 16_P1 is answered with B: A is wrong, then B is right in the wrong-question book.
        QVERIFY(app.click(QStringLiteral("practiceEntry_sequential")));
        QVERIFY(GuiApp::waitFor([&] { return practicePage(app) != nullptr; }));
        QVERIFY(app.click(QStringLiteral("optionTile_0")));
        QVERIFY(app.waitForWidget(QStringLiteral("resultCard")));
        QVERIFY(app.click(QStringLiteral("practiceBackButton")));
        QVERIFY(GuiApp::waitFor([&] { return countOf(app, QStringLiteral("wrong")) == "1道"; }));

        QVERIFY(app.click(QStringLiteral("practiceEntry_wrong")));
        QVERIFY(GuiApp::waitFor([&] { return practicePage(app) != nullptr; }));
        // A QPointer turns null when the page is destroyed, so it cannot dangle once the page is
        // closed.
        const QPointer<QuestionPracticePage> book = practicePage(app);
        QCOMPARE(book->state().mode(), PracticeMode::wrongBook);
        QVERIFY(app.click(QStringLiteral("optionTile_1")));
        QCOMPARE(book->state().lastAnswerCorrect(), true);
        // The question leaves the wrong list as soon as the right answer is given, while the book
        // is still open. The tab's count is checked only after the return.
        QVERIFY(PracticeProgressService::instance().wrongIds().isEmpty());
        QVERIFY(app.click(QStringLiteral("answerSheetFinishButton")));
        QVERIFY(GuiApp::waitFor([&] { return app.app().navigator()->depth() == 1; }));
        QVERIFY(GuiApp::waitFor([&] { return countOf(app, QStringLiteral("wrong")) == "0道"; }));
        // The sequential session keeps its wrong answer; only the book has changed.
        QCOMPARE(PracticeProgressService::instance()
                     .session(PracticeMode::sequential, TrainingSubject::legal)
                     .records.value(QStringLiteral("16_P1")),
                 QuestionAnswerRecord(false, {QStringLiteral("A")}));
    }

    void professionalMenusOpenOneAtATimeAndSurviveRebuilds() {
        GuiApp app;
        // Three scopes give two rows below, because two of them belong to the same subfield. The
        // rows stand for subfields, not for the scopes selected.
        QVERIFY(openExamTab(app, {QStringLiteral("16"), QStringLiteral("17"), QStringLiteral("11")},
                            test::practiceScopePayload()));
        QVERIFY(switchSubject(app, TrainingSubject::professional));
        QVERIFY(!app.find(QStringLiteral("practiceEntry_sequential")));
        QVERIFY(!app.find(QStringLiteral("missingSubfieldHint")));
        ExpandablePracticeMenu* sequential = menu(app, QStringLiteral("sequential"));
        ExpandablePracticeMenu* mock = menu(app, QStringLiteral("mock"));
        QVERIFY(sequential && mock);
        QVERIFY(!sequential->isExpanded());
        // A closed menu may have no rows yet or hold hidden ones; either will do, as long as no
        // row is visible.
        QVERIFY(sequential->rowButtons().isEmpty() || !sequential->rowButtons()[0]->isVisible());

        GuiApp::click(sequential->header());
        QVERIFY(sequential->isExpanded());
        QCOMPARE(examTab(app)->expandedMenu(), MockTrainingPage::PracticeMenu::sequential);
        // The selected subfields in tree order, each with its own count.
        const QList<QAbstractButton*> rows = sequential->rowButtons();
        QCOMPARE(rows.size(), 2);
        // The expected rows come from the catalog function that collects the subfields of a
        // selection, so names, ids and order are compared with the catalog and not with fixed
        // text.
        const QList<ExamScopeNode> subfields = collectSelectedSubfields(
            {QStringLiteral("16"), QStringLiteral("17"), QStringLiteral("11")});
        for (int index = 0; index < rows.size(); ++index) {
            QCOMPARE(rows[index]->text(), subfields[index].name());
            QCOMPARE(rows[index]->objectName(),
                     QStringLiteral("practiceMenu_sequential_row_") + subfields[index].id());
            QCOMPARE(
                QAccessible::queryAccessibleInterface(rows[index])->text(QAccessible::Description),
                QString::number(QuestionBankService::instance().questionCountForSubfield(
                    TrainingSubject::professional, subfields[index])) +
                    QStringLiteral("道"));
        }
        // state() is worked out at each call, so the same interface reports the header as expanded
        // here and as collapsed once the other menu has opened.
        QAccessibleInterface* header = QAccessible::queryAccessibleInterface(sequential->header());
        QVERIFY(header->state().expanded);

        GuiApp::click(mock->header());
        // The tab keeps at most one open menu, as expandedMenu() is a single optional value.
        // Opening the second one must therefore close the first.
        QVERIFY(mock->isExpanded());
        QVERIFY(!sequential->isExpanded());
        QVERIFY(!header->state().expanded);
        QCOMPARE(mock->rowButtons().size(), 2);

        // A service notification rebuilds the tab; the open menu stays open, also across a
        // switch of the subject and back.
        QVERIFY(
            rebuiltAfter(app, [] { AppSettingsService::instance().notifyListenersNextFrame(); }));
        QVERIFY(menu(app, QStringLiteral("mock"))->isExpanded());
        QVERIFY(switchSubject(app, TrainingSubject::legal));
        QVERIFY(switchSubject(app, TrainingSubject::professional));
        QVERIFY(menu(app, QStringLiteral("mock"))->isExpanded());

        // Its header pressed again, or through its accessible action, it closes.
        QAccessibleInterface* mockHeader = QAccessible::queryAccessibleInterface(mock->header());
        mockHeader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(!mock->isExpanded());
        // The widget and the tab's own record must agree. If the record still named the menu, the
        // next rebuild would open it again.
        QCOMPARE(examTab(app)->expandedMenu(), std::nullopt);
    }

    void entryLabelsAndRowNamesAreDrawnInTheirExactBlack() {
        GuiApp app;
        QVERIFY(openExamTab(app, {QStringLiteral("16"), QStringLiteral("17"), QStringLiteral("11")},
                            test::practiceScopePayload()));
        auto* entry = app.find<ActionButton>(QStringLiteral("practiceEntry_sequential"));
        QVERIFY(entry);
        QCOMPARE(darkestGrey(entry), 0x22);
        QVERIFY(switchSubject(app, TrainingSubject::professional));
        ExpandablePracticeMenu* sequential = menu(app, QStringLiteral("sequential"));
        QVERIFY(sequential);
        // The header is measured on the menu's picture because it paints no background itself; the
        // white that the text is blended with belongs to the menu.
        QCOMPARE(darkestGrey(sequential, sequential->header()), 0x22);
        // The rows must be opened before they are measured, since the rows of a closed menu are
        // not drawn.
        GuiApp::click(sequential->header());
        QVERIFY(sequential->isExpanded());
        QVERIFY(!sequential->rowButtons().isEmpty());
        QCOMPARE(darkestGrey(sequential, sequential->rowButtons().front()), 0x22);
    }

    void subfieldRowsOpenTheirListsOrSayWhyNot() {
        GuiApp app;
        QVERIFY(openExamTab(app, {QStringLiteral("16"), QStringLiteral("11")},
                            test::practiceScopePayload()));
        QVERIFY(switchSubject(app, TrainingSubject::professional));
        const QString clinical = QStringLiteral("field_0_1"); // 法医临床鉴定: scope 16

        GuiApp::click(menu(app, QStringLiteral("wrong"))->header());
        QCOMPARE(menu(app, QStringLiteral("wrong"))->rowButtons().size(), 2);
        QVERIFY(app.click(QStringLiteral("practiceMenu_wrong_row_") + clinical));
        QCOMPARE(lastMessage(app), QStringLiteral("该分领域暂无错题"));
        QCOMPARE(app.app().navigator()->depth(), 1);

        // Opening this menu closes the one for wrong questions, which is why that header is
        // pressed again further down.
        GuiApp::click(menu(app, QStringLiteral("sequential"))->header());
        QVERIFY(app.click(QStringLiteral("practiceMenu_sequential_row_") + clinical));
        QVERIFY(GuiApp::waitFor([&] { return practicePage(app) != nullptr; }));
        QCOMPARE(practicePage(app)->state().paperIds(),
                 (QStringList{QStringLiteral("16_Q1"), QStringLiteral("16_Q2"),
                              QStringLiteral("16_Q3")}));
        QCOMPARE(practicePage(app)->state().subject(), TrainingSubject::professional);
        // A wrong answer there puts the subfield's wrong list at one question.
        QVERIFY(app.click(QStringLiteral("optionTile_0")));
        QVERIFY(app.click(QStringLiteral("practiceBackButton")));
        QVERIFY(GuiApp::waitFor([&] { return app.app().navigator()->depth() == 1; }));
        GuiApp::click(menu(app, QStringLiteral("wrong"))->header());
        // The row is looked up anew at each poll, because a rebuild after the return may replace
        // it and a pointer kept from before could be stale.
        QVERIFY(GuiApp::waitFor([&] {
            auto* row =
                app.find<QAbstractButton>(QStringLiteral("practiceMenu_wrong_row_") + clinical);
            return row && row->accessibleDescription() == QStringLiteral("1道");
        }));
        QVERIFY(app.click(QStringLiteral("practiceMenu_wrong_row_") + clinical));
        QVERIFY(GuiApp::waitFor([&] { return practicePage(app) != nullptr; }));
        QCOMPARE(practicePage(app)->state().mode(), PracticeMode::wrongBook);
        QCOMPARE(practicePage(app)->state().paperIds(), QStringList{QStringLiteral("16_Q1")});
    }

    void withoutSubfieldsTheMenusSaySo() {
        GuiApp app;
        QVERIFY(openExamTab(app, {QStringLiteral("16")}, test::practiceScopePayload()));
        QVERIFY(switchSubject(app, TrainingSubject::professional));
        QVERIFY(!app.find(QStringLiteral("missingSubfieldHint")));
        // Without a catalog no subfield holds the selection, while the bank still has questions.
        QVERIFY(rebuiltAfter(app, [] { ExamScopeCatalog::instance().clear(); }));
        auto* hint = app.find<QLabel>(QStringLiteral("missingSubfieldHint"));
        QVERIFY(hint);
        QCOMPARE(hint->text(), QStringLiteral("未找到分领域，请先在考试范围中选择执业范围"));
        QCOMPARE(hint->palette().color(QPalette::WindowText), QColor::fromRgba(0xFFFF9800));
        GuiApp::click(menu(app, QStringLiteral("mock"))->header());
        // A menu without subfields still opens; it has no row to press and shows a line of text
        // instead.
        QVERIFY(menu(app, QStringLiteral("mock"))->rowButtons().isEmpty());
        QCOMPARE(labelText(app, QStringLiteral("practiceMenu_mock_empty")),
                 QStringLiteral("暂无分领域"));
    }
};

} // namespace veyra

// The test class is declared in this source file and not in a header, so the moc output has to be
// included here, after the class, for its slots and meta-object to be compiled.
VEYRA_GUI_TEST_MAIN(veyra::MockTrainingPageTest)
#include "mock_training_page_test.moc"
