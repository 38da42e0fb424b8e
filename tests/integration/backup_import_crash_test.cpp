// Kills a process in the middle of importing a backup (tests/helpers/backup_import_writer.cpp;
// SIGKILL at random moments) and checks, after every kill, what the next start finds: either
// the whole state from before the import or the whole state after it, never a mix, with no
// staged file and no pending record left behind. Both ways of importing are killed, merging and
// replacing, over a state and a backup of every kind (sessions, the wrong-question book and its
// records, flags, notes, the review schedule, handed-in timed papers and one being answered,
// the setup choices, the scope selection and its file).
//
// The writer reports where it is, so the kills are counted by where they landed: before it was
// ready, while it read the state, inside a staged file's save, between staging and the
// journal write that is the import's moment, inside that write, inside the moving of the staged
// files, after the move and after the import returned. Some kills aim at those moments.
// VEYRA_BACKUP_CRASH_ROUNDS sets the number of kills (200 by default), VEYRA_CRASH_SEED the
// random seed (printed, so that a failing run can be repeated).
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
#include "services/user_exam_scope_storage.h"
#include "support/sample_progress.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <thread>

namespace veyra {
namespace {

// makeProgress signs in under this name and stateOf loads the scope file of the same name, so the
// two have to agree.
const QString account = QStringLiteral("crash-user");
const QString catalogPath = QStringLiteral(VEYRA_SAMPLE_DATA_DIR "/catalog.json");
constexpr int rewriteEvery = 3;

// What the next start finds.
struct FoundState {
    BackupContent content;
    // Nothing when no scope record loads, which keeps a missing file distinct from a record with
    // an empty list.
    std::optional<QStringList> scopeFile;
    bool pendingLeft = false;
    bool stagingLeft = false;

    // Leaves out the two leftover flags: the test reports a leftover pending record or staging
    // folder as a failure of its own, so it must not also show up as a mixed state.
    bool sameProgress(const FoundState& other) const {
        return content == other.content && scopeFile == other.scopeFile;
    }
};

struct Folders {
    QString data;
    QString documents;
};

// Empties the target first, so nothing from an earlier round survives in a reused folder. Only
// files are walked, hidden ones included, and an empty directory is not recreated. A failed copy
// ends this function alone; the caller carries on with the failure recorded.
void copyTree(const QString& from, const QString& to) {
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    QDirIterator files(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        // The rest of the path keeps its leading slash: with `from` "/t/before/data", the file
        // "/t/before/data/a/b" gives "/a/b", which is appended to `to`.
        const QString target = to + source.sliced(from.size());
        QDir().mkpath(QFileInfo(target).path());
        ASSERT_TRUE(QFile::copy(source, target)) << source.toStdString();
    }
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

// A legal paper of two questions, handed in with the first answered wrongly.
DrawnTimedExam paper(const QString& tag) {
    DrawnTimedExam drawn;
    drawn.paper.subject = TrainingSubject::legal;
    drawn.paper.durationMinutes = 180;
    drawn.paper.passPercent = 60;
    QList<Question> questions;
    for (int number = 1; number <= 2; ++number) {
        // The tag keeps papers apart: "old0" gives "old0-p1" and "old0-p2". The correct key of
        // both questions is A, so the tap on B in makeProgress makes the first one wrong, and the
        // second stays unanswered.
        const QString id = tag + QStringLiteral("-p") + QString::number(number);
        questions.append(Question(id, TrainingSubject::legal, QuestionType::single,
                                  QStringLiteral("1"), number, QStringLiteral("题干") + id,
                                  {QStringLiteral("A. 甲"), QStringLiteral("B. 乙")},
                                  {QStringLiteral("A")}, QStringLiteral("解析"), 0, 0, 0, 0, 0));
        drawn.paper.questionIds.append(id);
    }
    drawn.questions = QuestionList(std::move(questions));
    return drawn;
}

// Runs `work` in a context over `folders` started as the application starts.
template <class Work> void inContext(const Folders& folders, Work work) {
    AppContextOptions options;
    options.dataDir = folders.data;
    options.documentsDir = folders.documents;
    options.frameMode = FrameScheduler::Mode::Manual;
    options.ownStore = true; // a killed writer's lock is taken over
    AppContext context(options);
    // Made current before any service starts, because some helpers used in `work`, such as the
    // scope storage and the sample progress, are called without a context.
    AppContext::setCurrent(&context);
    QFile catalog(catalogPath);
    EXPECT_TRUE(catalog.open(QIODevice::ReadOnly));
    context.service<ExamScopeCatalog>().setFromApiResponse(
        parseJson(catalog.readAll().toStdString()));
    // The backup service starts ahead of the services whose data an import changes, and `work`
    // runs once all of them have started. stateOf relies on this: by then an import that was cut
    // off has to be settled.
    context.service<BackupService>().init();
    context.service<AppSettingsService>().init();
    context.service<PracticeProgressService>().init();
    context.service<ReviewScheduleService>().init();
    context.service<QuestionFlagService>().init();
    context.service<QuestionNoteService>().init();
    context.service<TimedExamService>().init();
    work(context);
    // The context is a local object about to be destroyed, so the current pointer is cleared first
    // and does not dangle.
    AppContext::setCurrent(nullptr);
}

// Progress of every kind for the signed-in account, with ids of `tag`, choosing `scopes`.
void makeProgress(const Folders& folders, const QString& tag, const QList<int>& scopes) {
    inContext(folders, [&](AppContext& context) {
        AppSettingsService& settings = context.service<AppSettingsService>();
        settings.loadForUser(account);
        // The indexes in `scopes` count leaves in the order of descendants(). The test passes 0
        // for the old state and 1 and 2 for the backup, so the catalog needs at least three
        // leaves, and the two selections differ.
        const QStringList leaves = leafIds(context.service<ExamScopeCatalog>().rootOrPlaceholder());
        QStringList chosen;
        for (int index : scopes) {
            chosen.append(leaves.at(index));
        }
        settings.saveExamScope(chosen);
        TimedExamService& timed = context.service<TimedExamService>();
        // Each paper is handed in before the next one starts. The number after the tag gives the
        // two papers different question ids. A failed start leaves only the lambda, so inContext
        // still clears the current context.
        for (int each = 0; each < 2; ++each) {
            ASSERT_TRUE(timed.startPaper(paper(tag + QString::number(each)), {}));
            timed.tapOption(0, QStringLiteral("B"));
            timed.handIn();
        }
        test::makeSampleProgress(tag);
    });
}

// Reads the folders as a next start would, through a full start of the services. That start may
// itself change the folders, by settling an interrupted import, so it must not run on folders that
// are still needed as they were.
FoundState stateOf(const Folders& folders) {
    FoundState found;
    inContext(folders, [&](AppContext& context) {
        found.content = context.service<BackupService>().gather().content;
        found.pendingLeft = context.preferences().contains(BackupService::pendingKey);
        found.stagingLeft = QDir(context.service<BackupService>().stagingFolder()).exists();
        if (const auto record = UserExamScopeStorage::load(account)) {
            found.scopeFile = record->scopeIds;
        }
    });
    return found;
}

// A line counts only once its newline has arrived. The first line has no newline before it and is
// tested separately. Neighbouring matches may share a newline, which QByteArray::count allows: in
// "ready\nx\nx\n" the line "x" counts twice.
int linesReading(const QByteArray& output, const QByteArray& line) {
    int count = output.startsWith(line + '\n') ? 1 : 0;
    return count + static_cast<int>(output.count('\n' + line + '\n'));
}

// Where a kill landed, by the whole lines the writer printed before it.
enum class Landing {
    // The order of these values is part of the test: it compares them with <= and >=, so a new
    // value has to go where it falls in the course of an import.
    beforeReady,
    readingTheState,
    insideAStagedSave,
    beforeTheMoment,
    // The one landing after which both the old and the new state are accepted, since the kill may
    // come before or after the write takes effect.
    insideTheMoment,
    insideTheMove,
    afterTheMove,
    afterTheImport,
};

const char* landingName(Landing landing) {
    switch (landing) {
    case Landing::beforeReady:
        return "before the writer was ready";
    case Landing::readingTheState:
        return "while the import read the state";
    case Landing::insideAStagedSave:
        return "inside a staged file's save";
    case Landing::beforeTheMoment:
        return "between staging and the journal write";
    case Landing::insideTheMoment:
        return "inside the journal write that is the import's moment";
    case Landing::insideTheMove:
        return "inside the moving of the staged files";
    case Landing::afterTheMove:
        return "after the move, while the services reloaded";
    case Landing::afterTheImport:
        return "after the import returned";
    }
    return "";
}

// The last known marker wins, and other lines leave the result as it is. Staged saves repeat, so
// the landing can go back and forth: ready, x, X, x is inside a staged save, while ready, x, X is
// between staging and the journal write, even if another save was to follow. No lines at all means
// the writer was not ready.
Landing landingOf(const QStringList& lines) {
    Landing landing = Landing::beforeReady;
    for (const QString& line : lines) {
        if (line == QStringLiteral("ready")) {
            landing = Landing::readingTheState;
        } else if (line == QStringLiteral("x")) {
            landing = Landing::insideAStagedSave;
        } else if (line == QStringLiteral("X")) {
            landing = Landing::beforeTheMoment;
        } else if (line == QStringLiteral("b")) {
            landing = Landing::insideTheMoment;
        } else if (line == QStringLiteral("m")) {
            landing = Landing::insideTheMove;
        } else if (line == QStringLiteral("M")) {
            landing = Landing::afterTheMove;
        } else if (line == QStringLiteral("done")) {
            landing = Landing::afterTheImport;
        }
    }
    return landing;
}

class BackupImportCrashTest : public ::testing::Test {
protected:
    Folders folders(const QString& name) const {
        return {_folder.filePath(name + QStringLiteral("/data")),
                _folder.filePath(name + QStringLiteral("/documents"))};
    }
    QString backupPath() const { return _folder.filePath(QStringLiteral("backup.veyrabackup")); }

    // The caller owns the returned process. Standard error passes through to the test's own, which
    // leaves standard output to the markers alone. The arguments are positional, so their order
    // must match what the writer reads.
    QProcess* startWriter(const Folders& round, const char* mode) {
        auto* writer = new QProcess;
        writer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer->start(QStringLiteral(VEYRA_TEST_BACKUP_IMPORT_WRITER_BINARY),
                      {round.data, round.documents, catalogPath, backupPath(),
                       QString::fromLatin1(mode), QString::number(rewriteEvery)});
        EXPECT_TRUE(writer->waitForStarted());
        return writer;
    }
    // Returns after five seconds even without output, so callers loop around it. No event loop
    // runs here; the blocking wait is also what lets QProcess notice that the writer has ended,
    // which the loops check through state().
    static void readMore(QProcess& writer, QByteArray& output) {
        writer.waitForReadyRead(5000);
        output += writer.readAllStandardOutput();
    }
    // The writer has to be still running when this is called, even after it printed "done"; an
    // exit of its own fails the test. Output is read once more after the end, because lines
    // printed just before the kill may still be in the pipe.
    static QStringList killed(QProcess& writer, QByteArray& output) {
        writer.kill();
        EXPECT_TRUE(writer.waitForFinished(30000));
        EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit) << "the writer ended by itself";
        EXPECT_EQ(writer.exitCode(), SIGKILL);
        output += writer.readAllStandardOutput();
        QStringList lines = QString::fromUtf8(output).split(u'\n');
        // For example, "ready\nx\nX" splits into ready, x and X, and the X without its newline is
        // dropped; "ready\nx\n" ends in an empty piece, which is dropped instead.
        lines.removeLast(); // cut off by the kill, or empty
        return lines;
    }

    // The state after an import that is not killed, and how long the import took.
    std::pair<FoundState, std::chrono::microseconds> importedWhole(const char* mode) {
        const Folders round = folders(QStringLiteral("whole"));
        copyTree(folders(QStringLiteral("before")).data, round.data);
        copyTree(folders(QStringLiteral("before")).documents, round.documents);
        std::unique_ptr<QProcess> writer(startWriter(round, mode));
        QByteArray output;
        QElapsedTimer timer;
        while (linesReading(output, "ready") == 0 && writer->state() == QProcess::Running) {
            readMore(*writer, output);
        }
        // Start-up is left out of the measured time, because the kills that use this time also
        // begin their wait at "ready".
        timer.start();
        while (linesReading(output, "done") == 0 && writer->state() == QProcess::Running) {
            readMore(*writer, output);
        }
        const auto took = std::chrono::microseconds(timer.nsecsElapsed() / 1000);
        killed(*writer, output);
        return {stateOf(round), took};
    }

    QTemporaryDir _folder;
};

TEST_F(BackupImportCrashTest, AKilledImportLeavesTheOldStateOrTheNewNeverAMix) {
    // A value that is not a number reads as 0. The loop then does not run, and the checks at the
    // end fail.
    const int rounds = qEnvironmentVariableIsSet("VEYRA_BACKUP_CRASH_ROUNDS")
                           ? qEnvironmentVariableIntValue("VEYRA_BACKUP_CRASH_ROUNDS")
                           : 200;
    const unsigned seed =
        qEnvironmentVariableIsSet("VEYRA_CRASH_SEED")
            ? static_cast<unsigned>(qEnvironmentVariableIntValue("VEYRA_CRASH_SEED"))
            : std::random_device()();
    std::printf("seed %u (VEYRA_CRASH_SEED), %d rounds\n", seed, rounds);
    // The same seed repeats the aims and the delays, but not the scheduling of the two processes,
    // so a kill may still land elsewhere in a repeated run.
    std::mt19937 random(seed);

    const Folders before = folders(QStringLiteral("before"));
    const Folders source = folders(QStringLiteral("source"));
    makeProgress(before, QStringLiteral("old"), {0});
    makeProgress(source, QStringLiteral("new"), {1, 2});
    inContext(source, [&](AppContext& context) {
        context.service<BackupService>().exportTo(backupPath());
    });
    // stateOf starts the services over the folders it reads, so the old state is taken from a
    // copy, and `before` stays untouched as the starting point of every round.
    const Folders oldCopy = folders(QStringLiteral("old-copy"));
    copyTree(before.data, oldCopy.data);
    copyTree(before.documents, oldCopy.documents);
    const FoundState oldState = stateOf(oldCopy);

    const char* const modes[] = {"replace", "merge"};
    std::map<std::string, std::pair<FoundState, std::chrono::microseconds>> whole;
    for (const char* mode : modes) {
        whole[mode] = importedWhole(mode);
        const FoundState& imported = whole[mode].first;
        // If an import changed nothing, the old and the new state would be equal and every round
        // would pass without proving anything.
        ASSERT_FALSE(imported.sameProgress(oldState)) << mode << " changed nothing";
        ASSERT_FALSE(imported.pendingLeft || imported.stagingLeft) << mode;
        std::printf("a whole %s import takes %lld us\n", mode,
                    static_cast<long long>(whole[mode].second.count()));
    }
    ASSERT_GE(whole["replace"].first.content.timedExamFiles.size(), 7)
        << "the import stages several files";

    std::map<Landing, int> landings;
    int foundOld = 0;
    int foundNew = 0;
    const Folders round = folders(QStringLiteral("round"));
    for (int each = 0; each < rounds; ++each) {
        // Even rounds replace and odd rounds merge, so a run of a single round covers only
        // replacing.
        const char* mode = modes[each % 2];
        copyTree(before.data, round.data);
        copyTree(before.documents, round.documents);
        std::unique_ptr<QProcess> writer(startWriter(round, mode));
        QByteArray output;
        // Values 0 and 1 share the first branch, so about a third of the kills are spread over the
        // whole import, and a sixth goes to each of the other four branches.
        const unsigned aim = random() % 6;
        // Gives up once the import is done or the writer has ended, so a marker that does not come
        // cannot hold up the round. The kill then counts wherever it lands.
        const auto waitFor = [&](const QByteArray& line, int occurrence) {
            while (linesReading(output, line) < occurrence && linesReading(output, "done") == 0 &&
                   writer->state() == QProcess::Running) {
                readMore(*writer, output);
            }
        };
        if (aim < 2) {
            waitFor("ready", 1);
            // Reaches 30 percent past the measured time, so that some kills come late in a slower
            // import or after it. An import of 20000 us gives a span of 26001 and waits of 0 to
            // 26000 us; the added 1 keeps the divisor above zero.
            const auto span = whole[mode].second.count() * 13 / 10 + 1;
            std::this_thread::sleep_for(std::chrono::microseconds(random() % span));
        } else if (aim == 2) {
            // Aims at the first, second or third staged save, so kills also come when some files
            // are already staged and others are not.
            waitFor("x", 1 + static_cast<int>(random() % 3));
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 200));
        } else if (aim == 3) {
            waitFor("b", 1);
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 400));
        } else if (aim == 4) {
            waitFor("m", 1);
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 400));
        } else {
            // Anywhere, start-up included.
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 60000));
        }
        const QStringList lines = killed(*writer, output);
        // Judged by all the lines printed up to the kill, not by the aim: the writer runs on
        // during the wait, so a kill aimed at "b" may land inside the move or later.
        const Landing landing = landingOf(lines);
        ++landings[landing];

        // This is the next start after the kill. It takes over the dead writer's lock, which works
        // only because killed() has waited for the process to end.
        const FoundState found = stateOf(round);
        const std::string where = "round " + std::to_string(each) + " (" + mode + ", killed " +
                                  landingName(landing) + "): ";
        EXPECT_FALSE(found.pendingLeft) << where << "the pending record was left";
        EXPECT_FALSE(found.stagingLeft) << where << "the staging folder was left";
        const bool isOld = found.sameProgress(oldState);
        // Compared with the whole import of the same mode, since merging and replacing each have
        // their own expected result.
        const bool isNew = found.sameProgress(whole[mode].first);
        EXPECT_TRUE(isOld || isNew) << where << "neither the old state nor the new";
        // Before the journal write the import must not show at all, and from the move onwards it
        // must show in full. A kill inside the write is held only to the check above, that one of
        // the two states is there.
        if (landing <= Landing::beforeTheMoment) {
            EXPECT_TRUE(isOld) << where << "changed before its moment";
        }
        if (landing >= Landing::insideTheMove) {
            EXPECT_TRUE(isNew) << where << "lost after its moment";
        }
        foundOld += isOld ? 1 : 0;
        foundNew += isNew ? 1 : 0;
        // Stops at the first failing round, because later rounds copy over its folders.
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
    std::printf("after %d kills: the old state %d times, the new %d times\n", rounds, foundOld,
                foundNew);
    for (const auto& [landing, count] : landings) {
        std::printf("  killed %s: %d\n", landingName(landing), count);
    }
    // Both outcomes must occur, or the kills all fell on one side of the import's moment. One
    // round can find only one of the two states, so a run of a single kill fails here.
    EXPECT_GT(foundOld, 0);
    EXPECT_GT(foundNew, 0);
    // Looking up a landing that did not occur adds it with a count of 0, which is why this comes
    // after the counts are printed.
    EXPECT_GT(landings[Landing::insideTheMoment] + landings[Landing::insideTheMove], 0)
        << "no kill landed at the import's moment";
}

} // namespace
} // namespace veyra
