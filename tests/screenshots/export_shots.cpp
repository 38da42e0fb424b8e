/*
 * Fills the wrong-question book with the legal questions and exports it to PDF twice from its
 * page. The first export is held and cancelled, which gives the pictures of the format dialog and
 * the progress; the second runs to its end and its PDF is pictured. Both use the same path in one
 * temporary folder, so the check that the cancelled run left nothing has to come before the second
 * run.
 */
#include "export_shots.h"

#include "export/export_file_chooser.h"
#include "export/question_export.h"
#include "host_window.h"
#include "services/practice_progress_service.h"
#include "services/question_bank_service.h"
#include "shooter.h"
#include "support/practice_bank.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

namespace veyra::shots {

void exportScreens(Shooter& shooter) {
    test::GuiApp app;
    expect(test::openExamTab(app, {QStringLiteral("16"), QStringLiteral("17")}),
           "exam tab not loaded");
    clearMessages(app);
    // A wrong-question book of the legal questions, exported from its page.
    QStringList wrongIds;
    for (const Question& question :
         QuestionBankService::instance().questionsForSubject(TrainingSubject::legal)) {
        wrongIds.append(question.id());
    }
    PracticeProgressService::instance().addWrongIds(wrongIds);
    test::GuiApp::click(need(app, QStringLiteral("navTab1")));
    test::GuiApp::click(need(app, QStringLiteral("toolEntry_wrongBook")));
    need(app, QStringLiteral("wrongBookPage"));

    QTemporaryDir folder;
    ExportFileChooser::setNextPath(QDir(folder.path()).filePath(QStringLiteral("我的错题本.pdf")));
    // Requested before the export starts, because it concerns the next one. The progress picture
    // and the click on cancel both need the dialog to be still open.
    holdNextExportAfterFirstQuestion();
    test::GuiApp::click(need(app, QStringLiteral("wrongBookExportButton")));
    need(app, QStringLiteral("exportFormatDialog"));
    shootSettled(shooter, app.window(), QStringLiteral("export_01_dialog"));
    test::GuiApp::click(need(app, QStringLiteral("exportPdfButton")));
    need(app, QStringLiteral("exportProgressDialog"));
    // Waits for the count to leave zero. The space after the 0 belongs to the prefix, which ends
    // the number there. The label is looked up again on each poll and may be null while the dialog
    // is not there.
    expect(test::GuiApp::waitFor([&] {
               auto* text = app.find<QLabel>(QStringLiteral("exportProgressText"));
               return text && !text->text().startsWith(QStringLiteral("正在导出 0 "));
           }),
           "the export did not report progress");
    shootSettled(shooter, app.window(), QStringLiteral("export_02_progress"));
    test::GuiApp::click(need(app, QStringLiteral("exportCancelButton")));
    expect(test::GuiApp::waitFor(
               [&] { return app.find(QStringLiteral("exportProgressDialog")) == nullptr; }),
           "the export did not end when cancelled");
    // An empty folder also means that the later wait for this same file name can be met only by
    // the second export.
    expect(QDir(folder.path()).isEmpty(), "a cancelled export left a file");
    clearMessages(app);

    // The same book written whole, and its first page as it prints.
    const QString pdf = QDir(folder.path()).filePath(QStringLiteral("我的错题本.pdf"));
    ExportFileChooser::setNextPath(pdf);
    test::GuiApp::click(need(app, QStringLiteral("wrongBookExportButton")));
    test::GuiApp::click(need(app, QStringLiteral("exportPdfButton")));
    // The file's existence does not show that it is complete, so the page is read only after the
    // progress dialog has gone too.
    expect(test::GuiApp::waitFor([&] { return QFile::exists(pdf); }), "the export wrote no PDF");
    expect(test::GuiApp::waitFor(
               [&] { return app.find(QStringLiteral("exportProgressDialog")) == nullptr; }),
           "the export did not finish");
    clearMessages(app);
    shooter.shootPdfPage(pdf, QStringLiteral("export_03_pdf_page"),
                         app.window().devicePixelRatioF());
}

} // namespace veyra::shots
