/*
 * Takes the backup page through two imports and pictures each stage. The first file starts from
 * the service's own gathered data, is changed to look like another account's, and is opened only
 * as far as the summary, which is then cancelled. The second is the same bytes cut short, so it
 * depends on the value built for the first. Both lie in a temporary folder and reach the
 * application through the chooser's next path, set before each click on the import button.
 */
#include "backup_shots.h"

#include "host_window.h"
#include "services/backup_service.h"
#include "shooter.h"
#include "support/practice_bank.h"
#include "support/sample_progress.h"
#include "widgets/backup_file_chooser.h"

#include <QFile>
#include <QTemporaryDir>

namespace veyra::shots {

namespace {

using test::GuiApp;

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Comparing the written count with the size makes a partial write fail as well. The file
    // closes when the function returns, so the import that follows finds all the bytes on disk.
    expect(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(),
           "cannot write a backup for the pictures");
}

} // namespace

void backupScreens(Shooter& shooter) {
    GuiApp app;
    QTemporaryDir files;
    expect(test::openExamTab(app, {QStringLiteral("16")}), "exam tab not loaded");
    test::makeSampleProgress(QStringLiteral("16_x"));
    GuiApp::click(need(app, QStringLiteral("navTab1")));
    GuiApp::click(need(app, QStringLiteral("toolEntry_backup")));
    need(app, QStringLiteral("backupPage"));
    clearMessages(app);
    shootSettled(shooter, app.window(), QStringLiteral("backup_01_page"));

    // A backup made by another account on another computer, with notes of its own.
    BackupFile other = BackupService::instance().gather();
    other.account = QStringLiteral("zhang.wei");
    other.content.notes.insert(QStringLiteral("16_P2"), QStringLiteral("注意期限"));
    other.content.flaggedIds.append(QStringLiteral("16_P3"));
    other.content.wrongIds.append(QStringLiteral("16_P4"));
    const QString otherPath = files.filePath(QStringLiteral("Veyra 备份 2027-01-03.veyrabackup"));
    writeFile(otherPath, other.toBytes());
    BackupFileChooser::setNextPath(otherPath);
    GuiApp::click(need(app, QStringLiteral("backupImportButton")));
    need(app, QStringLiteral("backupImportDialog"));
    shootSettled(shooter, app.window(), QStringLiteral("backup_02_import_summary"));
    GuiApp::click(need(app, QStringLiteral("backupImportCancel")));
    expect(
        GuiApp::waitFor([&] { return app.find(QStringLiteral("backupImportDialog")) == nullptr; }),
        "the summary did not close");
    GuiApp::runQueuedCalls();

    const QByteArray whole = other.toBytes();
    const QString damaged = files.filePath(QStringLiteral("damaged.veyrabackup"));
    // Multiplying before dividing matters in whole numbers: 1000 bytes leave the first 666,
    // whereas 2 / 3 taken first would be 0 and leave an empty file.
    writeFile(damaged, whole.left(whole.size() * 2 / 3));
    BackupFileChooser::setNextPath(damaged);
    GuiApp::click(need(app, QStringLiteral("backupImportButton")));
    need(app, QStringLiteral("backupStatus"));
    shootSettled(shooter, app.window(), QStringLiteral("backup_03_refused"));
}

} // namespace veyra::shots
