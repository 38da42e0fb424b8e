/*
 * Fills the wrong-question book through the progress service under a hand-driven clock, then
 * pictures the book, a removal, the removed list and an empty book. The answers are recorded
 * before the page is opened, and the clock moves only where this code advances it, so the dates do
 * not depend on the day of the run. Later steps act on the same page and rely on the tab and
 * subject the earlier ones left.
 */
#include "wrong_book_shots.h"

#include "host_window.h"
#include "mock_exam_app.h"
#include "pages/wrong_book_page.h"
#include "services/practice_progress_service.h"
#include "services/question_bank_service.h"
#include "shooter.h"
#include "support/page_result.h"
#include "support/practice_bank.h"
#include "widgets/navigator.h"

namespace veyra::shots {

namespace {

using namespace std::chrono_literals;
using test::GuiApp;

PracticeProgressService& progress() {
    return PracticeProgressService::instance();
}

// The result is taken from `right` alone; the chosen option is passed as A in either case,
// whatever the question's own answer is.
void record(const Question& question, bool right, PracticeMode mode) {
    progress().recordAnswer(0, right, mode, question.id(), {QStringLiteral("A")},
                            question.subject());
}

} // namespace

void wrongBookScreens(Shooter& shooter) {
    // 2027-01-04 09:00 in Beijing; each answer a few hours after the one before.
    ExamClockReading clock{1h, std::chrono::system_clock::time_point(1799024400000ms)};
    test::GuiAppOptions options;
    // Captured by reference, so advancing clock.wall below changes what the app reads next. The
    // clock is declared before the app and therefore outlives it.
    options.examClock = [&clock] { return clock; };
    GuiApp app(options);
    expect(
        test::openExamTab(app, {QStringLiteral("16"), QStringLiteral("17"), QStringLiteral("11")}),
        "exam tab not loaded");
    clearMessages(app);

    const QuestionList legal =
        QuestionBankService::instance().questionsForSubject(TrainingSubject::legal);
    // Guards the at() calls below, which reach index 8.
    expect(legal.size() >= 9, "the sample bank has too few legal questions");
    for (int index = 0; index < 9; ++index) {
        // Steps before recording: the first answer falls on 4 January at 14:00, the ninth, 45
        // hours after the start, on 6 January at 06:00.
        clock.wall += 5h;
        record(legal.at(index), false, PracticeMode::sequential);
        // True for indexes 0, 3 and 6; the questions at 1 and 4, used below, have a single wrong
        // answer.
        if (index % 3 == 0) {
            // Wrong a second time, later: counted, the date kept.
            record(legal.at(index), false, PracticeMode::mockExam);
        }
    }
    // One answered right in the wrong-question book, one taken out by hand.
    clock.wall += 1h;
    record(legal.at(1), true, PracticeMode::wrongBook);
    // Moves from 6 January 07:00 to 7 January 09:00, so the two questions are handled on different
    // days.
    clock.wall += 26h;
    progress().removeFromWrongBook(legal.at(4).id());

    test::pushAndRecord(*app.app().navigator(), new WrongBookPage);
    need(app, QStringLiteral("removeFromWrongBook_0"));
    shootSettled(shooter, app.window(), QStringLiteral("wrongbook_01_book"));

    GuiApp::click(need(app, QStringLiteral("removeFromWrongBook_1")));
    need(app, QStringLiteral("messageBarAction"));
    shootSettled(shooter, app.window(), QStringLiteral("wrongbook_02_removed_with_undo"));
    // The undo message belongs in the picture just taken but would cover part of the next ones.
    clearMessages(app);

    GuiApp::click(need(app, QStringLiteral("wrongBookRemovedTab")));
    need(app, QStringLiteral("putBackIntoWrongBook_0"));
    shootSettled(shooter, app.window(), QStringLiteral("wrongbook_03_removed"));

    // The other subject has nothing in the book.
    GuiApp::click(need(app, QStringLiteral("wrongBookInBookTab")));
    // The answers above were recorded for legal questions, so the other subject's book is empty.
    // The second toggle below restores the subject.
    progress().toggleTrainingSubject();
    need(app, QStringLiteral("wrongBookEmptyText"));
    shootSettled(shooter, app.window(), QStringLiteral("wrongbook_04_empty"));
    progress().toggleTrainingSubject();
}

} // namespace veyra::shots
