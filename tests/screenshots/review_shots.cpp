/*
 * Builds a short history of mistakes under a clock it controls, then works through the review that
 * results from it. A sequential practice is opened only to read the order of its question ids; the
 * mistakes are then recorded straight into the progress service, with the clock moved to each
 * one's day. With the clock at today, the tools tab is pictured, the review is answered rightly to
 * its last question, and the closing page is pictured. The history must be complete before the
 * tools tab is opened.
 */
#include "review_shots.h"

#include "host_window.h"
#include "pages/question_practice_page.h"
#include "services/practice_progress_service.h"
#include "services/practice_session_state.h"
#include "shooter.h"
#include "support/practice_bank.h"

#include <QDateTime>
#include <QTest>

namespace veyra::shots {

namespace {

using test::GuiApp;

// Gives eight in the evening, local time, of the day. The milliseconds since the epoch convert to
// the clock's own duration in the constructor.
std::chrono::system_clock::time_point onDay(QDate day) {
    return std::chrono::system_clock::time_point(
        std::chrono::milliseconds(QDateTime(day, QTime(20, 0)).toMSecsSinceEpoch()));
}

// Picks the shown question's correct options, confirming where it takes several.
void answerRightly(GuiApp& app, const PracticeSessionState& state) {
    const QStringList keys = state.optionKeys();
    const QStringList correct = state.correctKeys();
    // There is no break, so every correct option is clicked: keys A, B, C, D with correct A, C
    // click tiles 0 and 2.
    for (int index = 0; index < keys.size(); ++index) {
        if (correct.contains(keys[index])) {
            GuiApp::click(need(app, QStringLiteral("optionTile_%1").arg(index)));
        }
    }
    if (state.showsConfirm() && !state.isSubmitted()) {
        GuiApp::click(need(app, QStringLiteral("confirmAnswerButton")));
    }
}

} // namespace

void reviewScreens(Shooter& shooter) {
    // Declared before the application because the option below captures it by reference; locals
    // are destroyed in reverse order, so the clock outlives its reader. Later steps change only
    // its wall time.
    ExamClockReading clock{std::chrono::hours(1), onDay(QDate(2027, 1, 2))};
    test::GuiAppOptions options;
    // Every verdict stays on screen for its picture.
    options.limits.practiceAdvance = std::chrono::minutes(10);
    options.examClock = [&clock] { return clock; };
    GuiApp app(options);
    expect(
        test::openExamTab(app, {QStringLiteral("16"), QStringLiteral("17"), QStringLiteral("11")}),
        "exam tab not loaded");
    clearMessages(app);

    // Mistakes of the last days, as the sequential practice would have left them: three due
    // today, one tomorrow.
    GuiApp::click(need(app, QStringLiteral("practiceEntry_sequential")));
    need(app, QStringLiteral("questionPracticePage"));
    // A copy, because the ids are still needed after the practice page has closed.
    const QStringList ids = test::practicePage(app)->state().paperIds();
    GuiApp::click(need(app, QStringLiteral("practiceBackButton")));
    expect(GuiApp::waitFor([&] { return test::practicePage(app) == nullptr; }),
           "the practice did not close");
    PracticeProgressService& progress = PracticeProgressService::instance();
    // Each pair is a position in the paper and the day of the mistake, in order of time so that
    // the clock never runs backwards. Today is the 5th: the mistakes of the 3rd and 4th are the
    // three due, and that of the 5th is tomorrow's.
    const QList<std::pair<int, QDate>> mistakes = {{4, QDate(2027, 1, 3)},
                                                   {1, QDate(2027, 1, 4)},
                                                   {7, QDate(2027, 1, 4)},
                                                   {2, QDate(2027, 1, 5)}};
    for (const auto& [index, day] : mistakes) {
        // Moved before the call, which is given no date of its own.
        clock.wall = onDay(day);
        progress.recordAnswer(index, false, PracticeMode::sequential, ids.at(index), {},
                              TrainingSubject::legal);
    }
    // The last pair already leaves this value; setting it here keeps today fixed when the list
    // changes.
    clock.wall = onDay(QDate(2027, 1, 5));

    GuiApp::click(need(app, QStringLiteral("navTab1")));
    need(app, QStringLiteral("toolEntry_review"));
    clearMessages(app);
    shootSettled(shooter, app.window(), QStringLiteral("review_01_tools_entry"));

    GuiApp::click(need(app, QStringLiteral("toolEntry_review")));
    need(app, QStringLiteral("questionPracticePage"));
    PracticeSessionState& state = test::practicePage(app)->state();
    answerRightly(app, state);
    expect(GuiApp::waitFor([&] { return state.isSubmitted(); }),
           "the review did not take the answer");
    shootSettled(shooter, app.window(), QStringLiteral("review_02_practice"));

    // The question shown first is already answered, so each round moves on before it answers. With
    // three questions it runs at index 0 and 1, answers the second and third, and stops at index
    // 2.
    while (state.currentIndex() + 1 < state.questionCount()) {
        state.goNext();
        answerRightly(app, state);
    }
    GuiApp::click(need(app, QStringLiteral("answerSheetFinishButton")));
    need(app, QStringLiteral("reviewDonePage"));
    clearMessages(app);
    shootSettled(shooter, app.window(), QStringLiteral("review_03_done"));
}

} // namespace veyra::shots
