// Backup and restore through the real window: the tools tab's entry, an export to the chosen
// file, the import summary with its counts and the warning for another account's backup, the
// refusal of damaged and foreign files with nothing changed, and a merge that the services and
// the tools tab show at once.

#include "data/json_value.h"
#include "services/backup_service.h"
#include "services/practice_progress_service.h"
#include "services/question_flag_service.h"
#include "services/question_note_service.h"
#include "support/gui_app.h"
#include "support/gui_test_main.h"
#include "support/practice_bank.h"
#include "support/sample_progress.h"
#include "widgets/backup_file_chooser.h"
#include "widgets/tool_entry_card.h"

#include <QAccessible>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <nlohmann/json.hpp>

using veyra::test::GuiApp;

namespace veyra {

namespace {

// One running application and one temporary folder per test; the folder goes with this object, and
// the backup files with it. The helpers return their result instead of asserting, so that a
// failure stops the test itself.
struct BackupWindow {
    GuiApp app;
    QTemporaryDir files;

    // Each step needs the one before it, and && stops at the first that fails. The last one waits,
    // so on true the page exists and its buttons can be clicked.
    bool openBackupPage() {
        return test::openExamTab(app, {QStringLiteral("16")}, test::practiceScopePayload()) &&
               app.click(QStringLiteral("navTab1")) &&
               app.click(QStringLiteral("toolEntry_backup")) &&
               app.waitForWidget(QStringLiteral("backupPage")) != nullptr;
    }
    QString path(const QString& name) const { return files.filePath(name); }
    QString status() {
        auto* label = app.find<QLabel>(QStringLiteral("backupStatus"));
        return label ? label->text() : QString();
    }
    QString labelText(const QString& name) {
        auto* label = app.find<QLabel>(name);
        // A marker, so that a missing label cannot pass for one with an empty text.
        return label ? label->text() : QStringLiteral("<none>");
    }
    // Chooses `file` in the import's file dialog.
    bool importFile(const QString& file) {
        // The path is set before the click that asks for it. The result tells only whether the
        // click succeeded; whether the import was accepted shows later, in the summary dialog or
        // the status line.
        BackupFileChooser::setNextPath(file);
        return app.click(QStringLiteral("backupImportButton"));
    }
};

// A failed check here marks the test as failed but returns only from this helper, so the caller
// runs on. The file is closed on return, before the import that follows reads it.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class BackupPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theToolsTabOpensThePageWhoseControlsAreNamed() {
        BackupWindow window;
        QVERIFY(window.openBackupPage());
        for (const auto& [name, text] :
             {std::pair{"backupExportButton", "导出备份"},
              std::pair{"backupImportButton", "导入备份"}, std::pair{"backupBackButton", "返回"}}) {
            QWidget* control = window.app.find(QLatin1String(name));
            QVERIFY2(control, name);
            QCOMPARE(control->accessibleName(), QString::fromUtf8(text));
            QVERIFY(control->focusPolicy() & Qt::TabFocus);
            QAccessibleInterface* access = QAccessible::queryAccessibleInterface(control);
            QVERIFY(access && access->role() == QAccessible::Button);
        }
        // Tab walks from the back arrow to export, then import.
        window.app.find(QStringLiteral("backupBackButton"))->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget()->objectName(),
                     QStringLiteral("backupExportButton"));
        // The key goes to whichever widget has the focus at that moment, so this Tab starts from
        // the export button only because the check before it has passed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget()->objectName(),
                     QStringLiteral("backupImportButton"));
        QVERIFY(window.app.click(QStringLiteral("backupBackButton")));
        QTRY_VERIFY(window.app.find(QStringLiteral("toolEntry_backup")));
    }

    void anExportIsSummarisedOnImportWithAWarningForAnotherAccount() {
        BackupWindow window;
        QVERIFY(window.openBackupPage());
        test::makeSampleProgress(QStringLiteral("x"));
        const QString exported = window.path(QStringLiteral("mine.veyrabackup"));
        BackupFileChooser::setNextPath(exported);
        QVERIFY(window.app.click(QStringLiteral("backupExportButton")));
        QTRY_COMPARE(window.status(), QStringLiteral("备份已导出：") + exported);
        const QByteArray bytes = fileBytes(exported);
        QVERIFY(bytes.startsWith("{\"format\":\"veyra-backup\""));
        QVERIFY(!bytes.contains(GuiApp::demoPassword.toUtf8()));

        // The own backup: nothing would change by merging it, and no warning.
        QVERIFY(window.importFile(exported));
        QVERIFY(window.app.waitForWidget(QStringLiteral("backupImportDialog")));
        // Looked for only once the dialog is up; before that, a missing warning would prove
        // nothing.
        QVERIFY(!window.app.find(QStringLiteral("backupImportWarning")));
        // The file's one note is already on this machine, so merging would add none.
        QCOMPARE(window.labelText(QStringLiteral("backupCount_notes_File")), QStringLiteral("1"));
        QCOMPARE(window.labelText(QStringLiteral("backupCount_notes_Merge")), QStringLiteral("0"));
        QVERIFY(window.app.click(QStringLiteral("backupImportCancel")));
        QTRY_VERIFY(!window.app.find(QStringLiteral("backupImportDialog")));
        // The page hears the answer from the event loop, after the dialog has gone.
        GuiApp::runQueuedCalls();

        // Someone else's backup, with two notes of its own.
        BackupFile other = BackupService::instance().gather();
        // The backup starts from this machine's own content, and only the account and two notes
        // are changed: the account accounts for the warning, the notes for the non-zero change
        // counts below.
        other.account = QStringLiteral("alice");
        other.content.notes.insert(QStringLiteral("a1"), QStringLiteral("甲"));
        other.content.notes.insert(QStringLiteral("a2"), QStringLiteral("乙"));
        const QString alice = window.path(QStringLiteral("alice.veyrabackup"));
        writeFile(alice, other.toBytes());
        QVERIFY(window.importFile(alice));
        QVERIFY(window.app.waitForWidget(QStringLiteral("backupImportDialog")));
        QCOMPARE(window.labelText(QStringLiteral("backupImportWarning")),
                 QStringLiteral("注意：这份备份来自另一个账号（alice），当前登录的是 demo"));
        // `file` is the number of entries in the backup, `merge` and `replace` the number of
        // changes each way of importing would make. The sample's one note and the two added make 3
        // in the file; the 2 new ones are the whole difference, so both ways count 2. The other
        // kinds equal the local ones and count 0.
        const struct {
            const char* kind;
            const char* file;
            const char* merge;
            const char* replace;
        } rows[] = {{"sessions", "3", "0", "0"},
                    {"wrongQuestions", "2", "0", "0"},
                    {"flags", "1", "0", "0"},
                    {"notes", "3", "2", "2"},
                    {"timedExamRecords", "2", "0", "0"},
                    {"scheduleEntries", "3", "0", "0"}};
        for (const auto& row : rows) {
            const QString kind = QLatin1String(row.kind);
            QCOMPARE(
                window.labelText(QStringLiteral("backupCount_") + kind + QStringLiteral("_File")),
                QLatin1String(row.file));
            QCOMPARE(
                window.labelText(QStringLiteral("backupCount_") + kind + QStringLiteral("_Merge")),
                QLatin1String(row.merge));
            QCOMPARE(window.labelText(QStringLiteral("backupCount_") + kind +
                                      QStringLiteral("_Replace")),
                     QLatin1String(row.replace));
        }
        QVERIFY(window.labelText(QStringLiteral("backupImportMergeRule"))
                    .contains(QStringLiteral("保留本机的笔记")));
        // Escape dismisses the summary; nothing is written.
        QTest::keyClick(window.app.find(QStringLiteral("backupImportDialog")), Qt::Key_Escape);
        QTRY_VERIFY(!window.app.find(QStringLiteral("backupImportDialog")));
        // The note existed only in the file, so its absence shows that opening and dismissing the
        // summary imported nothing.
        QVERIFY(!QuestionNoteService::instance().hasNote(QStringLiteral("a1")));
    }

    void damagedAndForeignFilesAreRefusedAndNothingChanges() {
        BackupWindow window;
        QVERIFY(window.openBackupPage());
        test::makeSampleProgress(QStringLiteral("x"));
        const QByteArray good = BackupService::instance().gather().toBytes();
        const BackupContent before = BackupService::instance().gather().content;
        const QString damaged = window.path(QStringLiteral("damaged.veyrabackup"));
        // Losing its last 40 bytes leaves the JSON unfinished but keeps the format marker at its
        // start, so the file is reported as damaged and not as foreign.
        writeFile(damaged, good.left(good.size() - 40));
        const QString foreign = window.path(QStringLiteral("notes.txt"));
        writeFile(foreign, "随手记的几行字");
        Json future = Json::parse(good.toStdString());
        // Only the version differs from the good backup, so the refusal can come from nothing
        // else.
        future["version"] = 2;
        const QString later = window.path(QStringLiteral("later.veyrabackup"));
        writeFile(later, QByteArray::fromStdString(future.dump()));

        for (const auto& [file, message] :
             {std::pair{damaged, QStringLiteral("备份文件已损坏，无法导入")},
              std::pair{foreign, QStringLiteral("这不是 Veyra 的备份文件")},
              std::pair{later, QStringLiteral("备份文件版本过新，请先升级 Veyra")}}) {
            QVERIFY(window.importFile(file));
            // The three messages differ, so this wait cannot be met by the status left from the
            // previous file. The dialog is looked for only afterwards, when the page has given its
            // answer.
            QTRY_COMPARE(window.status(), message);
            QVERIFY(!window.app.find(QStringLiteral("backupImportDialog")));
            auto* status = window.app.find<QLabel>(QStringLiteral("backupStatus"));
            QCOMPARE(status->accessibleName(), message);
        }
        // Checked once after all three refusals; a lasting change made by any of them would show
        // here.
        QCOMPARE(BackupService::instance().gather().content, before);
    }

    void aMergeShowsInTheServicesAndTheToolsTab() {
        BackupWindow window;
        QVERIFY(window.openBackupPage());
        // A backup from elsewhere: a flag and a note on questions of this bank, a wrong answer.
        BackupFile backup = BackupService::instance().gather();
        backup.content.flaggedIds = {QStringLiteral("16_P1"), QStringLiteral("16_P2")};
        backup.content.notes.insert(QStringLiteral("16_P1"), QStringLiteral("从备份来的笔记"));
        backup.content.wrongIds = {QStringLiteral("16_P3")};
        const QString file = window.path(QStringLiteral("merge.veyrabackup"));
        writeFile(file, backup.toBytes());
        // Flagged after the backup was gathered and so absent from it: this is the entry that
        // tells a merge, which keeps it, from a replacement, which would drop it.
        QuestionFlagService::instance().setFlagged(QStringLiteral("16_P4"), true);

        QVERIFY(window.importFile(file));
        QVERIFY(window.app.waitForWidget(QStringLiteral("backupImportDialog")));
        // A merge adds 16_P1 and 16_P2, so 2 changes. A replacement also removes 16_P4, so 2 + 1 =
        // 3.
        QCOMPARE(window.labelText(QStringLiteral("backupCount_flags_Merge")), QStringLiteral("2"));
        QCOMPARE(window.labelText(QStringLiteral("backupCount_flags_Replace")),
                 QStringLiteral("3"));
        QVERIFY(window.app.click(QStringLiteral("backupImportMerge")));
        QTRY_COMPARE(window.status(), QStringLiteral("备份已合并导入"));
        // The order is part of the check: the local flag stays first and the imported ones follow
        // in the order of the file.
        QCOMPARE(QuestionFlagService::instance().flaggedIds(),
                 (QStringList{QStringLiteral("16_P4"), QStringLiteral("16_P1"),
                              QStringLiteral("16_P2")}));
        QCOMPARE(QuestionNoteService::instance().note(QStringLiteral("16_P1")),
                 QStringLiteral("从备份来的笔记"));
        QCOMPARE(PracticeProgressService::instance().wrongIds(),
                 QStringList{QStringLiteral("16_P3")});

        QVERIFY(window.app.click(QStringLiteral("backupBackButton")));
        auto* flagged =
            window.app.waitForWidget<ToolEntryCard>(QStringLiteral("toolEntry_flagged"));
        QVERIFY(flagged);
        // 16_P4 and the two imported flags make 3; the wait lets the card catch up if it appears
        // before its count is current.
        QTRY_COMPARE(flagged->status(), QStringLiteral("3 题"));
    }
};

} // namespace veyra

// The Q_OBJECT class is defined in this .cpp file, so the generated .moc has to be included after
// it; without that its meta-object is undefined and the program does not link.
VEYRA_GUI_TEST_MAIN(veyra::BackupPageTest)
#include "backup_page_test.moc"
