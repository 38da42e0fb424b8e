/*
 * Walks through two timed exams and photographs each stage, from the tools tab to the history.
 * Clicks and keys drive the pages, while most answers go straight to the exam service that those
 * pages show. Time comes from a fake clock that moves only when the walk advances it, and an
 * emitted tick makes the change known. The first paper is left mostly unanswered and fails, the
 * second is answered right and passes, so the history at the end has both.
 */
#include "timed_exam_shots.h"

#include "data/question_from_json.h"
#include "host_window.h"
#include "mock_exam_app.h"
#include "services/timed_exam_service.h"
#include "shooter.h"
#include "support/practice_bank.h"
#include "widgets/navigator.h"

#include <QTest>

namespace veyra::shots {

namespace {

using namespace std::chrono_literals;
using test::GuiApp;

// Both clocks of the exams, moved by the walk so that every countdown is the same each run.
struct FakeClock {
    // Fixed starting values for both clocks; only differences from them matter to the countdown.
    ExamClockReading reading{1h, std::chrono::system_clock::time_point(1797411600000ms)};
    // Moves both clocks by the same amount, so they never disagree about how much time has passed.
    void advance(std::chrono::milliseconds by) {
        reading.monotonic += by;
        reading.wall += by;
    }
};

TimedExamService& exams() {
    return TimedExamService::instance();
}

// Answers the attempt's question at `index` right or wrong through the service.
void answer(int index, bool right) {
    const Question question = exams().attemptQuestions().at(index);
    const QStringList options = question.options();
    // The service gives the correct options as whole lines, so they are reduced to keys before
    // being compared with the keys of the options.
    QStringList correct;
    for (const QString& line : question.correctOptions()) {
        correct.append(questionOptionKey(line));
    }
    for (const QString& option : options) {
        const QString key = questionOptionKey(option);
        if (correct.contains(key) == right) {
            exams().tapOption(index, key);
            // One wrong option is enough to spoil an answer, and single-choice and judge questions
            // take one option only. Otherwise the loop goes on: with A and C correct, a right
            // answer taps both, while a wrong one taps B and stops.
            if (!right || question.type() == QuestionType::single ||
                question.type() == QuestionType::judge) {
                return;
            }
        }
    }
}

void handIn(GuiApp& app) {
    GuiApp::click(need(app, QStringLiteral("timedExamHandInButton")));
    GuiApp::click(need(app, QStringLiteral("timedExamConfirmHandIn")));
    need(app, QStringLiteral("timedExamResultPage"));
    clearMessages(app);
}

} // namespace

void timedExamScreens(Shooter& shooter) {
    FakeClock clock;
    test::GuiAppOptions options;
    // The lambda refers to the local clock, which must outlive the app. Declaring it before the
    // app ensures this, since locals are destroyed in reverse order.
    options.examClock = [&clock] { return clock.reading; };
    GuiApp app(options);
    expect(
        test::openExamTab(app, {QStringLiteral("16"), QStringLiteral("17"), QStringLiteral("11")}),
        "exam tab not loaded");
    clearMessages(app);
    GuiApp::click(need(app, QStringLiteral("navTab1")));
    need(app, QStringLiteral("toolEntry_timedExam"));
    shootSettled(shooter, app.window(), QStringLiteral("timed_01_tools_tab"));

    GuiApp::click(need(app, QStringLiteral("toolEntry_timedExam")));
    GuiApp::click(need(app, QStringLiteral("timedExamSubject_professional")));
    need(app, QStringLiteral("timedExamSubfield_all"));
    shootSettled(shooter, app.window(), QStringLiteral("timed_02_setup_professional"));
    GuiApp::click(need(app, QStringLiteral("timedExamSubject_legal")));
    GuiApp::click(need(app, QStringLiteral("timedExamDuration_60")));
    shootSettled(shooter, app.window(), QStringLiteral("timed_03_setup_legal"));

    GuiApp::click(need(app, QStringLiteral("timedExamStartButton")));
    QWidget* page = need(app, QStringLiteral("timedExamPage"));
    shootSettled(shooter, app.window(), QStringLiteral("timed_04_exam_unanswered"));
    // Of the 60 minutes, 56:48 remain after this step. The tick is emitted by hand so that the
    // page takes up the new time.
    clock.advance(3min + 12s);
    answer(0, true);
    Q_EMIT exams().tick();
    // Going forward and back returns to the first question, now shown with the answer given
    // through the service.
    GuiApp::click(need(app, QStringLiteral("timedExamNextButton")));
    GuiApp::click(need(app, QStringLiteral("timedExamPreviousButton")));
    shootSettled(shooter, app.window(), QStringLiteral("timed_05_exam_answered"));
    QTest::keyClick(page, Qt::Key_D, Qt::ControlModifier);
    shootSettled(shooter, app.window(), QStringLiteral("timed_06_exam_flagged"));
    // Leaves a mixture for the sheet: index 0 right and flagged, 1 wrong, 2 untouched, 3 right and
    // 4 only flagged.
    answer(1, false);
    answer(3, true);
    exams().setFlagged(4, true);
    // Adds up to 56:17 used, which leaves 3:43 on the countdown.
    clock.advance(53min + 5s);
    Q_EMIT exams().tick();
    QTest::keyClick(page, Qt::Key_Right);
    shootSettled(shooter, app.window(), QStringLiteral("timed_07_exam_last_minutes"));
    QTest::keyClick(page, Qt::Key_0);
    need(app, QStringLiteral("timedExamSheetGrid"));
    shootSettled(shooter, app.window(), QStringLiteral("timed_08_sheet"));
    GuiApp::click(need(app, QStringLiteral("timedExamSheetBackButton")));
    need(app, QStringLiteral("timedExamPage"));
    GuiApp::click(need(app, QStringLiteral("timedExamHandInButton")));
    need(app, QStringLiteral("timedExamHandInDialog"));
    shootSettled(shooter, app.window(), QStringLiteral("timed_09_hand_in_dialog"));
    GuiApp::click(need(app, QStringLiteral("timedExamConfirmHandIn")));
    need(app, QStringLiteral("timedExamResultPage"));
    clearMessages(app);
    shootSettled(shooter, app.window(), QStringLiteral("timed_10_result_failed"));
    GuiApp::click(need(app, QStringLiteral("timedExamReviewButton")));
    need(app, QStringLiteral("timedExamReviewPage"));
    shootSettled(shooter, app.window(), QStringLiteral("timed_11_review"));

    // A second paper, answered right throughout: passed.
    app.app().navigator()->popToHome();
    expect(
        GuiApp::waitFor([&] { return app.find(QStringLiteral("toolEntry_timedExam")) != nullptr; }),
        "not back on the tools tab");
    // Separates the two papers by an hour, so they carry different times in the history.
    clock.advance(1h);
    GuiApp::click(need(app, QStringLiteral("toolEntry_timedExam")));
    GuiApp::click(need(app, QStringLiteral("timedExamStartButton")));
    need(app, QStringLiteral("timedExamPage"));
    for (int index = 0; index < exams().attempt().questionCount(); ++index) {
        answer(index, true);
    }
    // The second paper is handed in after 21:40, well within its time.
    clock.advance(21min + 40s);
    handIn(app);
    shootSettled(shooter, app.window(), QStringLiteral("timed_12_result_passed"));

    app.app().navigator()->popToHome();
    GuiApp::click(need(app, QStringLiteral("toolEntry_examHistory")));
    need(app, QStringLiteral("timedExamHistoryPage"));
    shootSettled(shooter, app.window(), QStringLiteral("timed_13_history"));
}

} // namespace veyra::shots
