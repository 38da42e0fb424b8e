#include "export_shots.h"

#include "export/export_file_chooser.h"
#include "export/question_export.h"
#include "host_window.h"
#include "pages/question_practice_page.h"
#include "services/export_questions.h"
#include "services/practice_session_state.h"
#include "services/question_note_service.h"
#include "shooter.h"
#include "support/practice_bank.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

namespace veyra::shots {

void exportScreens(Shooter& shooter) {
    test::GuiApp app;
    expect(test::openExamTab(app, {QStringLiteral("16"), QStringLiteral("17")}),
           "exam tab not loaded");
    clearMessages(app);
    test::GuiApp::click(need(app, QStringLiteral("practiceEntry_sequential")));
    need(app, QStringLiteral("questionPracticePage"));
    QuestionPracticePage* page = test::practicePage(app);
    const QList<ExportQuestion> questions =
        exportQuestionsOf(page->state().questions(), QuestionNoteService::instance());

    QTemporaryDir folder;
    ExportFileChooser::setNextPath(QDir(folder.path()).filePath(QStringLiteral("顺序练习.pdf")));
    holdNextExportAfterFirstQuestion();
    QCoro::Task<> exporting = exportQuestions(page, QStringLiteral("顺序练习"), questions);
    need(app, QStringLiteral("exportFormatDialog"));
    shootSettled(shooter, app.window(), QStringLiteral("export_01_dialog"));
    test::GuiApp::click(need(app, QStringLiteral("exportPdfButton")));
    need(app, QStringLiteral("exportProgressDialog"));
    expect(test::GuiApp::waitFor([&] {
               auto* text = app.find<QLabel>(QStringLiteral("exportProgressText"));
               return text && !text->text().startsWith(QStringLiteral("正在导出 0 "));
           }),
           "the export did not report progress");
    shootSettled(shooter, app.window(), QStringLiteral("export_02_progress"));
    test::GuiApp::click(need(app, QStringLiteral("exportCancelButton")));
    expect(test::GuiApp::waitFor([&] { return exporting.isReady(); }),
           "the export did not end when cancelled");
    expect(QDir(folder.path()).isEmpty(), "a cancelled export left a file");
}

} // namespace veyra::shots
