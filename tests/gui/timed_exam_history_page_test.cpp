// The history of timed papers: the rows newest first with their figures, the chart and the
// three figures above them, a row opening its result, deleting behind a confirmation, and the
// empty history.

#include "mock_exam_app.h"
#include "pages/timed_exam_history_page.h"
#include "pages/timed_exam_result_page.h"
#include "services/timed_exam_service.h"
#include "support/gui_app.h"
#include "support/gui_test_main.h"
#include "support/page_result.h"
#include "widgets/buttons.h"
#include "widgets/message_bar.h"
#include "widgets/navigator.h"
#include "widgets/overlay_dialog.h"
#include "widgets/timed_exam_history_row.h"
#include "widgets/timed_exam_trend_chart.h"

#include <QAccessible>
#include <QDateTime>
#include <QLabel>
#include <QTest>

using veyra::test::GuiApp;

namespace veyra {

namespace {

using namespace std::chrono_literals;

// Sits timed papers straight through TimedExamService, with a clock the test moves itself, and
// checks what the history page makes of the records. HistoryWindow holds that clock, the window
// and the page; its sit() starts a paper, taps answers, moves the clock and hands in, and
// openPage() then shows the history. The times, durations and percentages in the expected texts
// all follow from the fixed day used here and from the answers tapped. The tests go through the
// service singleton and the page's widgets together, so changes that reach the page by
// notification are waited for, not read at once.
std::chrono::system_clock::time_point localTime(int hour, int minute) {
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(
        QDateTime(QDate(2026, 12, 16), QTime(hour, minute)).toMSecsSinceEpoch()));
}

// Four professional questions: single B, multiple A and C, judge A, single D.
DrawnTimedExam fourQuestions(int passPercent) {
    // The four questions share these options, the judge question included; only the correct keys
    // differ.
    const QStringList options = {QStringLiteral("A. 甲"), QStringLiteral("B. 乙"),
                                 QStringLiteral("C. 丙"), QStringLiteral("D. 丁")};
    const std::pair<QuestionType, QStringList> shapes[] = {
        {QuestionType::single, {QStringLiteral("B")}},
        {QuestionType::multiple, {QStringLiteral("A"), QStringLiteral("C")}},
        {QuestionType::judge, {QStringLiteral("A")}},
        {QuestionType::single, {QStringLiteral("D")}},
    };
    DrawnTimedExam drawn;
    // With four questions the score moves in steps of 25 %, which keeps the expected figures easy
    // to work out.
    drawn.paper.subject = TrainingSubject::professional;
    drawn.paper.durationMinutes = 90;
    drawn.paper.passPercent = passPercent;
    QList<Question> questions;
    int number = 0;
    // The ids h1 to h4 go into the paper and the question list in the same order, so one index
    // means the same question in both. That index, counted from zero, is what sit() passes to
    // tapOption().
    for (const auto& [type, correct] : shapes) {
        ++number;
        const QString id = QStringLiteral("h%1").arg(number);
        questions.append(Question(id, TrainingSubject::professional, type, QStringLiteral("16"),
                                  number, QStringLiteral("题干") + id, options, correct,
                                  QStringLiteral("解析") + id, 0, 0, 0, 0, 0));
        drawn.paper.questionIds.append(id);
    }
    drawn.questions = QuestionList(questions);
    return drawn;
}

// The member order matters: app gets a callback that reads clock by reference, so clock has to be
// built before app and destroyed after it. For the same reason an object of this type must stay
// where it was made, as the callback in a copy would still read the first object's clock.
struct HistoryWindow {
    ExamClockReading clock{1h, localTime(9, 0)};
    GuiApp app;
    // Null until openPage() has succeeded; rowTexts() and the tests use it without a check of
    // their own.
    TimedExamHistoryPage* page = nullptr;

    HistoryWindow() : app(options(clock)) {}

    // Static because it runs while app is still being built. The lambda holds a reference, so each
    // later change to clock is what the service reads next.
    static test::GuiAppOptions options(ExamClockReading& clock) {
        test::GuiAppOptions options;
        options.withServer = false;
        options.examClock = [&clock] { return clock; };
        return options;
    }

    // No account is signed in here: the start ends on the login page, and the history is pushed on
    // top of it.
    bool openWindow() { return app.openWindow() && app.waitForWidget(QStringLiteral("loginPage")); }

    // Sits a paper from `startHour`:00 for `used`, choosing `answers` (question, key), and
    // hands it in; returns its id.
    QString sit(int startHour, std::chrono::milliseconds used,
                const QList<std::pair<int, const char*>>& answers, int passPercent) {
        TimedExamService& service = TimedExamService::instance();
        // Only the wall clock is set to the new hour. The monotonic one runs on from the last
        // paper, since it must never go back.
        clock.wall = localTime(startHour, 0);
        // An empty id tells the caller that the paper did not start; the tests look for one among
        // the ids before they go on.
        if (!service.startPaper(fourQuestions(passPercent), {})) {
            return {};
        }
        // One tap for each key, so a multiple question takes several entries: {1, "A"} and {1,
        // "C"} together answer the second question.
        for (const auto& [index, key] : answers) {
            service.tapOption(index, QString::fromLatin1(key));
        }
        // Both clocks move by the same amount, as in real time. `used` has to stay below the
        // paper's 90 minutes, or its time would be up before handIn(); the longest here is 62
        // minutes 3 seconds.
        clock.monotonic += used;
        clock.wall += used;
        return service.handIn().summary.id;
    }

    bool openPage() {
        // The pointer is taken from the page found in the window, not from the object just made,
        // so it is set only once the page is there.
        test::pushAndRecord(*app.app().navigator(), new TimedExamHistoryPage);
        page = app.waitForWidget<TimedExamHistoryPage>(QStringLiteral("timedExamHistoryPage"));
        return page != nullptr;
    }

    // Joins date, scope, score, verdict and time into one string per row, so a single comparison
    // covers the whole list and its order.
    QStringList rowTexts() const {
        QStringList texts;
        for (TimedExamHistoryRow* row : page->rows()) {
            const TimedExamHistoryRowData& data = row->data();
            texts.append(QStringList{data.dateText, data.scopeText, data.scoreText,
                                     row->verdictText(), data.timeText}
                             .join(QLatin1Char('|')));
        }
        return texts;
    }
};

// Three papers: 09:00 one of four in 20 minutes (line 60), 10:00 all four in 1:02:03 (line 60),
// 12:00 two of four in 5 seconds (line 50).
QStringList sitThree(HistoryWindow& window) {
    // A braced list is evaluated from left to right, so the papers are sat in this order and
    // ids[0] is the 09:00 one. That matters because each call moves the same clock. In the first
    // paper the judge question gets B where A is right, which leaves one correct answer.
    return {
        window.sit(9, 20min, {{0, "B"}, {2, "B"}}, 60),
        window.sit(10, 1h + 2min + 3s, {{0, "B"}, {1, "A"}, {1, "C"}, {2, "A"}, {3, "D"}}, 60),
        window.sit(12, 5s, {{0, "B"}, {3, "D"}}, 50),
    };
}

} // namespace

class TimedExamHistoryPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Compares whole rows first, then the figures and the chart, and at last the order in which
    // Tab moves through the list.
    void listsThePapersNewestFirstUnderTheChartAndTheFigures() {
        HistoryWindow window;
        QVERIFY(window.openWindow());
        const QStringList ids = sitThree(window);
        QVERIFY(!ids.contains(QString()));
        QVERIFY(window.openPage());

        // The date is the time of handing in, not of starting: 10:00 plus 1:02:03 shows as 11:02.
        // Each verdict uses the paper's own line, so 50.0 % passes at 50 while 25.0 % fails at 60.
        QCOMPARE(
            window.rowTexts(),
            (QStringList{
                QStringLiteral("2026-12-16 12:00|专业能力|2/4（50.0%）|通过|用时 00分05秒"),
                QStringLiteral("2026-12-16 11:02|专业能力|4/4（100.0%）|通过|用时 1小时02分03秒"),
                QStringLiteral("2026-12-16 09:20|专业能力|1/4（25.0%）|未通过|用时 20分00秒"),
            }));
        // The ids are in the order of sitting and the rows run the other way, so row 0 belongs to
        // ids[2].
        QCOMPARE(window.page->rows().at(0)->objectName(), QStringLiteral("historyRow_") + ids[2]);
        QCOMPARE(window.page->rows().at(2)->objectName(), QStringLiteral("historyRow_") + ids[0]);
        // Rows laid out top to bottom in that order.
        QVERIFY(window.page->rows().at(0)->y() < window.page->rows().at(1)->y());
        QVERIFY(window.page->rows().at(1)->y() < window.page->rows().at(2)->y());

        QCOMPARE(window.page->bestText(), QStringLiteral("100.0%"));
        QCOMPARE(window.page->lastText(), QStringLiteral("50.0%"));
        // (25 + 100 + 50) / 3 = 58.33…
        QCOMPARE(window.page->averageText(), QStringLiteral("58.3%"));
        // The chart runs from the oldest paper to the newest, the reverse of the rows.
        QCOMPARE(window.page->chart()->shownScores(), (QList<double>{25.0, 100.0, 50.0}));
        // The newest paper's line; the two before it had 60.
        QCOMPARE(window.page->chart()->passPercent(), 50);
        QVERIFY(!window.app.find(QStringLiteral("timedExamHistoryEmptyText")));

        // Tab goes from a row to its own delete button and from there to the next row, so the
        // whole list can be used from the keyboard.
        for (TimedExamHistoryRow* row : window.page->rows()) {
            QVERIFY(row->focusPolicy() & Qt::TabFocus);
            QVERIFY(!row->accessibleName().isEmpty());
            QCOMPARE(row->deleteButton()->accessibleName(), QStringLiteral("删除记录"));
            QCOMPARE(row->deleteButton()->objectName(),
                     QStringLiteral("deleteRecordButton_") + row->data().id);
            QCOMPARE(row->nextInFocusChain(), row->deleteButton());
        }
        QCOMPARE(window.page->rows().at(0)->deleteButton()->nextInFocusChain(),
                 window.page->rows().at(1));
    }

    void aRowOpensItsResultByTapAndByEnter() {
        HistoryWindow window;
        QVERIFY(window.openWindow());
        const QStringList ids = sitThree(window);
        QVERIFY(window.openPage());

        // Row 1 is the middle paper, the one with all four answers right.
        GuiApp::click(window.page->rows().at(1));
        auto* result =
            window.app.waitForWidget<TimedExamResultPage>(QStringLiteral("timedExamResultPage"));
        QVERIFY(result);
        QCOMPARE(result->record().summary.id, ids[1]);
        QVERIFY(result->record().review.has_value());
        QCOMPARE(result->label(QStringLiteral("timedExamScoreText"))->text(),
                 QStringLiteral("4 / 4"));
        QVERIFY(window.app.click(QStringLiteral("timedExamResultBackButton")));
        // The history has to be on top again before a key is sent to one of its rows.
        QVERIFY(
            GuiApp::waitFor([&] { return window.app.app().navigator()->top() == window.page; }));

        TimedExamHistoryRow* oldest = window.page->rows().at(2);
        oldest->setFocus(Qt::TabFocusReason);
        QTest::keyClick(oldest, Qt::Key_Return);
        // The id is compared as well, because both result pages carry the same object name and the
        // one opened first could still be found.
        QVERIFY(GuiApp::waitFor([&] {
            auto* shown =
                window.app.find<TimedExamResultPage>(QStringLiteral("timedExamResultPage"));
            return shown && shown->record().summary.id == ids[0];
        }));
    }

    void aRowWhoseRecordIsGoneSaysSoAndOpensNothing() {
        HistoryWindow window;
        QVERIFY(window.openWindow());
        const QStringList ids = sitThree(window);
        QVERIFY(window.openPage());
        // Taken before the deletion, while the list still holds three rows.
        TimedExamHistoryRow* row = window.page->rows().at(1);
        // Deleted elsewhere: the row stays until the notification arrives, and a tap on it
        // before then finds nothing to open.
        TimedExamService::instance().deleteRecord(ids[1]);
        GuiApp::click(row);
        MessageBar* bar = window.app.app().messageBar();
        QVERIFY(GuiApp::waitFor([&] {
            return bar->current() && bar->current()->text == QStringLiteral("该记录无法读取");
        }));
        // The message comes instead of a result page, not along with one.
        QVERIFY(!window.app.find(QStringLiteral("timedExamResultPage")));
        // Once the notification has been handled, the list drops the row by itself.
        QVERIFY(GuiApp::waitFor([&] { return window.page->rows().size() == 2; }));
    }

    void deletingAsksFirstAndCancelKeepsTheRecord() {
        HistoryWindow window;
        QVERIFY(window.openWindow());
        const QStringList ids = sitThree(window);
        QVERIFY(window.openPage());
        // The button's name ends in the record's id, so the click can't land on another row's
        // button.
        const QString button = QStringLiteral("deleteRecordButton_") + ids[1];

        QVERIFY(window.app.click(button));
        QVERIFY(window.app.waitForWidget(QStringLiteral("deleteRecordDialog")));
        auto* title = window.app.find<QLabel>(QStringLiteral("deleteRecordDialogTitle"));
        auto* text = window.app.find<QLabel>(QStringLiteral("deleteRecordDialogText"));
        QVERIFY(title && text);
        QCOMPARE(title->text(), QStringLiteral("删除记录"));
        QCOMPARE(text->text(), QStringLiteral("确定删除这条考试记录吗？删除后无法恢复。"));
        auto* cancel = window.app.find<QAbstractButton>(QStringLiteral("deleteRecordCancelButton"));
        auto* confirm =
            window.app.find<QAbstractButton>(QStringLiteral("deleteRecordConfirmButton"));
        QVERIFY(cancel && confirm);
        QCOMPARE(cancel->text(), QStringLiteral("取消"));
        QCOMPARE(confirm->text(), QStringLiteral("删除"));

        GuiApp::click(cancel);
        QVERIFY(GuiApp::waitFor(
            [&] { return !window.app.find(QStringLiteral("deleteRecordDialog")); }));
        // Lets a frame pass first, so a deletion set off by mistake would have had time to show in
        // the counts below.
        QVERIFY(GuiApp::waitForFrame());
        QCOMPARE(TimedExamService::instance().history().size(), 3);
        QCOMPARE(window.page->rows().size(), 3);
        QVERIFY(window.app.find(QStringLiteral("historyRow_") + ids[1]));

        QVERIFY(window.app.click(button));
        QVERIFY(window.app.waitForWidget(QStringLiteral("deleteRecordDialog")));
        QVERIFY(window.app.click(QStringLiteral("deleteRecordConfirmButton")));
        // The page learns of the deletion by notification, so its rows are waited for; after that
        // the service can be asked directly.
        QVERIFY(GuiApp::waitFor([&] { return window.page->rows().size() == 2; }));
        QCOMPARE(TimedExamService::instance().history().size(), 2);
        QVERIFY(!TimedExamService::instance().record(ids[1]).has_value());
        // The row's widget can outlast its place in rows(), so its disappearance from the window
        // is waited for separately.
        QVERIFY(GuiApp::waitFor(
            [&] { return !window.app.find(QStringLiteral("historyRow_") + ids[1]); }));
        QCOMPARE(window.rowTexts().size(), 2);
        // The 12:00 paper and the 09:00 paper remain, still newest first.
        QVERIFY(window.rowTexts().at(0).contains(QStringLiteral("2/4（50.0%）")));
        QVERIFY(window.rowTexts().at(1).contains(QStringLiteral("1/4（25.0%）")));
        // The figures follow: 25 and 50 are left.
        QCOMPARE(window.page->bestText(), QStringLiteral("50.0%"));
        // (25 + 50) / 2 = 37.5.
        QCOMPARE(window.page->averageText(), QStringLiteral("37.5%"));
        QCOMPARE(window.page->chart()->shownScores(), (QList<double>{25.0, 50.0}));
    }

    // Goes from empty to one record and back to empty on the same open page, so both changes have
    // to arrive by notification.
    void anEmptyHistorySaysSoAndTheLastDeletionLeadsThere() {
        HistoryWindow window;
        QVERIFY(window.openWindow());
        QVERIFY(window.openPage());
        auto* empty = window.app.find<QLabel>(QStringLiteral("timedExamHistoryEmptyText"));
        QVERIFY(empty);
        QCOMPARE(empty->text(), QStringLiteral("还没有考试记录"));
        QVERIFY(empty->alignment() & Qt::AlignHCenter);
        QVERIFY(window.page->rows().isEmpty());
        // Without records the chart's card is left out altogether, and the figures are empty
        // strings, not zeros.
        QVERIFY(!window.app.find(QStringLiteral("timedExamTrendCard")));
        QCOMPARE(window.page->bestText(), QString());

        // A paper handed in while the page is open shows up; deleting it empties the page again.
        const QString id = window.sit(9, 1min, {{0, "B"}}, 60);
        QVERIFY(GuiApp::waitFor([&] { return window.page->rows().size() == 1; }));
        QVERIFY(!window.app.find(QStringLiteral("timedExamHistoryEmptyText")));
        QVERIFY(window.app.find(QStringLiteral("timedExamTrendCard")));
        // One right answer of four; the other three were left unanswered and count as not right.
        QCOMPARE(window.page->lastText(), QStringLiteral("25.0%"));
        QVERIFY(window.app.click(QStringLiteral("deleteRecordButton_") + id));
        QVERIFY(window.app.click(QStringLiteral("deleteRecordConfirmButton")));
        QVERIFY(GuiApp::waitFor([&] {
            return window.app.find(QStringLiteral("timedExamHistoryEmptyText")) != nullptr;
        }));
        QVERIFY(window.page->rows().isEmpty());
    }
};

} // namespace veyra

VEYRA_GUI_TEST_MAIN(veyra::TimedExamHistoryPageTest)
#include "timed_exam_history_page_test.moc"
