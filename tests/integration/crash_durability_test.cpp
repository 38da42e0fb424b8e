// Kills a writing process (VEYRA_TEST_CRASH_WRITER_BINARY) at random moments (SIGKILL; on Windows
// TerminateProcess, which the Windows build of this test does under wine) and
// checks, after every kill, what a fresh context over the same folders finds: every write the
// process had acknowledged, every stored answer well formed and one that was written, the right
// number of answers in each session, a wrong set holding exactly the ids answered wrongly, and
// whatever the kill left behind ignored. VEYRA_CRASH_ROUNDS sets the number of kills (100 by
// default), VEYRA_CRASH_SEED the random seed (printed, so that a failing run can be repeated).
//
// The writer reports where it is (tests/helpers/crash_writer.cpp), so the test knows where each
// kill landed: before the writer was ready, between two writes, between a write's start and its
// acknowledgement, inside a rewrite of the preferences journal (the writer rewrites it every few
// records) or inside a save of the scope file. Some kills aim at the rewrites and the saves.
#include "models/practice_records.h"
#include "models/question_models.h"
#include "platform/preferences_store.h"
#include "services/app_context.h"
#include "services/user_exam_scope_storage.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <random>
#include <thread>

namespace veyra {
namespace {

const QString crashUser = QStringLiteral("crash-user");
const QString passwordKey = QStringLiteral("login_form_password");
const QString wrongIdsKey = QStringLiteral("wrong_question_ids");
// The writer rewrites its journal after this many appended records.
constexpr int rewriteEvery = 5;

using SessionKey = std::pair<PracticeMode, TrainingSubject>;

#ifdef Q_OS_WIN
// QProcess::kill() ends a Windows process with TerminateProcess and this exit code.
constexpr int killedExitCode = 0xf291;
#else
// QProcess reports the signal that ended a process as its exit code (ChildDeathTest below).
constexpr int killedExitCode = SIGKILL;
#endif

struct IntendedAnswer {
    SessionKey session;
    QString id;
    QuestionAnswerRecord record;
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

// Where the kill of one round landed, from the last whole lines the writer printed.
struct Landing {
    bool ready = false;
    char openWrite = 0; // the tag of a write started and not acknowledged
    char openStage = 0; // 'c' inside a journal rewrite, 'f' inside a scope file save
};

struct Tally {
    int rounds = 0;
    int answers = 0;
    int selections = 0;
    int toggles = 0;
    int passwords = 0;
    int lost = 0;
    int killedBeforeReady = 0;
    int killedBetweenWrites = 0;
    int killedInsideAWrite = 0;
    int killedInsideAnAnswer = 0;
    int killedInsideACompaction = 0;
    int killedInsideAScopeFileSave = 0;
    int answersInFlightThatLanded = 0;
    int leftoverFiles = 0;
};

std::optional<PracticeMode> modeNamed(const QString& name) {
    for (PracticeMode mode : allPracticeModes) {
        if (practiceModeName(mode) == name) {
            return mode;
        }
    }
    return std::nullopt;
}

QString sessionKeyText(const SessionKey& session) {
    return QStringLiteral("practice_session_") + practiceModeName(session.first) + u'_' +
           trainingSubjectName(session.second);
}

std::string describe(const PracticeRecordMap& records) {
    std::string text;
    for (const auto& [id, record] : records) {
        text += id.toStdString() + (record.isCorrect() ? "+" : "-") +
                record.selectedKeys().join(u',').toStdString() + " ";
    }
    return text;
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

// The number of whole lines of `output` that read exactly `line`.
int linesReading(const QByteArray& output, const QByteArray& line) {
    int count = output.startsWith(line + '\n') ? 1 : 0;
    return count + static_cast<int>(output.count('\n' + line + '\n'));
}

class CrashDurabilityTest : public ::testing::Test {
protected:
    QString dataDir() const { return _folder.filePath(QStringLiteral("data")); }
    QString documentsDir() const { return _folder.filePath(QStringLiteral("documents")); }
    QString iniPath() const {
        return documentsDir() + QStringLiteral("/user_settings/") + crashUser +
               QStringLiteral(".ini");
    }

    // Runs one writer until a random moment and kills it; the whole lines it printed.
    QStringList runAndKill(int round, std::mt19937& random) {
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QStringLiteral(VEYRA_TEST_CRASH_WRITER_BINARY),
                     {dataDir(), documentsDir(),
                      QStringLiteral(VEYRA_SAMPLE_DATA_DIR "/catalog.json"), QString::number(round),
                      QString::number(random()), QString::number(rewriteEvery)});
        EXPECT_TRUE(writer.waitForStarted());
        // Half of the kills at any moment, mostly in the middle of the writes, sometimes during
        // start-up; the others soon after a journal rewrite or a scope file save has started.
        QByteArray output;
        const auto readMore = [&] {
            writer.waitForReadyRead(5000);
            output += writer.readAllStandardOutput();
        };
        const unsigned aim = random() % 4;
        if (aim < 2) {
            const int linesBeforeKill = static_cast<int>(random() % 80);
            while (output.count('\n') < linesBeforeKill && writer.state() == QProcess::Running) {
                readMore();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
        } else {
            const QByteArray start = aim == 2 ? "c" : "f";
            const int occurrence = 1 + static_cast<int>(random() % 3);
            while (linesReading(output, start) < occurrence && output.count('\n') < 400 &&
                   writer.state() == QProcess::Running) {
                readMore();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 300));
        }
        writer.kill();
        EXPECT_TRUE(writer.waitForFinished(30000));
        // Killed by the test, not ended by a crash or an exit of its own.
        EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit)
            << "round " << round << ": the writer exited by itself, code " << writer.exitCode();
        EXPECT_EQ(writer.exitCode(), killedExitCode)
            << "round " << round << ": the writer ended with " << writer.exitCode();
        output += writer.readAllStandardOutput();
        // A line cut off by the kill is not acknowledged.
        QStringList lines = QString::fromUtf8(output).split(u'\n');
        lines.removeLast();
        return lines;
    }

    static std::optional<IntendedAnswer> answerOf(const QString& line) {
        const QStringList f = line.mid(2).split(u' ');
        if (f.size() != 6) {
            return std::nullopt;
        }
        const auto mode = modeNamed(f[0]);
        const auto subject = trainingSubjectFromName(f[1]);
        if (!mode || !subject) {
            return std::nullopt;
        }
        return IntendedAnswer{
            {*mode, *subject},
            f[2],
            QuestionAnswerRecord(f[3] == u"1", f[4] == u"-" ? QStringList() : f[4].split(u',')),
            f[5].toInt()};
    }

    Landing track(const QStringList& lines) {
        Landing landing;
        _acked.clear();
        _inFlight.reset();
        for (const QString& line : lines) {
            const QString tag = line.left(1);
            const QString rest = line.mid(2);
            if (line == u"ready") {
                landing.ready = true;
            } else if (line == u"c" || line == u"f") {
                landing.openStage = line[0].toLatin1();
            } else if (line == u"C" || line == u"F") {
                landing.openStage = 0;
            } else if (tag == u"a" || tag == u"A") {
                const std::optional<IntendedAnswer> answer = answerOf(line);
                EXPECT_TRUE(answer.has_value()) << line.toStdString();
                if (!answer) {
                    continue;
                }
                if (tag == u"a") {
                    _inFlight = answer;
                } else {
                    _acked.push_back(*answer);
                    _inFlight.reset();
                    ++_tally.answers;
                }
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
            } else {
                ADD_FAILURE() << "unknown line from the writer: " << line.toStdString();
            }
            if (tag == u"a" || tag == u"s" || tag == u"t" || tag == u"p") {
                landing.openWrite = tag[0].toLatin1();
            } else if (tag == u"A" || tag == u"S" || tag == u"T" || tag == u"P") {
                landing.openWrite = 0;
            }
        }
        return landing;
    }

    void count(const Landing& landing) {
        if (!landing.ready) {
            ++_tally.killedBeforeReady;
        } else if (landing.openWrite == 0) {
            ++_tally.killedBetweenWrites;
        } else {
            ++_tally.killedInsideAWrite;
            _tally.killedInsideAnAnswer += landing.openWrite == 'a' ? 1 : 0;
        }
        _tally.killedInsideACompaction += landing.openStage == 'c' ? 1 : 0;
        _tally.killedInsideAScopeFileSave += landing.openStage == 'f' ? 1 : 0;
    }

    // Counts every write that the store does not hold as it must.
    void expectAll(bool condition, const std::string& what) {
        if (!condition) {
            ++_tally.lost;
            ADD_FAILURE() << what;
        }
    }

    // Files the store and the scope file leave where they live: anything else was left by the
    // kill (a temporary file of an interrupted replacement).
    void noteLeftovers() {
        static const QRegularExpression known(
            QStringLiteral("^(preferences\\.(journal|key)|veyra\\.lock|crash-user\\.ini)$"));
        QDirIterator files(_folder.path(), QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (!known.match(QFileInfo(path).fileName()).hasMatch() && !_leftovers.contains(path)) {
                _leftovers.insert(path);
                ++_tally.leftoverFiles;
                std::printf("crash durability: left behind %s\n", qPrintable(path));
            }
        }
    }

    void checkAnswers(const PreferencesStore& prefs, const std::string& where) {
        // The in-flight answer was written with the whole state in one write: it landed in its
        // session and (when wrong) in the wrong set together, or in neither.
        std::optional<bool> inFlightLanded;
        for (PracticeMode mode : allPracticeModes) {
            for (TrainingSubject subject :
                 {TrainingSubject::legal, TrainingSubject::professional}) {
                const SessionKey key{mode, subject};
                const std::string name = where + sessionKeyText(key).toStdString() + ": ";
                PracticeRecordMap expected = _stored[key].records;
                int expectedIndex = _stored[key].currentIndex;
                for (const IntendedAnswer& answer : _acked) {
                    if (answer.session == key) {
                        expected.insert(answer.id, answer.record);
                        expectedIndex = answer.index;
                    }
                }
                PracticeRecordMap withInFlight = expected;
                int withInFlightIndex = expectedIndex;
                const bool inFlightHere = _inFlight && _inFlight->session == key;
                if (inFlightHere) {
                    withInFlight.insert(_inFlight->id, _inFlight->record);
                    withInFlightIndex = _inFlight->index;
                }

                const std::optional<QString> text = prefs.getString(sessionKeyText(key));
                std::optional<PracticeSessionData> stored =
                    text ? PracticeSessionData::fromJsonText(*text) : PracticeSessionData();
                expectAll(stored.has_value(), name + "the stored session is not well formed: " +
                                                  text.value_or(QString()).toStdString());
                if (!stored) {
                    stored = PracticeSessionData();
                }
                const bool asBefore = stored->records == expected &&
                                      stored->currentIndex == expectedIndex &&
                                      (text.has_value() || expected.isEmpty());
                const bool withIt = inFlightHere && stored->records == withInFlight &&
                                    stored->currentIndex == withInFlightIndex;
                expectAll(asBefore || withIt,
                          name + "holds " + std::to_string(stored->records.size()) +
                              " answers at index " + std::to_string(stored->currentIndex) +
                              ", expected " + std::to_string(expected.size()) + " at " +
                              std::to_string(expectedIndex) +
                              (inFlightHere ? " (or one more, the answer in flight)" : "") +
                              "\n  stored:   " + describe(stored->records) +
                              "\n  expected: " + describe(withInFlight));
                if (inFlightHere) {
                    inFlightLanded = withIt;
                }
                _stored[key] = *stored;
            }
        }
        _tally.answersInFlightThatLanded += inFlightLanded.value_or(false) ? 1 : 0;

        const QStringList wrongList = prefs.getStringList(wrongIdsKey).value_or(QStringList());
        const QSet<QString> wrong(wrongList.cbegin(), wrongList.cend());
        expectAll(wrong.size() == wrongList.size(), where + "the wrong set repeats an id");
        QSet<QString> expectedWrong = _wrong;
        for (const IntendedAnswer& answer : _acked) {
            if (!answer.record.isCorrect()) {
                expectedWrong.insert(answer.id);
            }
        }
        if (inFlightLanded.value_or(false) && !_inFlight->record.isCorrect()) {
            expectedWrong.insert(_inFlight->id);
        }
        for (const QString& id : wrong - expectedWrong) {
            expectAll(false, where + "a stray id entered the wrong set: " + id.toStdString());
        }
        for (const QString& id : expectedWrong - wrong) {
            expectAll(false, where + "an id answered wrongly is missing from the wrong set: " +
                                 id.toStdString());
        }
        _wrong = wrong;
    }

    void checkStore(int round) {
        const std::string where = "round " + std::to_string(round) + ": ";
        noteLeftovers();
        AppContextOptions options;
        options.dataDir = dataDir();
        options.documentsDir = documentsDir();
        options.frameMode = FrameScheduler::Mode::Manual;
        options.ownStore = true; // the killed writer's lock must be recovered
        std::unique_ptr<AppContext> context;
        try {
            context = std::make_unique<AppContext>(options);
        } catch (const std::exception& error) {
            FAIL() << where << "the store cannot be opened: " << error.what();
        }
        AppContext::setCurrent(context.get());

        const PreferencesStore& prefs = context->preferences();
        checkAnswers(prefs, where);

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
        }
        AppContext::setCurrent(nullptr);
        context.reset();
    }

    QTemporaryDir _folder;
    std::map<SessionKey, PracticeSessionData> _stored; // as checked after the last kill
    QSet<QString> _wrong;                              // as checked after the last kill
    std::vector<IntendedAnswer> _acked;                // in this round
    std::optional<IntendedAnswer> _inFlight;           // started and not acknowledged
    Possible<QStringList> _selection;
    Possible<QString> _subject;
    Possible<QString> _password;
    QStringList _everyPassword;
    QSet<QString> _leftovers;
    bool _selectionAckedThisRound = false;
    Tally _tally;
};

#ifndef Q_OS_WIN
// The durability test tells a kill from a crash by the signal QProcess reports as exit code.
TEST(ChildDeathTest, TheSignalThatEndedAChildIsItsExitCode) {
    for (const int signal : {SIGKILL, SIGSEGV, SIGABRT}) {
        QProcess child;
        child.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), QStringLiteral("kill -%1 $$").arg(signal)});
        ASSERT_TRUE(child.waitForFinished(30000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(child.exitCode(), signal);
    }
    QProcess sleeper;
    sleeper.start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(sleeper.waitForStarted());
    sleeper.kill();
    ASSERT_TRUE(sleeper.waitForFinished(30000));
    EXPECT_EQ(sleeper.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(sleeper.exitCode(), SIGKILL);
}
#endif

TEST_F(CrashDurabilityTest, NoKillLosesAnAcknowledgedWrite) {
    const int rounds = envNumber("VEYRA_CRASH_ROUNDS", 100);
    const auto seed = static_cast<unsigned>(
        envNumber("VEYRA_CRASH_SEED", static_cast<int>(std::random_device()() >> 1)));
    std::printf("crash durability: %d rounds, seed %u\n", rounds, seed);
    std::mt19937 random(seed);
    for (int round = 1; round <= rounds; ++round) {
        _selectionAckedThisRound = false;
        const QStringList lines = runAndKill(round, random);
        count(track(lines));
        checkStore(round);
        ++_tally.rounds;
        if (HasFatalFailure() || _tally.lost > 0) {
            break;
        }
    }
    std::printf("crash durability: %d rounds, %d answers, %d selections, %d subject toggles and "
                "%d passwords acknowledged; lost %d\n",
                _tally.rounds, _tally.answers, _tally.selections, _tally.toggles, _tally.passwords,
                _tally.lost);
    std::printf("crash durability: kills before the writer was ready %d, between writes %d, "
                "between a write's start and its acknowledgement %d (%d of them answers, %d of "
                "which landed); inside a journal compaction %d, inside a scope file save %d; "
                "temporary files left behind %d\n",
                _tally.killedBeforeReady, _tally.killedBetweenWrites, _tally.killedInsideAWrite,
                _tally.killedInsideAnAnswer, _tally.answersInFlightThatLanded,
                _tally.killedInsideACompaction, _tally.killedInsideAScopeFileSave,
                _tally.leftoverFiles);
    EXPECT_EQ(_tally.lost, 0);
    EXPECT_EQ(_tally.rounds, rounds);
    EXPECT_GT(_tally.answers, rounds) << "the writer did too little between kills";
    // A run of the default length or longer must have hit the moments that matter.
    if (rounds >= 100) {
        EXPECT_GT(_tally.killedInsideAWrite, 0);
        EXPECT_GT(_tally.killedInsideAnAnswer, 0);
        EXPECT_GT(_tally.killedInsideACompaction, 0);
        EXPECT_GT(_tally.killedInsideAScopeFileSave, 0);
    }
}

} // namespace
} // namespace veyra
