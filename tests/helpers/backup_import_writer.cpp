// The child of the backup import crash test: it starts as the application does (an import cut
// off before is finished or thrown away, then every service reads the store), imports a backup,
// and waits to be killed. It reports on standard output where it is, one whole line per write()
// call, so that a kill never leaves half a line behind a complete one:
//
//   veyra_test_backup_import_writer DATA_DIR DOCUMENTS_DIR CATALOG_JSON BACKUP_FILE merge|replace
//                                   REWRITE_EVERY
//
//   ready    the services have read the store; the import begins
//   done     the import has returned
// and inside the import, the start (lower case) and end (upper case) of:
//   x / X    a timed exam file staged
//   b / B    the journal write that is the import's moment
//   m / M    the staged files moved into place
//   f / F    the user's scope file saved
//   c / C    the preferences journal rewritten (its compaction, every REWRITE_EVERY records)
#include "data/json_value.h"
#include "platform/preferences_journal.h"
#include "services/app_context.h"
#include "services/app_settings_service.h"
#include "services/backup_service.h"
#include "services/exam_scope_catalog.h"
#include "services/practice_progress_service.h"
#include "services/question_flag_service.h"
#include "services/question_note_service.h"
#include "services/review_schedule_service.h"
#include "services/timed_exam_service.h"
#include "utils/write_probe.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <unistd.h>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

using namespace veyra;

namespace {

void say(const char* line) {
    const std::string bytes = std::string(line) + '\n';
    if (::write(STDOUT_FILENO, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        std::_Exit(3);
    }
}

void reportWrite(ProbedWrite write, bool finished) {
    const char* letters = "fF";
    switch (write) {
    case ProbedWrite::journalRewrite:
        letters = "cC";
        break;
    case ProbedWrite::scopeFileSave:
        letters = "fF";
        break;
    case ProbedWrite::timedExamFileSave:
        letters = "xX";
        break;
    case ProbedWrite::backupImportCommit:
        letters = "bB";
        break;
    case ProbedWrite::backupImportFinish:
        letters = "mM";
        break;
    }
    const char line[2] = {letters[finished ? 1 : 0], '\0'};
    say(line);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
#ifdef Q_OS_WIN
    _setmode(STDOUT_FILENO, _O_BINARY);
#endif
    if (argc != 7) {
        std::fprintf(stderr,
                     "usage: %s DATA_DIR DOCUMENTS_DIR CATALOG_JSON BACKUP_FILE merge|replace "
                     "REWRITE_EVERY\n",
                     argv[0]);
        return 2;
    }
    const QStringList arguments = QCoreApplication::arguments();
    AppContextOptions options;
    options.dataDir = arguments[1];
    options.documentsDir = arguments[2];
    options.frameMode = FrameScheduler::Mode::Manual;
    options.ownStore = true;
    PreferencesJournal::setMaximumRecordsBetweenRewrites(arguments[6].toInt());
    QFile catalogFile(arguments[3]);
    QFile backupFile(arguments[4]);
    if (!catalogFile.open(QIODevice::ReadOnly) || !backupFile.open(QIODevice::ReadOnly)) {
        return 2;
    }
    const QByteArray catalogBytes = catalogFile.readAll();
    const auto backup = BackupFile::fromBytes(backupFile.readAll());
    if (!std::holds_alternative<BackupFile>(backup)) {
        return 2;
    }

    AppContext context(options);
    AppContext::setCurrent(&context);
    context.service<ExamScopeCatalog>().setFromApiResponse(
        Json::parse(catalogBytes.cbegin(), catalogBytes.cend()));
    BackupService& backups = context.service<BackupService>();
    backups.init();
    context.service<AppSettingsService>().init();
    context.service<PracticeProgressService>().init();
    context.service<ReviewScheduleService>().init();
    context.service<QuestionFlagService>().init();
    context.service<QuestionNoteService>().init();
    context.service<TimedExamService>().init();
    setWriteProbeListener(&reportWrite);
    say("ready");
    backups.import(std::get<BackupFile>(backup), arguments[5] == QStringLiteral("merge")
                                                     ? BackupImportMode::merge
                                                     : BackupImportMode::replace);
    say("done");
    // Waits to be killed, as the test expects of it.
    char ignored = 0;
    while (::read(STDIN_FILENO, &ignored, 1) > 0) {
    }
    return 0;
}
