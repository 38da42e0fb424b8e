// Kills a writing process (VEYRA_TEST_CRASH_WRITER_BINARY) with SIGKILL at random moments and
// checks, after every kill, that a fresh context over the same folders finds every write the
// process had acknowledged. VEYRA_CRASH_ROUNDS sets the number of kills (100 by default),
// VEYRA_CRASH_SEED the random seed (printed, so that a failing run can be repeated).
#include "models/practice_records.h"
#include "platform/preferences_store.h"
#include "services/app_context.h"
#include "services/practice_progress_service.h"
#include "services/user_exam_scope_storage.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <thread>

namespace veyra {
namespace {

const QString crashUser = QStringLiteral("crash-user");
const QString passwordKey = QStringLiteral("login_form_password");

struct AckedAnswer {
    PracticeMode mode;
    TrainingSubject subject;
    QString id;
    bool correct;
    QStringList keys;
    int index;
};

// The values a key or file may hold after a kill: the last acknowledged write, and any write
// started after it (which may or may not have landed).
template <class T> class Possible {
public:
    void intend(T value) { _values.push_back(std::move(value)); }
    void acknowledge(T value) { _values = {std::move(value)}; }
    // The stored value, checked, is what the next process starts from.
    void settle(std::optional<T> stored) { _values = {std::move(stored)}; }
    void alsoAllow(std::optional<T> value) { _values.push_back(std::move(value)); }

    bool allows(const std::optional<T>& stored) const {
        return std::find(_values.begin(), _values.end(), stored) != _values.end();
    }
    template <class Map> Possible<T> mapped(Map map) const {
        Possible<T> result;
        result._values.clear();
        for (const auto& value : _values) {
            result._values.push_back(value ? std::optional(map(*value)) : std::nullopt);
        }
        return result;
    }

private:
    std::vector<std::optional<T>> _values{std::nullopt};
};

struct Tally {
    int rounds = 0;
    int answers = 0;
    int selections = 0;
    int toggles = 0;
    int passwords = 0;
    int lost = 0;
    int killedInsideCompaction = 0;
};

std::optional<PracticeMode> modeNamed(const QString& name) {
    for (PracticeMode mode : allPracticeModes) {
        if (practiceModeName(mode) == name) {
            return mode;
        }
    }
    return std::nullopt;
}

QStringList withoutRepeats(const QStringList& ids) {
    QStringList result;
    for (const QString& id : ids) {
        if (!result.contains(id)) {
            result.append(id);
        }
    }
    return result;
}

QStringList sorted(QStringList ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int envNumber(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

class CrashDurabilityTest : public ::testing::Test {
protected:
    QString dataDir() const { return _folder.filePath(QStringLiteral("data")); }
    QString documentsDir() const { return _folder.filePath(QStringLiteral("documents")); }
    QString iniPath() const {
        return documentsDir() + QStringLiteral("/user_settings/") + crashUser +
               QStringLiteral(".ini");
    }

    // Runs one writer until a random moment and kills it; the lines it printed.
    QStringList runAndKill(int round, std::mt19937& random) {
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QStringLiteral(VEYRA_TEST_CRASH_WRITER_BINARY),
                     {dataDir(), documentsDir(),
                      QStringLiteral(VEYRA_SAMPLE_DATA_DIR "/catalog.json"), QString::number(round),
                      QString::number(random())});
        EXPECT_TRUE(writer.waitForStarted());
        // Mostly in the middle of the writes, sometimes during start-up.
        const int linesBeforeKill = static_cast<int>(random() % 80);
        const auto extraDelay = std::chrono::microseconds(random() % 4000);
        QByteArray output;
        while (output.count('\n') < linesBeforeKill && writer.state() == QProcess::Running) {
            writer.waitForReadyRead(5000);
            output += writer.readAllStandardOutput();
        }
        std::this_thread::sleep_for(extraDelay);
        writer.kill();
        EXPECT_TRUE(writer.waitForFinished(30000));
        EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit) << "the writer stopped by itself";
        output += writer.readAllStandardOutput();
        // A line cut off by the kill is not acknowledged.
        QStringList lines = QString::fromUtf8(output).split(u'\n');
        lines.removeLast();
        return lines;
    }

    void track(const QStringList& lines) {
        for (const QString& line : lines) {
            const QString tag = line.left(1);
            const QString rest = line.mid(2);
            if (tag == u"A") {
                const QStringList f = rest.split(u' ');
                ASSERT_EQ(f.size(), 6) << line.toStdString();
                _answers.push_back({*modeNamed(f[0]), *trainingSubjectFromName(f[1]), f[2],
                                    f[3] == u"1", f[4] == u"-" ? QStringList() : f[4].split(u','),
                                    f[5].toInt()});
                ++_tally.answers;
            } else if (tag == u"s") {
                _selection.intend(withoutRepeats(rest.split(u',')));
            } else if (tag == u"S") {
                _selection.acknowledge(rest.split(u','));
                _selectionAckedThisRound = true;
                ++_tally.selections;
            } else if (tag == u"t") {
                _subject.intend(rest);
            } else if (tag == u"T") {
                _subject.acknowledge(rest);
                ++_tally.toggles;
            } else if (tag == u"p") {
                _password.intend(rest);
                _everyPassword.append(rest);
            } else if (tag == u"P") {
                _password.acknowledge(rest);
                ++_tally.passwords;
            }
        }
    }

    // Counts every acknowledged write that the store does not hold as written.
    void expectAll(bool condition, const std::string& what) {
        if (!condition) {
            ++_tally.lost;
            ADD_FAILURE() << what;
        }
    }

    void checkStore(int round) {
        AppContextOptions options;
        options.dataDir = dataDir();
        options.documentsDir = documentsDir();
        options.frameMode = FrameScheduler::Mode::Manual;
        options.ownStore = true; // the killed writer's lock must be recovered
        std::unique_ptr<AppContext> context;
        try {
            context = std::make_unique<AppContext>(options);
        } catch (const std::exception& error) {
            FAIL() << "round " << round << ": the store cannot be opened: " << error.what();
        }
        AppContext::setCurrent(context.get());
        const std::string where = "round " + std::to_string(round) + ": ";

        PracticeProgressService& progress = context->service<PracticeProgressService>();
        progress.init();
        const QStringList wrong = progress.wrongIds();
        std::map<std::pair<PracticeMode, TrainingSubject>, int> lastIndex;
        for (const AckedAnswer& answer : _answers) {
            const PracticeSessionData session = progress.session(answer.mode, answer.subject);
            expectAll(session.records.value(answer.id) ==
                          QuestionAnswerRecord(answer.correct, answer.keys),
                      where + "answer " + answer.id.toStdString() + " is missing or differs");
            expectAll(wrong.contains(answer.id) == !answer.correct,
                      where + "the wrong set is wrong about " + answer.id.toStdString());
            int& last = lastIndex[{answer.mode, answer.subject}];
            last = std::max(last, answer.index);
        }
        for (const auto& [key, index] : lastIndex) {
            expectAll(progress.session(key.first, key.second).currentIndex >= index,
                      where + "a session went back to an older position");
        }

        const PreferencesStore& prefs = context->preferences();
        const std::optional<QString> subject = prefs.getString(QStringLiteral("training_subject"));
        expectAll(_subject.allows(subject), where + "the training subject is not one written");
        _subject.settle(subject);

        const std::optional<QString> password = prefs.getProtectedString(passwordKey);
        expectAll(_password.allows(password), where + "the password is not one written");
        _password.settle(password);

        const QByteArray ini = fileBytes(iniPath());
        const auto record = UserExamScopeStorage::load(crashUser);
        if (!ini.isEmpty()) {
            static const QRegularExpression whole(QStringLiteral(
                "^; VeyraAPP 用户考试范围\\n\\[exam_scope\\]\\nusername=crash-user\\n"
                "configured=true\\nscope_ids=[0-9,]+\\n"
                "updated_at=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\d{3})?\\n$"));
            expectAll(whole.match(QString::fromUtf8(ini)).hasMatch(),
                      where + "the scope file is not whole: " + ini.toStdString());
            expectAll(record.has_value(), where + "the scope file does not read back");
        }
        const std::optional<QStringList> stored =
            record ? std::optional(sorted(record->scopeIds)) : std::nullopt;
        // The file keeps the ids sorted.
        expectAll(_selection.mapped(sorted).allows(stored),
                  where + "the scope file holds a selection that was not written");
        const std::optional<QStringList> mirrored =
            prefs.getStringList(QStringLiteral("exam_scope_selected_ids"));
        if (_selectionAckedThisRound) {
            expectAll(_selection.allows(mirrored),
                      where + "the preferences hold a selection that was not written");
        }
        _selection.settle(record ? std::optional(record->scopeIds) : std::nullopt);
        if (!record && prefs.getBool(QStringLiteral("exam_scope_configured")).value_or(false) &&
            prefs.getString(QStringLiteral("login_account")) == crashUser && mirrored) {
            // A selection that reached the preferences but not the file is moved into the file
            // at the next login.
            _selection.alsoAllow(mirrored);
        }

        QDirIterator files(_folder.path(), QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QByteArray bytes = fileBytes(path);
            for (const QString& secret : _everyPassword) {
                const QByteArray utf16(reinterpret_cast<const char*>(secret.utf16()),
                                       secret.size() * 2);
                expectAll(!bytes.contains(secret.toUtf8()) && !bytes.contains(utf16),
                          where + "a password is stored in clear in " + path.toStdString());
            }
            const QString name = QFileInfo(path).fileName();
            if (name.startsWith(QStringLiteral("preferences.journal.")) &&
                !_leftovers.contains(path)) {
                // The temporary file of a compaction that the kill interrupted.
                _leftovers.insert(path);
                ++_tally.killedInsideCompaction;
            }
        }
        context.reset();
    }

    QTemporaryDir _folder;
    std::vector<AckedAnswer> _answers;
    Possible<QStringList> _selection;
    Possible<QString> _subject;
    Possible<QString> _password;
    QStringList _everyPassword;
    QSet<QString> _leftovers;
    bool _selectionAckedThisRound = false;
    Tally _tally;
};

TEST_F(CrashDurabilityTest, NoKillLosesAnAcknowledgedWrite) {
    const int rounds = envNumber("VEYRA_CRASH_ROUNDS", 100);
    const auto seed = static_cast<unsigned>(
        envNumber("VEYRA_CRASH_SEED", static_cast<int>(std::random_device()() >> 1)));
    std::printf("crash durability: %d rounds, seed %u\n", rounds, seed);
    std::mt19937 random(seed);
    for (int round = 1; round <= rounds; ++round) {
        _selectionAckedThisRound = false;
        const QStringList lines = runAndKill(round, random);
        track(lines);
        checkStore(round);
        ++_tally.rounds;
        if (HasFatalFailure()) {
            break;
        }
    }
    std::printf("crash durability: %d rounds, %d answers, %d selections, %d subject toggles and "
                "%d passwords acknowledged; lost %d; %d kills inside a compaction\n",
                _tally.rounds, _tally.answers, _tally.selections, _tally.toggles, _tally.passwords,
                _tally.lost, _tally.killedInsideCompaction);
    EXPECT_EQ(_tally.lost, 0);
    EXPECT_EQ(_tally.rounds, rounds);
    EXPECT_GT(_tally.answers, rounds) << "the writer did too little between kills";
}

} // namespace
} // namespace veyra
