// The child of the crash-durability test: it writes through the real services in a loop until it
// is killed, and reports every write on standard output.
//
//   veyra_test_crash_writer DATA_DIR DOCUMENTS_DIR CATALOG_JSON ROUND SEED REWRITE_EVERY
//
// REWRITE_EVERY is the number of appended journal records after which the preferences journal is
// rewritten (the store's compaction), kept small so that kills land inside compactions too.
// Before each call it prints what it is about to write (a lower-case line) and after the call has
// returned an upper-case line; only upper-case lines are acknowledged writes. Each line is
// written with one write() call, so a kill never leaves half a line behind a complete one.
//
//   a MODE SUBJECT ID CORRECT KEYS INDEX / A ...  recordAnswer (KEYS joined by ",", "-" for none)
//   s IDS / S IDS                                  saveExamScope (IDS as stored, joined by ",")
//   t SUBJECT / T SUBJECT                          toggleTrainingSubject (the subject after it)
//   p PASSWORD / P PASSWORD                        the saved login password (protected value)
//
// Inside a write, the file replacements it makes are reported the same way:
//   c / C    the preferences journal rewritten (compaction)
//   f / F    the user's scope file saved
#include "models/practice_records.h"
#include "platform/preferences_journal.h"
#include "services/app_context.h"
#include "services/app_settings_service.h"
#include "services/exam_scope_catalog.h"
#include "services/practice_progress_service.h"
#include "utils/write_probe.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <unistd.h>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

using namespace veyra;

namespace {

constexpr auto crashUser = "crash-user";

void say(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    if (::write(STDOUT_FILENO, bytes.constData(), static_cast<size_t>(bytes.size())) !=
        bytes.size()) {
        std::_Exit(3);
    }
}

void reportFileReplacement(ProbedWrite write, bool finished) {
    const bool rewrite = write == ProbedWrite::journalRewrite;
    say(finished ? QString(rewrite ? u'C' : u'F') : QString(rewrite ? u'c' : u'f'));
}

QStringList leafIds(const ExamScopeNode& root) {
    QStringList ids;
    for (const ExamScopeNode& node : root.descendants()) {
        if (node.isLeaf()) {
            ids.append(node.id());
        }
    }
    return ids;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
#ifdef Q_OS_WIN
    // The lines go out as written: text mode would turn each "\n" into "\r\n".
    _setmode(STDOUT_FILENO, _O_BINARY);
#endif
    if (argc != 7) {
        std::fprintf(stderr,
                     "usage: %s DATA_DIR DOCUMENTS_DIR CATALOG_JSON ROUND SEED REWRITE_EVERY\n",
                     argv[0]);
        return 2;
    }
    const QStringList arguments = QCoreApplication::arguments();
    AppContextOptions options;
    options.dataDir = arguments[1];
    options.documentsDir = arguments[2];
    options.frameMode = FrameScheduler::Mode::Manual;
    options.ownStore = true;
    const int round = arguments[4].toInt();
    std::mt19937 random(arguments[5].toUInt());
    PreferencesJournal::setMaximumRecordsBetweenRewrites(arguments[6].toInt());
    setWriteProbeListener(&reportFileReplacement);

    QFile catalogFile(arguments[3]);
    if (!catalogFile.open(QIODevice::ReadOnly)) {
        return 2;
    }
    const QByteArray catalogBytes = catalogFile.readAll();
    const Json catalog = Json::parse(catalogBytes.cbegin(), catalogBytes.cend());

    AppContext context(options);
    AppContext::setCurrent(&context);
    ExamScopeCatalog& scopes = context.service<ExamScopeCatalog>();
    scopes.setFromApiResponse(catalog);
    const QStringList leaves = leafIds(scopes.rootOrPlaceholder());
    AppSettingsService& settings = context.service<AppSettingsService>();
    PracticeProgressService& progress = context.service<PracticeProgressService>();
    settings.init();
    progress.init();
    // What a login does to the settings; it writes the preferences too.
    settings.loadForUser(QString::fromLatin1(crashUser));
    say(QStringLiteral("ready"));

    const std::array<QString, 4> letters = {QStringLiteral("A"), QStringLiteral("B"),
                                            QStringLiteral("C"), QStringLiteral("D")};
    for (int step = 0;; ++step) {
        const int index = round * 100000 + step;
        switch (random() % 7) {
        case 0:
        case 1:
        case 2: {
            const auto mode = allPracticeModes[random() % allPracticeModes.size()];
            const auto subject =
                random() % 2 == 0 ? TrainingSubject::legal : TrainingSubject::professional;
            const QString id = QStringLiteral("r%1-q%2").arg(round).arg(step);
            const bool correct = random() % 2 == 0;
            QStringList keys;
            for (const QString& letter : letters) {
                if (random() % 3 == 0) {
                    keys.append(letter);
                }
            }
            const QString line = QStringLiteral("%1 %2 %3 %4 %5 %6")
                                     .arg(practiceModeName(mode), trainingSubjectName(subject), id,
                                          correct ? QStringLiteral("1") : QStringLiteral("0"),
                                          keys.isEmpty() ? QStringLiteral("-") : keys.join(u','))
                                     .arg(index);
            say(QStringLiteral("a ") + line);
            progress.recordAnswer(index, correct, mode, id, keys, subject);
            say(QStringLiteral("A ") + line);
            break;
        }
        case 3:
        case 4: {
            QStringList chosen;
            for (const QString& leaf : leaves) {
                if (random() % 4 == 0) {
                    chosen.append(leaf);
                }
            }
            if (chosen.isEmpty()) {
                chosen.append(leaves[static_cast<qsizetype>(random() % leaves.size())]);
            }
            say(QStringLiteral("s ") + chosen.join(u','));
            settings.saveExamScope(chosen);
            say(QStringLiteral("S ") + settings.selectedScopeIds().join(u','));
            break;
        }
        case 5: {
            const TrainingSubject next = progress.trainingSubject() == TrainingSubject::legal
                                             ? TrainingSubject::professional
                                             : TrainingSubject::legal;
            say(QStringLiteral("t ") + trainingSubjectName(next));
            progress.toggleTrainingSubject();
            say(QStringLiteral("T ") + trainingSubjectName(progress.trainingSubject()));
            break;
        }
        default: {
            const QString password = QStringLiteral("pw-%1-%2-%3")
                                         .arg(round)
                                         .arg(step)
                                         .arg(static_cast<quint32>(random()), 8, 16, QChar(u'0'));
            say(QStringLiteral("p ") + password);
            context.preferences().setProtectedString(QStringLiteral("login_form_password"),
                                                     password);
            say(QStringLiteral("P ") + password);
            break;
        }
        }
        context.frames().flush();
    }
}
