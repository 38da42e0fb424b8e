// The timed exam through the real window: the tools tab's entry, the setup, answering with taps
// and keys, the sheet, handing in by hand and at zero, leaving and coming back, and a restart
// with an attempt left running.

#include "data/question_from_json.h"
#include "pages/main_shell_page.h"
#include "pages/timed_exam_page.h"
#include "pages/timed_exam_sheet_page.h"
#include "platform/preferences_store.h"
#include "services/timed_exam_service.h"
#include "support/gui_app.h"
#include "support/gui_test_main.h"
#include "support/practice_bank.h"
#include "widgets/answer_sheet_grid.h"
#include "widgets/choice_chip.h"
#include "widgets/navigator.h"
#include "widgets/option_tile.h"
#include "widgets/question_card.h"
#include "widgets/title_bar.h"
#include "widgets/tool_entry_card.h"
#include "widgets/wrapped_text.h"

#include <QLabel>
#include <QTest>
#include <nlohmann/json.hpp>

using veyra::test::GuiApp;
using namespace std::chrono_literals;

namespace {

// Both clocks, moved by the test.
struct FakeClock {
    // Fixed starting values, so the times left come out exact. The two readings have no relation
    // to each other; the tests count only how far they move.
    veyra::ExamClockReading reading{1h, std::chrono::system_clock::time_point(1797411600000ms)};
    // Moves both readings together, as they go while a program runs. The restart test sets them
    // one by one instead, because there they must differ.
    void advance(std::chrono::milliseconds by) {
        reading.monotonic += by;
        reading.wall += by;
    }
};

// The callback keeps a reference to the clock, so the clock has to outlive the GuiApp. Each test
// that uses it declares the clock first, which means it is destroyed last.
veyra::test::GuiAppOptions optionsWith(FakeClock& clock) {
    veyra::test::GuiAppOptions options;
    options.examClock = [&clock] { return clock.reading; };
    return options;
}

// Asks for the instance at each use, so no reference is held across the restart in the last test.
veyra::TimedExamService& exams() {
    return veyra::TimedExamService::instance();
}

// Opens the window on the practice bank and goes to the tools tab.
bool openToolsTab(GuiApp& app) {
    if (!veyra::test::openExamTab(app, {QStringLiteral("16")},
                                  veyra::test::practiceScopePayload())) {
        return false;
    }
    return app.click(QStringLiteral("navTab1")) &&
           app.waitForWidget(QStringLiteral("toolEntry_timedExam")) != nullptr;
}

// From the tools tab: the setup page, 60 minutes, started.
veyra::TimedExamPage* startExam(GuiApp& app) {
    // The steps run in this order and stop at the first that fails; the null result then fails the
    // caller's QVERIFY. The 60 minutes chosen here are the base for the remaining times the tests
    // expect.
    if (!app.click(QStringLiteral("toolEntry_timedExam")) ||
        !app.click(QStringLiteral("timedExamDuration_60")) ||
        !app.click(QStringLiteral("timedExamStartButton"))) {
        return nullptr;
    }
    return app.waitForWidget<veyra::TimedExamPage>(QStringLiteral("timedExamPage"));
}

// Gives an empty string when the label is missing, so a comparison fails with a message and no
// null pointer is followed.
QString clockText(GuiApp& app) {
    auto* label = app.find<QLabel>(QStringLiteral("timedExamClock"));
    return label ? label->text() : QString();
}

} // namespace

class TimedExamPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Follows the setup page from its defaults through a change of subject to a started paper,
    // then checks the attempt and the remembered choices against what was clicked.
    void theSetupShowsThePaperAndRemembersTheChoices() {
        GuiApp app;
        QVERIFY(openToolsTab(app));
        auto* entry = app.find<veyra::ToolEntryCard>(QStringLiteral("toolEntry_timedExam"));
        QVERIFY(entry->isEnabled());
        QCOMPARE(entry->accessibleName(), QStringLiteral("限时模考"));
        QVERIFY(app.click(QStringLiteral("toolEntry_timedExam")));
        auto* composition =
            app.waitForWidget<veyra::WrappedText>(QStringLiteral("timedExamComposition"));
        QVERIFY(composition);
        // The practice bank's legal questions: four single, one multiple, one indefinite and
        // two judge questions, all within the mock paper's quotas.
        QCOMPARE(composition->text(),
                 QStringLiteral("试卷构成：单选 4 题、多选 1 题、不定项 1 题、判断 2 题，共 8 题"));
        auto* defaultDuration =
            app.find<veyra::ChoiceChip>(QStringLiteral("timedExamDuration_120"));
        // 120 minutes is preselected as long as no choice has been remembered.
        QVERIFY(defaultDuration && defaultDuration->isChecked());

        // The professional subject: its three questions, and the subfield choice appears.
        QVERIFY(app.click(QStringLiteral("timedExamSubject_professional")));
        // The same label is read again: the page rewrites its text in place after the subject
        // changes, hence the wait.
        QTRY_COMPARE(composition->text(), QStringLiteral("试卷构成：单选 3 题，共 3 题"));
        QVERIFY(app.waitForWidget(QStringLiteral("timedExamSubfield_all")));
        QVERIFY(app.click(QStringLiteral("timedExamDuration_90")));
        QVERIFY(app.click(QStringLiteral("timedExamStartButton")));
        QVERIFY(app.waitForWidget(QStringLiteral("timedExamPage")));
        QCOMPARE(exams().attempt().questionCount(), 3);
        QCOMPARE(exams().attempt().paper().durationMinutes, 90);
        QCOMPARE(exams().attempt().paper().subject, veyra::TrainingSubject::professional);
        // Asked with the legal subject, yet the answer is the professional one and the 90 minutes
        // just started with: remembered choices win over the argument.
        QCOMPARE(exams().rememberedChoices(veyra::TrainingSubject::legal).durationMinutes, 90);
        QCOMPARE(exams().rememberedChoices(veyra::TrainingSubject::legal).subject,
                 veyra::TrainingSubject::professional);
    }

    // Walks through one attempt in order; the later checks rest on the earlier steps, such as the
    // one answer and the one flag that the sheet counts.
    void tapsAndKeysAnswerFlagAndMoveWithoutAVerdict() {
        FakeClock clock;
        GuiApp app(optionsWith(clock));
        QVERIFY(openToolsTab(app));
        veyra::TimedExamPage* page = startExam(app);
        QVERIFY(page);
        // A full hour shows with an hours part; below that only minutes and seconds are left, as
        // in 04:59 further down.
        QCOMPARE(clockText(app), QStringLiteral("剩余 1:00:00"));
        QCOMPARE(page->currentIndex(), 0);

        // A tap chooses; the choice is stored before the screen shows it.
        const QList<veyra::OptionTile*> tiles =
            page->findChild<veyra::QuestionCard*>()->visibleTiles();
        // The second tile is tapped and the first option is then chosen by key, so there must be
        // at least two for the answers to differ.
        QVERIFY(tiles.size() >= 2);
        GuiApp::click(tiles.at(1));
        QTRY_VERIFY(exams().attempt().isAnswered(0));
        QVERIFY(app.context()
                    ->preferences()
                    .getString(veyra::TimedExamStore::currentAttemptKey)
                    ->contains(QStringLiteral("\"answers\":[[")));
        // In practice a tap brings up the result card; during an exam it must not.
        QVERIFY(!app.find(QStringLiteral("resultCard")));

        // Keys: an option by its letter, → and ←, Ctrl+D flags.
        const QString firstKey =
            veyra::questionOptionKey(exams().attemptQuestions().at(0).options().at(0));
        // Kept from before the key press, since the expected answer below may build on it.
        const QStringList tapped = exams().attempt().answerAt(0);
        QTest::keyClick(page, Qt::Key_A);
        const veyra::QuestionType type = exams().attemptQuestions().at(0).type();
        // The draw decides the type of the first question, so both cases are covered. Where
        // several keys are allowed, the new one is added after the tapped one, in the order of
        // choosing: B, then A gives B, A. Otherwise A replaces B.
        if (type == veyra::QuestionType::multiple || type == veyra::QuestionType::indefinite) {
            QCOMPARE(exams().attempt().answerAt(0), tapped + QStringList{firstKey});
        } else {
            QCOMPARE(exams().attempt().answerAt(0), QStringList{firstKey});
        }
        // With Ctrl held, D sets the flag and does not choose the fourth option.
        QTest::keyClick(page, Qt::Key_D, Qt::ControlModifier);
        QVERIFY(exams().attempt().isFlagged(0));
        QTest::keyClick(page, Qt::Key_Right);
        QCOMPARE(page->currentIndex(), 1);
        QTest::keyClick(page, Qt::Key_Left);
        QCOMPARE(page->currentIndex(), 0);
        // The button makes the same move as the right arrow and leaves the second question as the
        // current one, which the sheet shows below.
        QVERIFY(app.click(QStringLiteral("timedExamNextButton")));
        QCOMPARE(page->currentIndex(), 1);

        // The sheet says answered and flagged, never right or wrong; a cell jumps.
        QTest::keyClick(page, Qt::Key_0);
        auto* grid =
            app.waitForWidget<veyra::AnswerSheetGrid>(QStringLiteral("timedExamSheetGrid"));
        QVERIFY(grid);
        QCOMPARE(grid->cellName(0), QStringLiteral("第1题 已答 已标记"));
        QCOMPARE(grid->cellName(1), QStringLiteral("第2题 未答 当前题"));
        QVERIFY(app.find<QLabel>(QStringLiteral("timedExamSheetCounts"))
                    ->text()
                    .contains(QStringLiteral("已答 1 题")));
        // Cells count from zero, so this is the fifth question. Choosing it closes the sheet and
        // moves the exam page beneath.
        grid->activate(4);
        QTRY_VERIFY(!app.find(QStringLiteral("timedExamSheetPage")));
        QTRY_COMPARE(page->currentIndex(), 4);

        // The clock: red in the last five minutes.
        clock.advance(55min + 1s);
        // 55:01 of 60:00 are used, which leaves 04:59, just inside the last five minutes. Time is
        // left, so the check returns false and the paper goes on.
        QVERIFY(!exams().checkTime());
        // Sent by hand, so the label is redrawn now and the test need not wait for the real
        // ticker.
        Q_EMIT exams().tick();
        QCOMPARE(clockText(app), QStringLiteral("剩余 04:59"));
        auto* label = app.find<QLabel>(QStringLiteral("timedExamClock"));
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0xD3, 0x2F, 0x2F));
    }

    void handingInAsksWithTheCountsAndShowsTheResult() {
        GuiApp app;
        QVERIFY(openToolsTab(app));
        veyra::TimedExamPage* page = startExam(app);
        QVERIFY(page);
        // Every question answered correctly but one, which stays unanswered and flagged.
        const int count = exams().attempt().questionCount();
        // Starts at 1 so that the first question stays unanswered. Each correct option is reduced
        // to its key and tapped once, which also completes questions with several right keys.
        for (int index = 1; index < count; ++index) {
            const veyra::Question question = exams().attemptQuestions().at(index);
            for (const QString& line : question.correctOptions()) {
                exams().tapOption(index, veyra::questionOptionKey(line));
            }
        }
        // The first question is both unanswered and flagged, so the dialog counts it under each of
        // the two.
        exams().setFlagged(0, true);
        // Ctrl+Return asks the same question as the hand-in button used further down.
        QTest::keyClick(page, Qt::Key_Return, Qt::ControlModifier);
        auto* text = app.waitForWidget<QLabel>(QStringLiteral("timedExamHandInDialogText"));
        QVERIFY(text);
        QCOMPARE(text->text(),
                 QStringLiteral("还有 1 题未作答，1 题已标记。交卷后不能再修改答案，确定交卷吗？"));
        QVERIFY(app.click(QStringLiteral("timedExamKeepAnswering")));
        QTRY_VERIFY(!app.find(QStringLiteral("timedExamHandInDialog")));
        // The page hears the answer from the event loop, never inside the closing click.
        GuiApp::runQueuedCalls();
        // Declining leaves the attempt open, so the paper can still be handed in below.
        QVERIFY(exams().hasAttempt());

        QVERIFY(app.click(QStringLiteral("timedExamHandInButton")));
        QVERIFY(app.click(QStringLiteral("timedExamConfirmHandIn")));
        QVERIFY(app.waitForWidget(QStringLiteral("timedExamResultPage")));
        QVERIFY(!exams().hasAttempt());
        QCOMPARE(exams().history().size(), 1);
        // Everything but the first question is right, so the tally is one short of the full count,
        // however many questions were drawn.
        QCOMPARE(exams().history().first().overall, (veyra::TimedExamTally{count - 1, count}));
        // The result stands in the exam page's place.
        QCOMPARE(app.app().navigator()->depth(), 2);
    }

    void atZeroThePaperIsHandedInWithAMessage() {
        FakeClock clock;
        GuiApp app(optionsWith(clock));
        QVERIFY(openToolsTab(app));
        QVERIFY(startExam(app));
        // Exactly the length of the paper: with nothing left the time is already up, and no
        // further second is needed.
        clock.advance(60min);
        // The service's own ticker may come first; either way the page follows.
        exams().checkTime();
        QVERIFY(app.waitForWidget(QStringLiteral("timedExamResultPage")));
        QVERIFY(!app.find(QStringLiteral("timedExamPage")));
        QCOMPARE(exams().history().size(), 1);
        // The record holds the full hour as the time used.
        QCOMPARE(exams().history().first().elapsed, 60min);
    }

    // Leaves the exam in three ways on one attempt: for later, with abandoning cancelled, and with
    // abandoning confirmed. Only the last one ends it.
    void leavingOffersLaterAndAbandonAndTheToolsTabShowsTheTimeLeft() {
        FakeClock clock;
        GuiApp app(optionsWith(clock));
        QVERIFY(openToolsTab(app));
        QVERIFY(startExam(app));
        QVERIFY(app.click(QStringLiteral("timedExamBackButton")));
        QVERIFY(app.click(QStringLiteral("timedExamLaterButton")));
        QTRY_VERIFY(!app.find(QStringLiteral("timedExamPage")));
        QVERIFY(exams().hasAttempt());
        // The time runs on while no exam page is open, so the entry shows 60 - 10 = 50 minutes.
        clock.advance(10min);
        Q_EMIT exams().tick();
        // The tools tab lies beneath the exam page, so this card is kept and its status read again
        // at the end.
        auto* entry =
            app.waitForWidget<veyra::ToolEntryCard>(QStringLiteral("toolEntry_timedExam"));
        QTRY_COMPARE(entry->status(), QStringLiteral("剩余 50:00"));

        // The entry continues the same attempt.
        QVERIFY(app.click(QStringLiteral("toolEntry_timedExam")));
        QVERIFY(app.waitForWidget(QStringLiteral("timedExamPage")));
        QVERIFY(app.click(QStringLiteral("timedExamBackButton")));
        QVERIFY(app.click(QStringLiteral("timedExamAbandonButton")));
        QVERIFY(app.click(QStringLiteral("timedExamAbandonCancel")));
        QTRY_VERIFY(!app.find(QStringLiteral("timedExamAbandonDialog")));
        // Gives the queued answer of the dialog its turn, so the next check sees the state after
        // it.
        GuiApp::runQueuedCalls();
        QVERIFY(exams().hasAttempt());
        QVERIFY(app.click(QStringLiteral("timedExamBackButton")));
        QVERIFY(app.click(QStringLiteral("timedExamAbandonButton")));
        QVERIFY(app.click(QStringLiteral("timedExamConfirmAbandon")));
        QTRY_VERIFY(!app.find(QStringLiteral("timedExamPage")));
        QVERIFY(!exams().hasAttempt());
        // An abandoned paper is not marked and leaves no record behind.
        QVERIFY(exams().history().isEmpty());
        QTRY_VERIFY(entry->status().isEmpty());
    }

    void aRestartOffersToContinueWithTheAnswersAndTheTimeLeft() {
        FakeClock clock;
        GuiApp app(optionsWith(clock));
        QVERIFY(openToolsTab(app));
        QVERIFY(startExam(app));
        // This answer is the last thing stored before the window closes; the time used is counted
        // on from there.
        exams().tapOption(
            0, veyra::questionOptionKey(exams().attemptQuestions().at(0).options().at(0)));
        const QStringList answered = exams().attempt().answerAt(0);
        clock.advance(5min);
        app.closeWindowAndRestart();
        // The monotonic clock starts afresh at a lower value, as after a reboot, so it can't tell
        // how long the program was closed. Only the wall clock, moved on by 15 minutes, can.
        clock.reading.monotonic = 1s;
        clock.reading.wall += 15min;
        QVERIFY(app.openWindow());
        QVERIFY(app.click(QStringLiteral("timedExamResumeButton")));
        auto* page = app.waitForWidget<veyra::TimedExamPage>(QStringLiteral("timedExamPage"));
        QVERIFY(page);
        QCOMPARE(exams().attempt().answerAt(0), answered);
        // Five minutes after the answer was stored, then fifteen while closed.
        QCOMPARE(clockText(app), QStringLiteral("剩余 40:00"));
        // The page stood on the first question when the window closed. It comes back on the
        // second, the first one without an answer.
        QCOMPARE(page->currentIndex(), 1);
    }
};

VEYRA_GUI_TEST_MAIN(TimedExamPageTest)
#include "timed_exam_page_test.moc"
