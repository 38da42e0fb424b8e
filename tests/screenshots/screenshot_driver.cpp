// Walks the application through its screens the way a user does (offscreen, real widgets, the
// stand-in server over the sample data) and writes each screen state as a PNG:
// OUTDIR/<state>@<ratio>x.png. The pixel ratio comes from the environment (QT_SCALE_FACTOR).

#include "export_shots.h"
#include "backup_shots.h"
#include "flags_notes_shots.h"
#include "host_window.h"
#include "mock_exam_app.h"
#include "pages/question_bank_stats_page.h"
#include "pages/question_practice_page.h"
#include "review_shots.h"
#include "search_shots.h"
#include "services/practice_session_state.h"
#include "services/question_bank_service.h"
#include "services/text_zoom_service.h"
#include "shooter.h"
#include "support/gui_app.h"
#include "support/practice_bank.h"
#include "timed_exam_shots.h"
#include "widgets/expandable_practice_menu.h"
#include "widgets/message_bar.h"
#include "widgets/navigator.h"
#include "wrong_book_shots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>

using veyra::shots::clearMessages;
using veyra::shots::expect;
using veyra::shots::need;
using veyra::shots::Shooter;
using veyra::shots::shootSettled;
using veyra::test::GuiApp;

namespace {

// Builds the window directly instead of through GuiApp::openWindow, and pictures it without
// waiting for anything. A wait would run the event loop and let the start-up go on past the state
// wanted here.
void startingScreen(Shooter& shooter) {
    GuiApp app;
    // Before the first pass of the event loop the start-up has not been applied yet.
    veyra::HostWindow window(new veyra::MockExamApp);
    shooter.shoot(window, QStringLiteral("01_starting"), false);
}

// Carries one application from the empty login page to the main shell, so each picture depends on
// the steps before it. The session is made through the login page here, while the later flows in
// this file start already signed in.
void signInFlow(Shooter& shooter) {
    GuiApp app;
    expect(app.openWindow(), "window not exposed");
    need(app, QStringLiteral("loginPage"));
    // The logo takes the place of a placeholder some time after the page appears; without the wait
    // the picture could show either.
    expect(GuiApp::waitFor([&] { return !app.find(QStringLiteral("loginLogoPlaceholder")); }),
           "the logo did not replace its placeholder");
    shooter.shoot(app.window(), QStringLiteral("02_login_empty"));

    // Nothing has been typed yet, so this click is the empty login. Its message is cleared after
    // the picture to keep it out of the following ones.
    GuiApp::click(need<QAbstractButton>(app, QStringLiteral("loginButton")));
    expect(GuiApp::waitFor([&] { return app.app().messageBar()->isVisible(); }),
           "no message after an empty login");
    shooter.shoot(app.window(), QStringLiteral("03_login_error"));
    clearMessages(app);

    expect(app.signInThroughLoginPage(), "sign-in failed");
    need(app, QStringLiteral("examScopePage"));
    shooter.shoot(app.window(), QStringLiteral("04_scope_first_open"));

    GuiApp::click(need(app, QStringLiteral("scopeRow_field_0_1")));
    GuiApp::click(need(app, QStringLiteral("scopeCheck_16")));
    GuiApp::click(need(app, QStringLiteral("scopeCheck_17")));
    GuiApp::click(need(app, QStringLiteral("scopeRow_category_1")));
    shooter.shoot(app.window(), QStringLiteral("05_scope_ticked"));

    GuiApp::click(need(app, QStringLiteral("examScopeConfirmButton")));
    // The shell is looked for only after the scope page has gone, so that the next picture shows
    // the shell with nothing left above it.
    expect(GuiApp::waitFor([&] { return app.find(QStringLiteral("examScopePage")) == nullptr; }),
           "the scope page did not close");
    need(app, QStringLiteral("mainShellPage"));
    clearMessages(app);
    shooter.shoot(app.window(), QStringLiteral("06_shell_exam"));

    // The position in the list is the number in the tab's name. The entry without a name keeps the
    // last one at navTab3 and makes the loop pass over navTab2; removing it would picture tab 2
    // under the name meant for tab 3.
    const QStringList tabs = {QStringLiteral("07_shell_standard"), QStringLiteral("08_shell_tools"),
                              QString(), QStringLiteral("09_shell_mine")};
    for (int index = 0; index < tabs.size(); ++index) {
        if (tabs[index].isEmpty()) {
            continue;
        }
        GuiApp::click(need(app, QStringLiteral("navTab%1").arg(index)));
        shooter.shoot(app.window(), tabs[index]);
    }
}

// Signed in as the demo user with `selection`, on the "我的" tab, nothing above the shell.
void openMineTab(GuiApp& app, const QStringList& selection) {
    expect(app.openSignedInWithBank(selection), "not signed in with the bank");
    GuiApp::click(need(app, QStringLiteral("navTab3")));
    need(app, QStringLiteral("minePage"));
    clearMessages(app);
}

// Pushes the page itself instead of clicking a button, so it does not depend on which tab is
// showing. The page is handed to the navigator and no pointer to it is kept here.
void openStatsPage(GuiApp& app) {
    app.app().navigator()->push(new veyra::QuestionBankStatsPage, veyra::Route::page);
    need(app, QStringLiteral("questionBankStatsPage"));
}

// Works through the mine tab for an account with four scopes. The logout dialog is cancelled
// because the session is still needed for the scope change and the statistics that follow.
void mineWithScopes(Shooter& shooter) {
    GuiApp app;
    openMineTab(app, {QStringLiteral("16"), QStringLiteral("17"), QStringLiteral("41"),
                      QStringLiteral("88")});
    shooter.shoot(app.window(), QStringLiteral("mine_01_tab_with_scopes"));

    GuiApp::click(need(app, QStringLiteral("logoutButton")));
    need(app, QStringLiteral("logoutDialog"));
    shooter.shoot(app.window(), QStringLiteral("mine_02_logout_dialog"));
    GuiApp::click(need(app, QStringLiteral("logoutCancelButton")));
    expect(GuiApp::waitFor([&] { return !app.find(QStringLiteral("logoutDialog")); }),
           "the logout dialog did not close");

    GuiApp::click(need(app, QStringLiteral("examScopeEditButton")));
    GuiApp::click(need(app, QStringLiteral("scopeRow_field_0_3")));
    GuiApp::click(need(app, QStringLiteral("scopeCheck_26")));
    GuiApp::click(need(app, QStringLiteral("examScopeConfirmButton")));
    // A depth of 1 means that only the home page is left on the navigator, so the scope page has
    // been removed.
    expect(GuiApp::waitFor([&] { return app.app().navigator()->depth() == 1; }),
           "the scope page did not close");
    // The bank's note about scope 88 comes first; the confirmation follows it.
    veyra::MessageBar* bar = app.app().messageBar();
    // Recognises the confirmation by its style, not its text. The same test serves for the message
    // on show and for those still waiting.
    const auto floating = [](const veyra::BarMessage& message) {
        return message.style == veyra::MessageStyle::floatingSuccess;
    };
    // The confirmation may be on show or still queued, so both places are searched. The current
    // message can be absent and is tested before it is read. Keeping the queue in a local gives
    // begin and end from the same list.
    expect(GuiApp::waitFor([&] {
               const QList<veyra::BarMessage> waiting = bar->queued();
               return (bar->current() && floating(*bar->current())) ||
                      std::any_of(waiting.begin(), waiting.end(), floating);
           }),
           "no confirmation after the scope change");
    // Dismisses messages until the confirmation is on show: with the note about scope 88 in front
    // and the confirmation behind it, one dismissal is enough. The wait above has to come first,
    // or the loop could empty the bar before the confirmation arrived. An empty bar ends the loop
    // too.
    while (bar->current() && !floating(*bar->current())) {
        bar->dismissCurrent();
    }
    shooter.shoot(app.window(), QStringLiteral("mine_03_scopes_updated"));
    clearMessages(app);

    openStatsPage(app);
    shooter.shoot(app.window(), QStringLiteral("mine_04_stats"));
}

// Shows the same tab and statistics for an account with no scope chosen, then the about page.
void mineWithoutScopes(Shooter& shooter) {
    GuiApp app;
    openMineTab(app, {});
    shooter.shoot(app.window(), QStringLiteral("mine_05_tab_without_scopes"));
    openStatsPage(app);
    shooter.shoot(app.window(), QStringLiteral("mine_06_stats_empty"));
    // The about entry is on the mine tab beneath the statistics, so the flow returns home and
    // waits for that before it clicks.
    app.app().navigator()->popToHome();
    expect(GuiApp::waitFor([&] { return app.app().navigator()->depth() == 1; }),
           "the statistics page did not close");
    GuiApp::click(need(app, QStringLiteral("aboutEntry")));
    need(app, QStringLiteral("aboutPage"));
    shooter.shoot(app.window(), QStringLiteral("mine_07_about"));
}

// Layouts that follow a wrapped text's new height take a few passes, and the first paint at
// ratio 2 (shadows included) may hold them up: pictures of the practice wait a little longer.
// The exam tab while the bank loads (its scope never answers), and with an empty bank.
void practiceExamTabWaiting(Shooter& shooter) {
    {
        // The inner block ends this application before the second one is made, so the stalled load
        // does not reach into the empty-bank picture.
        GuiApp app;
        // The nested braces form the JSON object {"scopes": {"16": {"mode": "stall"}}}. It must be
        // in place before the window opens, because the stored session starts the loading of scope
        // 16, and the loading text stays only while that has no answer.
        app.server()->setFaults({{"scopes", {{"16", {{"mode", "stall"}}}}}});
        app.storeSession(GuiApp::demoAccount, GuiApp::demoPassword, {QStringLiteral("16")});
        expect(app.openWindow(), "window not exposed");
        need(app, QStringLiteral("bankLoadingText"));
        shootSettled(shooter, app.window(), QStringLiteral("practice_01_exam_loading"));
    }
    GuiApp app;
    // Storing the session before the window opens leads straight to the exam tab, without the
    // login page. Scope 88 alone leaves the bank empty, and any message that comes with it is
    // cleared before the picture.
    app.storeSession(GuiApp::demoAccount, GuiApp::demoPassword, {QStringLiteral("88")});
    expect(app.openWindow(), "window not exposed");
    need(app, QStringLiteral("bankEmptyText"));
    clearMessages(app);
    shootSettled(shooter, app.window(), QStringLiteral("practice_04_exam_empty"));
}

// Taps an option of the shown single-choice question that answers it right, or wrong.
void tapOption(GuiApp& app, const veyra::PracticeSessionState& state, bool right) {
    const QStringList keys = state.optionKeys();
    const QStringList correct = state.correctKeys();
    for (int index = 0; index < keys.size(); ++index) {
        // Comparing the two booleans serves both cases. With keys A, B, C, D and correct B, right
        // = true taps tile 1, and right = false taps tile 0. Only the first match is tapped.
        if (correct.contains(keys[index]) == right) {
            GuiApp::click(need(app, QStringLiteral("optionTile_%1").arg(index)));
            return;
        }
    }
    // Reached when no option fits, for example when a wrong one is asked for and all are correct.
    // The exception ends the run in main instead of letting a flow go on unanswered.
    throw std::runtime_error("no option to tap");
}

// Options under which every verdict stays on screen for its picture.
veyra::test::GuiAppOptions withVerdictsHeld() {
    veyra::test::GuiAppOptions options;
    // Far longer than the steps between two pictures take, so a practice stays on its answered
    // question until the flow itself moves on. It has to be set before the GuiApp is constructed
    // from these options.
    options.limits.practiceAdvance = std::chrono::minutes(10);
    return options;
}

// The exam tab over the sample banks of scopes 16, 17 and 11, with no message showing.
void openSampleExamTab(GuiApp& app) {
    expect(veyra::test::openExamTab(
               app, {QStringLiteral("16"), QStringLiteral("17"), QStringLiteral("11")}),
           "exam tab not loaded");
    clearMessages(app);
}

// The exam tab over the sample banks of three scopes in two subfields, and a practice through
// the legal questions: unanswered, right, wrong, a multiple answer being changed, both sheets.
void practiceFlow(Shooter& shooter) {
    GuiApp app(withVerdictsHeld());
    openSampleExamTab(app);
    shootSettled(shooter, app.window(), QStringLiteral("practice_02_exam_legal"));

    // Switches to the professional subject for one picture. The second click on this button, after
    // the menu's picture, goes back to the legal questions, which the sequential practice below
    // runs through.
    GuiApp::click(need(app, QStringLiteral("switchSubjectButton")));
    auto* mock = need<veyra::ExpandablePracticeMenu>(app, QStringLiteral("practiceMenu_mock"));
    GuiApp::click(mock->header());
    // Read straight after the click with no waiting, so the menu must change its state within the
    // click itself.
    expect(mock->isExpanded(), "the menu did not open");
    shootSettled(shooter, app.window(), QStringLiteral("practice_03_exam_professional_menu"));
    GuiApp::click(need(app, QStringLiteral("switchSubjectButton")));

    GuiApp::click(need(app, QStringLiteral("practiceEntry_sequential")));
    need(app, QStringLiteral("questionPracticePage"));
    veyra::QuestionPracticePage* page = veyra::test::practicePage(app);
    veyra::PracticeSessionState& state = page->state();
    shootSettled(shooter, app.window(), QStringLiteral("practice_05_question_unanswered"));

    // Captures by reference, so each call reads the question shown at that moment, and jumpTo
    // changes what the next tap answers.
    const auto tap = [&](bool right) { tapOption(app, state, right); };
    tap(true);
    need(app, QStringLiteral("resultCard"));
    shootSettled(shooter, app.window(), QStringLiteral("practice_06_question_right"));
    state.jumpTo(1);
    tap(false);
    need(app, QStringLiteral("resultCard"));
    shootSettled(shooter, app.window(), QStringLiteral("practice_07_question_wrong"));

    // The first multiple-choice question, answered and then being changed.
    int multiple = 0;
    // Stops at the first multiple-choice question: for the types single, single, multiple it ends
    // at 2. The paper must contain at least one, as the search has no other end.
    while (state.questions().at(multiple).type() != veyra::QuestionType::multiple) {
        ++multiple;
    }
    state.jumpTo(multiple);
    // Submits one wrong option with the confirm button, then taps a correct one, which is a
    // different tile. That second tap must withdraw the verdict at once, since the check after it
    // does not wait. With keys A, B, C, D and correct A, C, the tiles tapped are 1 and then 0.
    tap(false);
    GuiApp::click(need(app, QStringLiteral("confirmAnswerButton")));
    need(app, QStringLiteral("resultCard"));
    tap(true);
    expect(!state.isSubmitted(), "the change did not withdraw the verdict");
    shootSettled(shooter, app.window(), QStringLiteral("practice_08_question_multiple_editing"));

    GuiApp::click(need(app, QStringLiteral("answerSheetButton")));
    need(app, QStringLiteral("answerSheetGrid"));
    shootSettled(shooter, app.window(), QStringLiteral("practice_09_answer_sheet"));
    GuiApp::click(need(app, QStringLiteral("answerSheetBackButton")));
    expect(GuiApp::waitFor([&] { return app.find(QStringLiteral("answerSheet")) == nullptr; }),
           "the sheet did not close");

    // Goes to the last question, whose answer is expected to bring up the finishing sheet without
    // a click on the sheet button. No confirm button is clicked, so one tap has to be the whole
    // answer.
    state.jumpTo(state.questionCount() - 1);
    tap(true);
    need(app, QStringLiteral("answerSheetFinishButton"));
    shootSettled(shooter, app.window(), QStringLiteral("practice_10_answer_sheet_completion"));
}

// The longest pages with the text at 150 % (Ctrl and + five times): the exam tab, a question
// with its verdict and explanation, the statistics, the mine tab and the about page.
void zoomedPages(Shooter& shooter) {
    GuiApp app(withVerdictsHeld());
    openSampleExamTab(app);
    // Sends the shortcut to the window as a user would, instead of setting the service directly.
    // The check below accepts exactly 150, so a change to the zoom steps or to the starting size
    // stops the run here and calls for another number of presses.
    for (int step = 0; step < 5; ++step) {
        QTest::keyClick(&app.window(), Qt::Key_Equal, Qt::ControlModifier);
    }
    expect(GuiApp::waitFor([] { return veyra::TextZoomService::instance().percent() == 150; }),
           "the text did not grow to 150 %");
    shootSettled(shooter, app.window(), QStringLiteral("zoom150_01_exam_legal"));

    GuiApp::click(need(app, QStringLiteral("practiceEntry_sequential")));
    need(app, QStringLiteral("questionPracticePage"));
    tapOption(app, veyra::test::practicePage(app)->state(), false);
    need(app, QStringLiteral("resultCard"));
    shootSettled(shooter, app.window(), QStringLiteral("zoom150_02_question_wrong"));
    // Goes back to the shell, because the statistics button clicked next is not on the practice
    // page.
    app.app().navigator()->popToHome();

    GuiApp::click(need(app, QStringLiteral("questionBankStatsButton")));
    need(app, QStringLiteral("questionBankStatsPage"));
    shootSettled(shooter, app.window(), QStringLiteral("zoom150_03_stats"));
    app.app().navigator()->popToHome();

    GuiApp::click(need(app, QStringLiteral("navTab3")));
    need(app, QStringLiteral("minePage"));
    shootSettled(shooter, app.window(), QStringLiteral("zoom150_04_mine"));
    GuiApp::click(need(app, QStringLiteral("aboutEntry")));
    need(app, QStringLiteral("aboutPage"));
    shootSettled(shooter, app.window(), QStringLiteral("zoom150_05_about"));
}

} // namespace

int main(int argc, char** argv) {
    // Comes before anything asks for a standard path: in test mode QStandardPaths gives separate
    // test directories, so files placed through it stay apart from the user's own.
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    veyra::MockExamApp::prepare(application);
    // Read after QApplication is built, which takes out the options Qt handles itself. With
    // "-platform offscreen out" on the command line, the program name and "out" remain, which
    // makes the expected two.
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: veyra_screenshots OUTDIR\n");
        return 2;
    }
    Shooter shooter(arguments[1]);
    // One shooter serves all the flows, so its count covers the whole run. The first exception
    // skips the flows that remain and returns 1, which a caller can tell from the 2 for wrong
    // arguments.
    try {
        startingScreen(shooter);
        signInFlow(shooter);
        mineWithScopes(shooter);
        mineWithoutScopes(shooter);
        practiceExamTabWaiting(shooter);
        practiceFlow(shooter);
        zoomedPages(shooter);
        veyra::shots::timedExamScreens(shooter);
        veyra::shots::flagsAndNotesScreens(shooter);
        veyra::shots::wrongBookScreens(shooter);
        veyra::shots::reviewScreens(shooter);
        veyra::shots::exportScreens(shooter);
        veyra::shots::searchScreens(shooter);
        veyra::shots::backupScreens(shooter);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "veyra_screenshots: %s\n", failure.what());
        return 1;
    }
    std::fprintf(stderr, "veyra_screenshots: %d pictures\n", shooter.count());
    return 0;
}
