// Today's review through the real window: the tools tab's count of the active subject's due
// questions, the review practice in order of how overdue its questions are, with its own
// session, starting over on what is still due, and the page that says the day's review is done
// and when the next one is.

#include "pages/question_practice_page.h"
#include "services/practice_progress_service.h"
#include "services/practice_session_state.h"
#include "services/review_schedule_service.h"
#include "support/gui_app.h"
#include "support/gui_test_main.h"
#include "support/practice_bank.h"
#include "widgets/navigator.h"
#include "widgets/tool_entry_card.h"

#include <QAccessible>
#include <QDateTime>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <nlohmann/json.hpp>

using veyra::test::GuiApp;

namespace veyra {

namespace {

using namespace std::chrono_literals;
using test::practicePage;

const QString p1 = QStringLiteral("16_P1"); // single choice, B
const QString p2 = QStringLiteral("16_P2"); // single choice, A
const QString p3 = QStringLiteral("16_P3"); // single choice, C

struct ReviewWindow {
    ExamClockReading clock{1h, {}};
    GuiApp app{options(clock)};

    static test::GuiAppOptions options(ExamClockReading& clock) {
        test::GuiAppOptions options;
        // No advance during a test: it moves on by Enter.
        options.limits.practiceAdvance = 5s;
        options.examClock = [&clock] { return clock; };
        return options;
    }

    ReviewWindow() { setDay(QDate(2027, 1, 6)); }

    void setDay(QDate day, QTime time = QTime(10, 0)) {
        clock.wall = std::chrono::system_clock::time_point(
            std::chrono::milliseconds(QDateTime(day, time).toMSecsSinceEpoch()));
    }
    bool open() {
        return test::openExamTab(app, {QStringLiteral("16")}, test::practiceScopePayload()) &&
               app.click(QStringLiteral("navTab1")) && entry() != nullptr;
    }
    ToolEntryCard* entry() {
        return app.waitForWidget<ToolEntryCard>(QStringLiteral("toolEntry_review"));
    }
    // A wrong answer in the sequential practice on `day`: into the book, due the next day.
    void answerWrongOn(QDate day, const QString& id,
                       TrainingSubject subject = TrainingSubject::legal) {
        setDay(day);
        PracticeProgressService::instance().recordAnswer(0, false, PracticeMode::sequential, id,
                                                         {QStringLiteral("D")}, subject);
    }
    QuestionPracticePage* page() { return practicePage(app); }
    PracticeSessionState& state() { return page()->state(); }
    void key(Qt::Key key) { QTest::keyClick(page(), key); }
    QString text(const QString& name) {
        auto* label = app.find<QLabel>(name);
        return label ? label->text() : QString();
    }
    Navigator* navigator() { return app.app().navigator(); }
};

ReviewScheduleService& schedule() {
    return ReviewScheduleService::instance();
}

} // namespace

class ReviewScheduleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theReviewTakesTheDueQuestionsMostOverdueFirstAndEndsOnTheDonePage() {
        ReviewWindow window;
        QVERIFY(window.open());
        ToolEntryCard* entry = window.entry();
        QCOMPARE(entry->line(), QStringLiteral("错题按 1、3、7、14、30 天间隔复习"));
        QCOMPARE(entry->status(), QStringLiteral("0 题"));
        QCOMPARE(entry->accessibleName(), QStringLiteral("今日复习"));

        // 16_P1 entered the book first but 16_P3 has waited longest; 16_P2 is due as long as
        // 16_P1 and comes after it, as in the book. The professional mistake and the one due
        // tomorrow do not count for today's legal review.
        window.answerWrongOn(QDate(2027, 1, 4), p1);
        window.answerWrongOn(QDate(2027, 1, 2), p3);
        window.answerWrongOn(QDate(2027, 1, 4), p2);
        window.answerWrongOn(QDate(2027, 1, 4), QStringLiteral("16_Q1"),
                             TrainingSubject::professional);
        window.answerWrongOn(QDate(2027, 1, 6), QStringLiteral("16_P4"));
        QTRY_COMPARE(entry->status(), QStringLiteral("3 题"));
        QVERIFY(entry->isEnabled());

        GuiApp::click(entry);
        QVERIFY(GuiApp::waitFor([&] { return window.page() != nullptr; }));
        QCOMPARE(window.state().mode(), PracticeMode::review);
        QCOMPARE(window.state().subject(), TrainingSubject::legal);
        QCOMPARE(window.state().paperIds(), (QStringList{p3, p1, p2}));
        QCOMPARE(window.text(QStringLiteral("titleBarTitle")), QStringLiteral("今日复习"));

        // Right, wrong, right; the answers go to the review's own session.
        window.key(Qt::Key_C);
        QTRY_VERIFY(window.state().isSubmitted());
        window.key(Qt::Key_Return);
        QTRY_COMPARE(window.state().currentIndex(), 1);
        window.key(Qt::Key_A);
        QTRY_VERIFY(window.state().isSubmitted());
        window.key(Qt::Key_Return);
        QTRY_COMPARE(window.state().currentIndex(), 2);
        // The last answer opens the completion sheet over the practice.
        QPointer<QuestionPracticePage> practice = window.page();
        window.key(Qt::Key_A);
        QVERIFY(window.app.waitForWidget(QStringLiteral("answerSheet")));
        QVERIFY(practice && practice->state().isSubmitted());
        PracticeProgressService& progress = PracticeProgressService::instance();
        QCOMPARE(progress.session(PracticeMode::review, TrainingSubject::legal).records.size(), 3);
        // The sequential practice keeps its own answer (the wrong one that brought it in).
        const std::optional<QuestionAnswerRecord> sequentialAnswer =
            progress.session(PracticeMode::sequential, TrainingSubject::legal).records.value(p3);
        QVERIFY(sequentialAnswer && !sequentialAnswer->isCorrect());
        QCOMPARE(schedule().entry(p3), ReviewScheduleEntry::scheduled(1, QDate(2027, 1, 9)));
        QCOMPARE(schedule().entry(p1), ReviewScheduleEntry::scheduled(0, QDate(2027, 1, 7)));
        QCOMPARE(schedule().entry(p2), ReviewScheduleEntry::scheduled(1, QDate(2027, 1, 9)));
        QVERIFY(progress.wrongIds().contains(p1) && progress.wrongIds().contains(p3));

        // Its "完成" closes the practice, and nothing is due any more.
        QVERIFY(window.app.click(QStringLiteral("answerSheetFinishButton")));
        QVERIFY(window.app.waitForWidget(QStringLiteral("reviewDonePage")));
        QCOMPARE(window.text(QStringLiteral("reviewDoneTitle")), QStringLiteral("今日复习已完成"));
        // 16_P1 and 16_P4 tomorrow.
        QCOMPARE(window.text(QStringLiteral("reviewDoneNext")),
                 QStringLiteral("下次复习：1月7日（2 题）"));
        QCOMPARE(window.navigator()->depth(), 2);

        // The keyboard reaches the way back.
        auto* back = window.app.find<QAbstractButton>(QStringLiteral("reviewDoneBackButton"));
        QVERIFY(back);
        QTest::keyClick(window.app.find(QStringLiteral("reviewDonePage")), Qt::Key_Tab);
        QTRY_VERIFY(back->hasFocus());
        QTest::keyClick(back, Qt::Key_Space);
        QVERIFY(GuiApp::waitFor([&] { return window.navigator()->depth() == 1; }));
        QTRY_COMPARE(entry->status(), QStringLiteral("0 题"));

        // The next day the mistakes of yesterday's review are due, shown unanswered although
        // the review's session still held yesterday's answer to 16_P1.
        window.setDay(QDate(2027, 1, 7));
        QVERIFY(window.app.click(QStringLiteral("navTab0")));
        QVERIFY(window.app.click(QStringLiteral("navTab1")));
        // The tab is built again when it is shown again.
        entry = window.entry();
        QVERIFY(entry);
        QTRY_COMPARE(entry->status(), QStringLiteral("2 题"));
        GuiApp::click(entry);
        QVERIFY(GuiApp::waitFor([&] { return window.page() != nullptr; }));
        QCOMPARE(window.state().paperIds(), (QStringList{p1, QStringLiteral("16_P4")}));
        QCOMPARE(window.state().currentIndex(), 0);
        QVERIFY(!window.state().isSubmitted());
        QCOMPARE(window.state().counts().answered, 0);
    }

    void withNothingDueTheEntryOpensTheDonePage() {
        ReviewWindow window;
        QVERIFY(window.open());
        ToolEntryCard* entry = window.entry();
        QVERIFY(entry->isEnabled());
        GuiApp::click(entry);
        QVERIFY(window.app.waitForWidget(QStringLiteral("reviewDonePage")));
        QVERIFY(!window.page());
        QCOMPARE(window.text(QStringLiteral("reviewDoneTitle")), QStringLiteral("今日复习已完成"));
        QCOMPARE(window.text(QStringLiteral("reviewDoneNext")), QStringLiteral("暂无待复习的错题"));

        // It follows the schedule while it is shown: a new mistake is due tomorrow.
        window.answerWrongOn(QDate(2027, 1, 6), p2);
        QTRY_COMPARE(window.text(QStringLiteral("reviewDoneNext")),
                     QStringLiteral("下次复习：1月7日（1 题）"));

        // The way back, for a screen reader too.
        auto* back = window.app.find<QAbstractButton>(QStringLiteral("reviewDoneBackButton"));
        QVERIFY(back);
        QCOMPARE(back->accessibleName(), QStringLiteral("返回"));
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(back);
        QVERIFY(access && access->actionInterface());
        access->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(GuiApp::waitFor([&] { return window.navigator()->depth() == 1; }));
    }

    void startingOverTakesWhatIsStillDue() {
        ReviewWindow window;
        QVERIFY(window.open());
        window.answerWrongOn(QDate(2027, 1, 5), p1);
        window.answerWrongOn(QDate(2027, 1, 5), p2);
        window.setDay(QDate(2027, 1, 6));
        QTRY_COMPARE(window.entry()->status(), QStringLiteral("2 题"));
        GuiApp::click(window.entry());
        QVERIFY(GuiApp::waitFor([&] { return window.page() != nullptr; }));
        QPointer<QuestionPracticePage> first = window.page();
        window.key(Qt::Key_B); // 16_P1: right
        QTRY_VERIFY(window.state().isSubmitted());

        // Answered twice the same day, a question would skip an interval: it is left out.
        QVERIFY(window.app.click(QStringLiteral("redoPracticeButton")));
        QVERIFY(GuiApp::waitFor([&] { return window.page() && window.page() != first; }));
        QCOMPARE(window.state().mode(), PracticeMode::review);
        QCOMPARE(window.state().paperIds(), QStringList{p2});
        QCOMPARE(window.state().counts().answered, 0);

        // Left by the back arrows instead of "完成", with nothing due, it ends on the done page
        // as well.
        window.key(Qt::Key_A); // 16_P2: right
        QVERIFY(window.app.waitForWidget(QStringLiteral("answerSheet")));
        QVERIFY(window.app.click(QStringLiteral("answerSheetBackButton")));
        QVERIFY(window.app.click(QStringLiteral("practiceBackButton")));
        QVERIFY(window.app.waitForWidget(QStringLiteral("reviewDonePage")));
        QCOMPARE(window.text(QStringLiteral("reviewDoneNext")),
                 QStringLiteral("下次复习：1月9日（2 题）"));
    }
};

} // namespace veyra

VEYRA_GUI_TEST_MAIN(veyra::ReviewScheduleTest)
#include "review_schedule_test.moc"
