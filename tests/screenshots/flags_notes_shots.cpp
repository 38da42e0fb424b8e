/*
 * Runs one sequential practice and pictures its flags and notes on the way. The star is switched
 * on first, then a wrong answer brings up the note card, whose dialog is filled and saved. Two
 * more flags set through the service give the answer sheet further marks, and closing the practice
 * leads to the tools tab. The steps build on each other: the filled card needs the saved note, and
 * the sheet and the tools tab show the flags set before them.
 */
#include "flags_notes_shots.h"

#include "host_window.h"
#include "pages/question_practice_page.h"
#include "services/practice_session_state.h"
#include "services/question_flag_service.h"
#include "services/question_note_service.h"
#include "shooter.h"
#include "support/practice_bank.h"
#include "widgets/note_dialog.h"

#include <QPlainTextEdit>
#include <QTest>

namespace veyra::shots {

namespace {

using test::GuiApp;

// Answers the shown question wrongly, confirming where it takes several options.
void answerWrongly(GuiApp& app, const PracticeSessionState& state) {
    // The position in the key list is also the number in the tile's name. With keys A, B, C, D and
    // correct A, C, the loop skips index 0, clicks optionTile_1 and stops. If all options were
    // correct, nothing would be clicked.
    const QStringList keys = state.optionKeys();
    const QStringList correct = state.correctKeys();
    for (int index = 0; index < keys.size(); ++index) {
        if (!correct.contains(keys[index])) {
            GuiApp::click(need(app, QStringLiteral("optionTile_%1").arg(index)));
            break;
        }
    }
    // Read after the click, since that click may already have submitted the answer and left
    // nothing to confirm.
    if (state.showsConfirm() && !state.isSubmitted()) {
        GuiApp::click(need(app, QStringLiteral("confirmAnswerButton")));
    }
}

} // namespace

void flagsAndNotesScreens(Shooter& shooter) {
    test::GuiAppOptions options;
    // Every verdict stays on screen for its picture.
    options.limits.practiceAdvance = std::chrono::minutes(10);
    GuiApp app(options);
    expect(
        test::openExamTab(app, {QStringLiteral("16"), QStringLiteral("17"), QStringLiteral("11")}),
        "exam tab not loaded");
    clearMessages(app);

    GuiApp::click(need(app, QStringLiteral("practiceEntry_sequential")));
    need(app, QStringLiteral("questionPracticePage"));
    // The reference comes from the open page, so it is used only until the practice is closed
    // below.
    PracticeSessionState& state = test::practicePage(app)->state();
    shootSettled(shooter, app.window(), QStringLiteral("flags_01_star_off"));
    GuiApp::click(need(app, QStringLiteral("flagQuestionButton")));
    shootSettled(shooter, app.window(), QStringLiteral("flags_02_star_on"));

    answerWrongly(app, state);
    need(app, QStringLiteral("noteCard"));
    shootSettled(shooter, app.window(), QStringLiteral("notes_01_card_empty"));
    GuiApp::click(need(app, QStringLiteral("noteCard")));
    auto* dialog = need<NoteDialog>(app, QStringLiteral("noteDialog"));
    dialog->editor()->setPlainText(QStringLiteral(
        "把“行政复议”和“行政诉讼”的期限记混了：复议 60 日内申请，诉讼 6 个月内起诉。"));
    // setPlainText leaves the cursor at the start of the text; this puts it after the last
    // character for the picture.
    dialog->editor()->moveCursor(QTextCursor::End);
    shootSettled(shooter, app.window(), QStringLiteral("notes_02_dialog"));
    GuiApp::click(need(app, QStringLiteral("noteSaveButton")));
    expect(GuiApp::waitFor([&] { return app.find(QStringLiteral("noteDialog")) == nullptr; }),
           "the note dialog did not close");
    // The closed dialog alone does not prove that the note was stored, and the next picture needs
    // the card filled, so the service is asked as well.
    expect(GuiApp::waitFor([&] {
               return QuestionNoteService::instance().hasNote(state.currentQuestion().id());
           }),
           "the note was not kept");
    shootSettled(shooter, app.window(), QStringLiteral("notes_03_card_filled"));

    // Positions count from zero, so these are the fourth and seventh questions of the paper, which
    // must hold at least seven. Setting them through the service leaves the practice on its
    // current question.
    for (const int index : {3, 6}) {
        QuestionFlagService::instance().setFlagged(state.paperIds().at(index), true);
    }
    GuiApp::click(need(app, QStringLiteral("answerSheetButton")));
    need(app, QStringLiteral("answerSheetGrid"));
    shootSettled(shooter, app.window(), QStringLiteral("flags_03_sheet_marks"));
    GuiApp::click(need(app, QStringLiteral("answerSheetBackButton")));
    GuiApp::click(need(app, QStringLiteral("practiceBackButton")));
    expect(GuiApp::waitFor([&] { return test::practicePage(app) == nullptr; }),
           "the practice did not close");

    GuiApp::click(need(app, QStringLiteral("navTab1")));
    need(app, QStringLiteral("toolEntry_flagged"));
    clearMessages(app);
    shootSettled(shooter, app.window(), QStringLiteral("flags_04_tools_tab"));
}

} // namespace veyra::shots
