// Kills a writing process (VEYRA_TEST_CRASH_WRITER_BINARY) at random moments (SIGKILL; on Windows
// TerminateProcess, which the Windows build of this test does under wine) and
// checks, after every kill, what a fresh context over the same folders finds: every write the
// process had acknowledged, every stored answer well formed and one that was written, the right
// number of answers in each session, a wrong set holding exactly the ids answered wrongly, and
// whatever the kill left behind ignored. VEYRA_CRASH_ROUNDS sets the number of kills (100 by
// default), VEYRA_CRASH_SEED the random seed (printed, so that a failing run can be repeated).
//
// The writer also runs timed exams through the timed exam service: after every kill, the attempt
// in progress holds every acknowledged answer and flag, every acknowledged hand-in is filed with
// a review of exactly those answers, a hand-in cut off is either still in progress or filed
// (never lost), and every stored attempt, paper and record reads whole.
//
// The writer reports where it is (tests/helpers/crash_writer.cpp), so the test knows where each
// kill landed: before the writer was ready, between two writes, between a write's start and its
// acknowledgement, inside a rewrite of the preferences journal (the writer rewrites it every few
// records), inside a save of the scope file or inside a save of a timed exam file. Some kills aim
// at the rewrites and the saves.
//
// The writer also flags questions, writes and removes notes, and takes questions out of the
// wrong-question book by hand or puts them back: after every kill, the restarted flag and note
// services hold every acknowledged flag and note, and the restarted practice progress lists the
// wrong-question book and its removed questions (how each left, how often each was answered
// wrongly) exactly as the acknowledged answers, hand-ins, removals and put-backs leave them.
#include "data/json_value.h"
#include "models/practice_records.h"
#include "models/question_models.h"
#include "platform/preferences_store.h"
#include "services/app_context.h"
#include "services/practice_progress_service.h"
#include "services/question_flag_service.h"
#include "services/question_note_service.h"
#include "services/timed_exam_files.h"
#include "services/timed_exam_service.h"
#include "services/user_exam_scope_storage.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string_view>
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

// A question of a timed paper as the writer describes it when it starts the paper.
struct TimedQuestion {
    QString id;
    QuestionType type = QuestionType::single;
    QStringList correctKeys;
    bool operator==(const TimedQuestion&) const = default;
};

// A timed exam attempt as the writer's lines describe it: its paper, answers and flags.
struct TimedAttemptState {
    QString id;
    QList<TimedQuestion> questions;
    QList<QStringList> answers;
    QList<bool> flags;
    bool operator==(const TimedAttemptState&) const = default;
};

// What changes a question's place in the wrong-question book, in the order the writer did it.
struct BookEvent {
    enum Kind {
        wrongAnswer,      // a practice answer or a handed-in paper's answer that was wrong
        rightInWrongBook, // a right answer in the wrong-book mode
        removedByHand,
        putBack,
    };
    Kind kind;
    QString id;
};

// A question's place in the wrong-question book as the wrong-book page lists it.
struct BookState {
    bool inBook = false;
    int wrongCount = 0;
    std::optional<WrongBookRemoval> removed; // how it left, while it is out
    bool operator==(const BookState&) const = default;
};

using Book = std::map<QString, BookState>;

// The book after `event`, by the rules of the practice progress; true when the event took the
// question out of the book.
bool apply(Book& book, const BookEvent& event) {
    if (event.kind == BookEvent::wrongAnswer) {
        BookState& state = book[event.id];
        ++state.wrongCount;
        if (!state.inBook) {
            state.inBook = true;
            state.removed.reset();
        }
        return false;
    }
    if (event.kind == BookEvent::putBack) {
        BookState& state = book[event.id];
        if (!state.inBook) {
            state.inBook = true;
            state.removed.reset();
        }
        return false;
    }
    const auto found = book.find(event.id);
    if (found != book.end() && found->second.inBook) {
        found->second.inBook = false;
        found->second.removed = event.kind == BookEvent::removedByHand ? WrongBookRemoval::manual
                                                                       : WrongBookRemoval::answered;
        return true;
    }
    return false;
}

std::string describe(const BookState& state) {
    if (!state.inBook && !state.removed) {
        return "not listed";
    }
    return std::string(state.inBook                                ? "in the book"
                       : state.removed == WrongBookRemoval::manual ? "removed by hand"
                                                                   : "removed by a right answer") +
           ", " + std::to_string(state.wrongCount) + " wrong";
}

// A flag, note or wrong-book change the writer started and did not acknowledge.
struct ServiceChange {
    char tag = 0; // 'b' a flag, 'o' a note, 'm' a removal by hand, 'u' a put-back
    QString id;
    bool flagged = false;
    std::optional<QString> note; // nothing for a removal
};

// The flags after setting `id`'s flag to `flagged`: a new flag goes to the end.
QStringList withFlag(QStringList flags, const QString& id, bool flagged) {
    if (!flagged) {
        flags.removeOne(id);
    } else if (!flags.contains(id)) {
        flags.append(id);
    }
    return flags;
}

QHash<QString, QString> withNote(QHash<QString, QString> notes, const QString& id,
                                 const std::optional<QString>& text) {
    if (text) {
        notes.insert(id, *text);
    } else {
        notes.remove(id);
    }
    return notes;
}

// A timed exam change the writer started and did not acknowledge.
struct TimedChange {
    char tag = 0;                   // 'n' a start, 'e' a tap, 'g' a flag, 'h' a hand-in
    int index = -1;                 // the question tapped or flagged
    QStringList answer;             // its answer after the tap
    bool flagged = false;           // its flag after the flag
    QList<TimedQuestion> questions; // the paper started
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
    // 'c' inside a journal rewrite, 'f' inside a scope file save, 'x' inside a timed exam
    // file save
    char openStage = 0;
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
    int timedStarts = 0;
    int timedAnswers = 0;
    int timedFlags = 0;
    int handIns = 0;
    int killedInsideATimedExamChange = 0;
    int killedInsideAHandIn = 0;
    int handInsInFlightThatLanded = 0;
    int timedChangesInFlightThatLanded = 0;
    int killedInsideATimedExamFileSave = 0;
    int recordsRecheckedLater = 0;
    int flags = 0;
    int notesWritten = 0;
    int notesRemoved = 0;
    int removedByHand = 0;
    int removedByARightAnswer = 0;
    int putBack = 0;
    int bookEntriesChecked = 0;
    int killedInsideAFlagOrNote = 0;
    int killedInsideABookChange = 0;
    int serviceChangesInFlightThatLanded = 0;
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

// Whether `tag` is one of the letters of `tags`.
bool isTagOf(const QString& tag, std::string_view tags) {
    return tag.size() == 1 && tag[0].unicode() < 128 &&
           tags.find(tag[0].toLatin1()) != std::string_view::npos;
}

QStringList keysFrom(const QString& text) {
    return text == u"-" ? QStringList() : text.split(u',');
}

std::optional<QuestionType> questionTypeNamed(const QString& name) {
    for (const QuestionType type : {QuestionType::single, QuestionType::multiple,
                                    QuestionType::indefinite, QuestionType::judge}) {
        if (questionTypeName(type) == name) {
            return type;
        }
    }
    return std::nullopt;
}

// The answer after a tap on `key`: a single or judge question takes the key alone, the others
// toggle it, keeping the order the keys were chosen in.
QStringList answerAfterTap(QuestionType type, QStringList keys, const QString& key) {
    if (type == QuestionType::single || type == QuestionType::judge) {
        return {key};
    }
    if (!keys.removeOne(key)) {
        keys.append(key);
    }
    return keys;
}

// Right when the keys are exactly the correct ones, in any order.
bool isRight(const QStringList& keys, const TimedQuestion& question) {
    return sorted(keys) == sorted(question.correctKeys);
}

TimedAttemptState freshAttempt(QString id, QList<TimedQuestion> questions) {
    const auto count = questions.size();
    return {std::move(id), std::move(questions), QList<QStringList>(count), QList<bool>(count)};
}

// What the service holds of an attempt and its questions, in the writer's terms.
TimedAttemptState stateOf(const TimedExamAttempt& attempt, const QList<Question>& questions) {
    TimedAttemptState state{attempt.id(), {}, {}, {}};
    for (const Question& question : questions) {
        state.questions.append({question.id(), question.type(), question.correctOptions()});
    }
    for (int index = 0; index < attempt.questionCount(); ++index) {
        state.answers.append(attempt.answerAt(index));
        state.flags.append(attempt.isFlagged(index));
    }
    // A paper whose ids are not its questions' shows as a paper of other questions.
    if (attempt.paper().questionIds.size() != questions.size()) {
        state.questions.clear();
    }
    for (qsizetype index = 0; index < state.questions.size(); ++index) {
        if (attempt.paper().questionIds.at(index) != state.questions.at(index).id) {
            state.questions[index].id +=
                QStringLiteral(" (paper: ") + attempt.paper().questionIds.at(index) + u')';
        }
    }
    return state;
}

std::string describe(const std::optional<TimedAttemptState>& state) {
    if (!state) {
        return "none";
    }
    std::string text =
        state->id.toStdString() + " of " + std::to_string(state->questions.size()) + " questions:";
    for (qsizetype index = 0; index < state->answers.size(); ++index) {
        if (!state->answers.at(index).isEmpty() || state->flags.value(index)) {
            text += " " + std::to_string(index) + "=" +
                    state->answers.at(index).join(u',').toStdString() +
                    (state->flags.value(index) ? "!" : "");
        }
    }
    return text;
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
        // Two in five kills at any moment, mostly in the middle of the writes, sometimes during
        // start-up; the others soon after a journal rewrite, a scope file save or a timed exam
        // file save has started.
        QByteArray output;
        const auto readMore = [&] {
            writer.waitForReadyRead(5000);
            output += writer.readAllStandardOutput();
        };
        const unsigned aim = random() % 5;
        if (aim < 2) {
            const int linesBeforeKill = static_cast<int>(random() % 80);
            while (output.count('\n') < linesBeforeKill && writer.state() == QProcess::Running) {
                readMore();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
        } else {
            const QByteArray start = aim == 2 ? "c" : aim == 3 ? "f" : "x";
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
        _bookEvents.clear();
        _removedThisRound.clear();
        _serviceInFlight.reset();
        _timedInFlight.reset();
        _handedInThisRound.clear();
        for (const QString& line : lines) {
            const QString tag = line.left(1);
            const QString rest = line.mid(2);
            if (line == u"ready") {
                landing.ready = true;
            } else if (line == u"c" || line == u"f" || line == u"x") {
                landing.openStage = line[0].toLatin1();
            } else if (line == u"C" || line == u"F" || line == u"X") {
                landing.openStage = 0;
            } else if (isTagOf(tag, "nNeEgGhH")) {
                trackTimed(tag[0].toLatin1(), rest, line);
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
                    if (const auto event = bookEventOf(*answer)) {
                        _bookEvents.push_back(*event);
                        if (event->kind == BookEvent::rightInWrongBook) {
                            _removedThisRound.insert(event->id);
                        }
                    }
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
            } else if (isTagOf(tag, "bBoOmMuU")) {
                trackServiceChange(tag[0].toLatin1(), rest, line);
            } else {
                ADD_FAILURE() << "unknown line from the writer: " << line.toStdString();
            }
            if (isTagOf(tag, "astpneghbomu") && line != u"ready") {
                landing.openWrite = tag[0].toLatin1();
            } else if (isTagOf(tag, "ASTPNEGHBOMU")) {
                landing.openWrite = 0;
            }
        }
        return landing;
    }

    static std::optional<BookEvent> bookEventOf(const IntendedAnswer& answer) {
        if (!answer.record.isCorrect()) {
            return BookEvent{BookEvent::wrongAnswer, answer.id};
        }
        if (answer.session.first == PracticeMode::wrongBook) {
            return BookEvent{BookEvent::rightInWrongBook, answer.id};
        }
        return std::nullopt;
    }

    // Follows the flag, note and wrong-book lines: what the services hold once the writer
    // acknowledged, and the change in flight.
    void trackServiceChange(char tag, const QString& rest, const QString& line) {
        const std::string text = line.toStdString();
        const qsizetype space = rest.indexOf(u' ');
        const QString id = space < 0 ? rest : rest.left(space);
        const QString value = space < 0 ? QString() : rest.mid(space + 1);
        const char started = QChar::fromLatin1(tag).toLower().toLatin1();
        if (id.isEmpty() || ((started == 'b' || started == 'o') && space < 0)) {
            ADD_FAILURE() << "a change the test cannot read: " << text;
            return;
        }
        ServiceChange change{started, id, value == u"1",
                             value == u"-" ? std::nullopt : std::optional(value)};
        if (tag == started) {
            _serviceInFlight = change;
            return;
        }
        const bool matches =
            _serviceInFlight && _serviceInFlight->tag == started && _serviceInFlight->id == id;
        if (!matches) {
            ADD_FAILURE() << "a change acknowledged without its start: " << text;
        }
        if (started == 'b') {
            EXPECT_TRUE(!matches || _serviceInFlight->flagged == change.flagged) << text;
            _flags = withFlag(_flags, id, change.flagged);
            ++_tally.flags;
        } else if (started == 'o') {
            EXPECT_TRUE(!matches || _serviceInFlight->note == change.note) << text;
            _notes = withNote(_notes, id, change.note);
            ++(change.note ? _tally.notesWritten : _tally.notesRemoved);
        } else if (started == 'm') {
            _bookEvents.push_back({BookEvent::removedByHand, id});
            _removedThisRound.insert(id);
            ++_tally.removedByHand;
        } else {
            _bookEvents.push_back({BookEvent::putBack, id});
            _removedThisRound.remove(id);
            ++_tally.putBack;
        }
        _serviceInFlight.reset();
    }

    // Follows the timed exam lines: what the attempt in progress holds once the writer
    // acknowledged, and the change in flight.
    void trackTimed(char tag, const QString& rest, const QString& line) {
        const std::string text = line.toStdString();
        const QStringList f = rest.split(u' ');
        if (tag == 'n') {
            EXPECT_FALSE(_timedAttempt.has_value()) << "a paper started over another: " << text;
            TimedChange change{'n', -1, {}, false, {}};
            for (const QString& described : f) {
                const QStringList parts = described.split(u':');
                std::optional<QuestionType> type;
                if (parts.size() == 3) {
                    type = questionTypeNamed(parts[1]);
                }
                if (!type) {
                    ADD_FAILURE() << "a paper the test cannot read: " << text;
                    return;
                }
                change.questions.append({parts[0], *type, parts[2].split(u',')});
            }
            _timedInFlight = std::move(change);
            return;
        }
        if (tag == 'N') {
            if (!_timedInFlight || _timedInFlight->tag != 'n') {
                ADD_FAILURE() << "a paper started without its start: " << text;
                return;
            }
            _timedAttempt = freshAttempt(rest, _timedInFlight->questions);
            _timedInFlight.reset();
            ++_tally.timedStarts;
            return;
        }
        if (!_timedAttempt) {
            ADD_FAILURE() << "a timed exam change without an attempt: " << text;
            return;
        }
        TimedAttemptState& attempt = *_timedAttempt;
        if (tag == 'h' || tag == 'H') {
            EXPECT_EQ(rest, attempt.id) << "another attempt handed in: " << text;
            if (tag == 'h') {
                _timedInFlight = TimedChange{'h', -1, {}, false, {}};
            } else {
                _handedInThisRound.push_back(attempt);
                _timedAttempt.reset();
                _timedInFlight.reset();
                ++_tally.handIns;
            }
            return;
        }
        const int index = f.size() == 2 ? f[0].toInt() : -1;
        if (index < 0 || index >= attempt.questions.size()) {
            ADD_FAILURE() << "a timed exam change the test cannot read: " << text;
            return;
        }
        if (tag == 'e') {
            const TimedQuestion& question = attempt.questions.at(index);
            _timedInFlight =
                TimedChange{'e',
                            index,
                            answerAfterTap(question.type, attempt.answers.at(index), f[1]),
                            false,
                            {}};
        } else if (tag == 'E') {
            const QStringList keys = keysFrom(f[1]);
            // What the tap gave, against what a tap on that key must give.
            if (_timedInFlight && _timedInFlight->tag == 'e' && _timedInFlight->index == index) {
                EXPECT_EQ(keys, _timedInFlight->answer) << text;
            } else {
                ADD_FAILURE() << "a tap acknowledged without its start: " << text;
            }
            attempt.answers[index] = keys;
            _timedInFlight.reset();
            ++_tally.timedAnswers;
        } else if (tag == 'g') {
            _timedInFlight = TimedChange{'g', index, {}, f[1] == u"1", {}};
        } else {
            const bool flagged = f[1] == u"1";
            if (_timedInFlight && _timedInFlight->tag == 'g' && _timedInFlight->index == index) {
                EXPECT_EQ(flagged, _timedInFlight->flagged) << text;
            } else {
                ADD_FAILURE() << "a flag acknowledged without its start: " << text;
            }
            attempt.flags[index] = flagged;
            _timedInFlight.reset();
            ++_tally.timedFlags;
        }
    }

    void count(const Landing& landing) {
        if (!landing.ready) {
            ++_tally.killedBeforeReady;
        } else if (landing.openWrite == 0) {
            ++_tally.killedBetweenWrites;
        } else {
            ++_tally.killedInsideAWrite;
            _tally.killedInsideAnAnswer += landing.openWrite == 'a' ? 1 : 0;
            const bool timed =
                std::string_view("negh").find(landing.openWrite) != std::string_view::npos;
            _tally.killedInsideATimedExamChange += timed ? 1 : 0;
            _tally.killedInsideAHandIn += landing.openWrite == 'h' ? 1 : 0;
            _tally.killedInsideAFlagOrNote +=
                landing.openWrite == 'b' || landing.openWrite == 'o' ? 1 : 0;
            _tally.killedInsideABookChange +=
                landing.openWrite == 'm' || landing.openWrite == 'u' ? 1 : 0;
        }
        _tally.killedInsideACompaction += landing.openStage == 'c' ? 1 : 0;
        _tally.killedInsideAScopeFileSave += landing.openStage == 'f' ? 1 : 0;
        _tally.killedInsideATimedExamFileSave += landing.openStage == 'x' ? 1 : 0;
    }

    // Counts every write that the store does not hold as it must.
    void expectAll(bool condition, const std::string& what) {
        if (!condition) {
            ++_tally.lost;
            ADD_FAILURE() << what;
        }
    }

    QString timedFolder() const { return dataDir() + QStringLiteral("/timed_exams"); }

    void noteLeftover(const QString& path) {
        if (!_leftovers.contains(path)) {
            _leftovers.insert(path);
            ++_tally.leftoverFiles;
            std::printf("crash durability: left behind %s\n", qPrintable(path));
        }
    }

    // Files the store, the scope file and the timed exams leave where they live: anything else
    // was left by the kill (a temporary file of an interrupted replacement).
    void noteLeftovers() {
        static const QRegularExpression known(
            QStringLiteral("^(preferences\\.(journal|key)|veyra\\.lock|crash-user\\.ini|"
                           "[A-Za-z0-9_-]+\\.(paper|summary|review)\\.json)$"));
        QDirIterator files(_folder.path(), QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (!known.match(QFileInfo(path).fileName()).hasMatch()) {
                noteLeftover(path);
            }
        }
    }

    // Whether the answer in flight landed.
    bool checkAnswers(const PreferencesStore& prefs, const std::string& where) {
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
        expectAll(QSet<QString>(wrongList.cbegin(), wrongList.cend()).size() == wrongList.size(),
                  where + "the wrong set repeats an id");
        return inFlightLanded.value_or(false);
    }

    // Where `found` lists a question otherwise than `model`; removed questions may be missing when
    // the removed list is full, unless they left in the last round.
    std::vector<std::string> differences(const Book& model, const Book& found, bool full) const {
        std::vector<std::string> result;
        for (const auto& [id, state] : model) {
            const auto at = found.find(id);
            const BookState shown = at == found.end() ? BookState() : at->second;
            const bool mayBeDropped = !state.inBook && full && !_removedThisRound.contains(id);
            if (shown != state && !(at == found.end() && mayBeDropped)) {
                result.push_back(id.toStdString() + " is " + describe(shown) + ", expected " +
                                 describe(state));
            }
        }
        for (const auto& [id, state] : found) {
            if (!model.contains(id)) {
                result.push_back("a stray " + id.toStdString() + " is " + describe(state));
            }
        }
        return result;
    }

    // The wrong-question book of the restarted practice progress (after the hand-ins filed at
    // start): every question in it or out of it as the acknowledged answers, hand-ins, removals
    // and put-backs leave it, with its count and how it left.
    void checkBook(AppContext& context, bool answerInFlightLanded, const std::string& where) {
        const PracticeProgressService& progress = context.service<PracticeProgressService>();
        Book expected = _book;
        for (const QString& id : _timedWrongThisRound) {
            apply(expected, {BookEvent::wrongAnswer, id});
        }
        for (const BookEvent& event : _bookEvents) {
            if (apply(expected, event) && event.kind == BookEvent::rightInWrongBook) {
                ++_tally.removedByARightAnswer;
            }
        }
        if (answerInFlightLanded) {
            if (const auto event = bookEventOf(*_inFlight)) {
                apply(expected, *event);
            }
        }
        std::vector<Book> allowed{expected};
        if (_serviceInFlight && (_serviceInFlight->tag == 'm' || _serviceInFlight->tag == 'u')) {
            Book changed = expected;
            apply(changed,
                  {_serviceInFlight->tag == 'm' ? BookEvent::removedByHand : BookEvent::putBack,
                   _serviceInFlight->id});
            allowed.push_back(std::move(changed));
        }

        Book found;
        for (const WrongBookEntry& entry : progress.wrongBookEntries()) {
            if (!entry.addedAt) {
                expectAll(false,
                          where + entry.questionId.toStdString() + " is in the book undated");
            }
            found[entry.questionId] = {true, entry.wrongCount, std::nullopt};
        }
        const QList<WrongBookRemovedEntry> removed = progress.removedFromWrongBook();
        for (const WrongBookRemovedEntry& entry : removed) {
            found[entry.questionId] = {false, entry.wrongCount, entry.how};
        }
        const bool full = removed.size() >= PracticeProgressService::removedRecordLimit;
        expectAll(removed.size() <= PracticeProgressService::removedRecordLimit,
                  where + "more removed questions are kept than their limit");
        std::size_t agreeing = 0;
        while (agreeing < allowed.size() && !differences(allowed[agreeing], found, full).empty()) {
            ++agreeing;
        }
        if (agreeing == allowed.size()) {
            for (const std::string& difference : differences(expected, found, full)) {
                expectAll(false, where + "the wrong-question book: " + difference +
                                     (allowed.size() > 1 ? " (or the change in flight)" : ""));
            }
        } else if (agreeing > 0) {
            ++_tally.serviceChangesInFlightThatLanded;
        }

        const PreferencesStore& prefs = context.preferences();
        const QString prefix = PracticeProgressService::wrongBookRecordKeyPrefix();
        for (const QString& key : prefs.keysWithPrefix(prefix)) {
            const std::optional<QString> text = prefs.getString(key);
            if (!text || !WrongBookRecord::fromJsonText(*text)) {
                expectAll(false, where + "the stored record " + key.toStdString() +
                                     " does not read: " + text.value_or(QString()).toStdString());
            }
        }
        _tally.bookEntriesChecked += static_cast<int>(found.size());
        _book = std::move(found);
    }

    // The flags and notes of restarted flag and note services: the acknowledged ones, or those
    // the change in flight makes of them, each stored whole.
    void checkFlagsAndNotes(AppContext& context, const std::string& where) {
        const PreferencesStore& prefs = context.preferences();
        QuestionFlagService& flags = context.service<QuestionFlagService>();
        flags.init();
        const QStringList foundFlags = flags.flaggedIds();
        std::vector<QStringList> allowedFlags{_flags};
        if (_serviceInFlight && _serviceInFlight->tag == 'b') {
            allowedFlags.push_back(
                withFlag(_flags, _serviceInFlight->id, _serviceInFlight->flagged));
        }
        expectAll(std::find(allowedFlags.begin(), allowedFlags.end(), foundFlags) !=
                      allowedFlags.end(),
                  where + "the flags are " + foundFlags.join(u',').toStdString() + ", expected " +
                      _flags.join(u',').toStdString() +
                      (allowedFlags.size() > 1 ? " or the change in flight" : ""));
        expectAll(prefs.getStringList(QuestionFlagService::storageKey()).value_or(QStringList()) ==
                      foundFlags,
                  where + "the stored flags hold an entry that does not read");

        QuestionNoteService& notes = context.service<QuestionNoteService>();
        notes.init();
        const QHash<QString, QString> foundNotes = notes.notes();
        std::vector<QHash<QString, QString>> allowedNotes{_notes};
        if (_serviceInFlight && _serviceInFlight->tag == 'o') {
            allowedNotes.push_back(withNote(_notes, _serviceInFlight->id, _serviceInFlight->note));
        }
        if (std::find(allowedNotes.begin(), allowedNotes.end(), foundNotes) == allowedNotes.end()) {
            QSet<QString> ids(_notes.keyBegin(), _notes.keyEnd());
            ids.unite(QSet<QString>(foundNotes.keyBegin(), foundNotes.keyEnd()));
            const auto noteText = [](const QHash<QString, QString>& held, const QString& id) {
                return held.contains(id) ? "\"" + held.value(id).left(40).toStdString() + "\""
                                         : std::string("none");
            };
            for (const QString& id : ids) {
                if (noteText(foundNotes, id) != noteText(_notes, id)) {
                    expectAll(false,
                              where + "the note of " + id.toStdString() + " is " +
                                  noteText(foundNotes, id) + ", expected " + noteText(_notes, id) +
                                  (allowedNotes.size() > 1 ? " or the change in flight" : ""));
                }
            }
        }
        expectAll(prefs.keysWithPrefix(QuestionNoteService::keyPrefix()).size() ==
                      foundNotes.size(),
                  where + "a stored note does not read");
        if (foundFlags != _flags || foundNotes != _notes) {
            ++_tally.serviceChangesInFlightThatLanded;
        }
        _flags = foundFlags;
        _notes = foundNotes;
    }

    // Every timed exam file reads as the form its name says: a kill leaves the old file or the
    // new one, never a damaged one.
    void checkTimedExamFiles(const std::string& where) {
        static const QRegularExpression named(
            QStringLiteral("^([A-Za-z0-9_-]+)\\.(paper|summary|review)\\.json$"));
        const QStringList names = QDir(timedFolder()).entryList(QDir::Files);
        for (const QString& name : names) {
            const QRegularExpressionMatch match = named.match(name);
            if (!match.hasMatch()) {
                continue; // a temporary file, noted as left behind
            }
            const QString id = match.captured(1);
            const QString kind = match.captured(2);
            const QByteArray bytes = fileBytes(timedFolder() + u'/' + name);
            const Json json = parseJson(
                std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), false);
            bool whole = !json.is_discarded();
            if (whole && kind == u"paper") {
                const std::optional<TimedExamPaperContent> paper = timedExamPaperFromJson(json);
                whole = paper && paper->attemptId == id;
            } else if (whole && kind == u"summary") {
                const std::optional<TimedExamSummary> summary = timedExamSummaryFromJson(json);
                whole = summary && summary->id == id;
            } else if (whole) {
                whole = timedExamReviewFromJson(json, id).has_value();
            }
            expectAll(whole, where + "the timed exam file " + name.toStdString() +
                                 " does not read: " + bytes.left(200).toStdString());
        }
    }

    // Whether `id` is filed with a review of exactly the answers and flags of `expected`, and a
    // summary that counts its right answers; lists the questions it answered wrongly into the
    // wrong set expected this round.
    bool checkFiled(const TimedExamService& timed, const TimedAttemptState& expected,
                    const std::string& where) {
        const std::string name = where + "the hand-in of " + expected.id.toStdString();
        const std::optional<TimedExamRecord> record = timed.record(expected.id);
        if (!record) {
            return false;
        }
        int right = 0;
        for (qsizetype index = 0; index < expected.questions.size(); ++index) {
            const bool answered = !expected.answers.at(index).isEmpty();
            const bool isCorrect =
                answered && isRight(expected.answers.at(index), expected.questions.at(index));
            right += isCorrect ? 1 : 0;
            if (answered && !isCorrect) {
                _timedWrongThisRound.insert(expected.questions.at(index).id);
            }
        }
        const auto total = static_cast<int>(expected.questions.size());
        expectAll(record->summary.overall == (TimedExamTally{right, total}),
                  name + ": the summary counts " + std::to_string(record->summary.overall.correct) +
                      " of " + std::to_string(record->summary.overall.total) + " right, expected " +
                      std::to_string(right) + " of " + std::to_string(total));
        expectAll(record->review.has_value(), name + ": its review does not read");
        if (record->review) {
            const TimedAttemptState filed =
                stateOf(record->review->attempt, record->review->questions);
            expectAll(record->review->attempt.state() == TimedExamState::handedIn,
                      name + ": the reviewed attempt is not handed in");
            expectAll(filed == expected, name + ": the review holds " + describe(filed) +
                                             "\n  expected: " + describe(expected));
        }
        return true;
    }

    // After the kill, a fresh timed exam service (as at the next start, which files a hand-in
    // that was cut off) holds the acknowledged attempt, answers, flags and hand-ins.
    void checkTimedExams(AppContext& context, const std::string& where) {
        _timedWrongThisRound.clear();
        const std::optional<QString> text =
            context.preferences().getString(TimedExamStore::currentAttemptKey);
        expectAll(!text || TimedExamStore::readAttemptText(*text).has_value(),
                  where + "the stored timed exam attempt does not read: " +
                      text.value_or(QString()).left(200).toStdString());
        checkTimedExamFiles(where);

        // The practice progress first, as at start-up: filing a hand-in adds to its wrong set.
        context.service<PracticeProgressService>().init();
        TimedExamService& timed = context.service<TimedExamService>();
        timed.init();
        std::optional<TimedAttemptState> found;
        if (timed.hasAttempt()) {
            found = stateOf(timed.attempt(), timed.attemptQuestions());
            expectAll(timed.attempt().isInProgress(),
                      where + "the timed exam found at start is not in progress");
        }

        // What the attempt in progress may be: the acknowledged one, or the one the change in
        // flight makes of it.
        std::vector<std::optional<TimedAttemptState>> allowed{_timedAttempt};
        const char inFlight = _timedInFlight ? _timedInFlight->tag : 0;
        if (inFlight == 'n') {
            allowed.push_back(
                freshAttempt(found ? found->id : QString(), _timedInFlight->questions));
        } else if (inFlight == 'e' && _timedAttempt) {
            TimedAttemptState changed = *_timedAttempt;
            changed.answers[_timedInFlight->index] = _timedInFlight->answer;
            allowed.push_back(changed);
        } else if (inFlight == 'g' && _timedAttempt) {
            TimedAttemptState changed = *_timedAttempt;
            changed.flags[_timedInFlight->index] = _timedInFlight->flagged;
            allowed.push_back(changed);
        } else if (inFlight == 'h') {
            allowed.emplace_back(std::nullopt);
        }
        const bool asAllowed = std::find(allowed.begin(), allowed.end(), found) != allowed.end();
        std::string expected;
        for (const auto& each : allowed) {
            expected += "\n  or: " + describe(each);
        }
        expectAll(asAllowed, where + "the timed exam in progress is " + describe(found) +
                                 ", expected" + expected);
        if (asAllowed && found != _timedAttempt) {
            ++_tally.timedChangesInFlightThatLanded;
        }

        std::vector<TimedAttemptState> filed = _handedInThisRound;
        for (const TimedAttemptState& handedIn : _handedInThisRound) {
            expectAll(checkFiled(timed, handedIn, where), where + "the acknowledged hand-in of " +
                                                              handedIn.id.toStdString() +
                                                              " is not in the history");
        }
        if (inFlight == 'h' && _timedAttempt) {
            // Cut off: still in progress with its answers, or filed with them, never neither.
            const bool isFiled = checkFiled(timed, *_timedAttempt, where);
            const bool inProgress = found == _timedAttempt;
            expectAll(isFiled != inProgress,
                      where + "the hand-in in flight of " + _timedAttempt->id.toStdString() +
                          (isFiled ? " is both filed and in progress" : " is lost"));
            if (isFiled) {
                filed.push_back(*_timedAttempt);
                ++_tally.handInsInFlightThatLanded;
            }
        }

        // Earlier hand-ins stay filed, with their reviews while among the latest ones kept.
        const QList<TimedExamSummary>& history = timed.history();
        // All of them while the history keeps every summary; the test never files that many.
        const bool allKept =
            _filed.size() + filed.size() <= static_cast<std::size_t>(TimedExamFiles::keptSummaries);
        for (const TimedAttemptState& earlier : _filed) {
            if (!allKept) {
                break;
            }
            const auto at = std::find_if(
                history.begin(), history.end(),
                [&earlier](const TimedExamSummary& summary) { return summary.id == earlier.id; });
            expectAll(at != history.end(), where + "the earlier hand-in of " +
                                               earlier.id.toStdString() + " left the history");
            if (at != history.end() && at - history.begin() < TimedExamFiles::keptReviews) {
                const std::optional<TimedExamRecord> record = timed.record(earlier.id);
                std::optional<TimedAttemptState> reviewed;
                if (record && record->review) {
                    reviewed = stateOf(record->review->attempt, record->review->questions);
                }
                expectAll(reviewed == earlier, where + "the review of the earlier hand-in of " +
                                                   earlier.id.toStdString() + " changed");
                ++_tally.recordsRecheckedLater;
            }
        }
        _filed.insert(_filed.end(), filed.begin(), filed.end());

        // Papers belong to the attempt in progress; another was left by a kill between its file
        // and its attempt (a start) or between the attempt's end and the file's removal.
        const QStringList papers =
            QDir(timedFolder()).entryList({QStringLiteral("*.paper.json")}, QDir::Files);
        for (const QString& paper : papers) {
            if (!found || paper != found->id + QStringLiteral(".paper.json")) {
                noteLeftover(timedFolder() + u'/' + paper);
            }
        }
        _timedAttempt = found;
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

        // Before the answers: filing a hand-in that was cut off adds to the wrong set.
        checkTimedExams(*context, where);
        const PreferencesStore& prefs = context->preferences();
        const bool answerInFlightLanded = checkAnswers(prefs, where);
        checkBook(*context, answerInFlightLanded, where);
        checkFlagsAndNotes(*context, where);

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
    Book _book;                                        // as checked after the last kill
    std::vector<BookEvent> _bookEvents;                // acknowledged in this round, in order
    QSet<QString> _removedThisRound;                   // in this round, and not put back
    QStringList _flags;                                // acknowledged, or as checked
    QHash<QString, QString> _notes;                    // acknowledged, or as checked
    std::optional<ServiceChange> _serviceInFlight;     // started and not acknowledged
    std::vector<IntendedAnswer> _acked;                // in this round
    std::optional<IntendedAnswer> _inFlight;           // started and not acknowledged
    Possible<QStringList> _selection;
    Possible<QString> _subject;
    Possible<QString> _password;
    QStringList _everyPassword;
    QSet<QString> _leftovers;
    bool _selectionAckedThisRound = false;
    std::optional<TimedAttemptState> _timedAttempt; // acknowledged, or as checked after the kill
    std::optional<TimedChange> _timedInFlight;
    std::vector<TimedAttemptState> _handedInThisRound; // acknowledged in this round
    std::vector<TimedAttemptState> _filed;             // every hand-in found filed, in order
    QSet<QString> _timedWrongThisRound; // wrongly answered in the hand-ins filed this round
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
    std::printf("crash durability: timed exams: %d papers started, %d answer changes, %d flags "
                "and %d hand-ins acknowledged, %d earlier records checked again; kills inside a "
                "timed exam change %d (%d of them hand-ins, %d of which were filed; %d changes "
                "in flight landed), inside a timed exam file save %d\n",
                _tally.timedStarts, _tally.timedAnswers, _tally.timedFlags, _tally.handIns,
                _tally.recordsRecheckedLater, _tally.killedInsideATimedExamChange,
                _tally.killedInsideAHandIn, _tally.handInsInFlightThatLanded,
                _tally.timedChangesInFlightThatLanded, _tally.killedInsideATimedExamFileSave);
    std::printf("crash durability: flags and notes: %d flag changes, %d notes written and %d "
                "removed acknowledged; wrong-question book: %d removals by hand, %d by a right "
                "answer and %d put-backs acknowledged, %d entries checked; kills inside a flag or "
                "note change %d, inside a removal or put-back %d (%d of these changes in flight "
                "landed)\n",
                _tally.flags, _tally.notesWritten, _tally.notesRemoved, _tally.removedByHand,
                _tally.removedByARightAnswer, _tally.putBack, _tally.bookEntriesChecked,
                _tally.killedInsideAFlagOrNote, _tally.killedInsideABookChange,
                _tally.serviceChangesInFlightThatLanded);
    EXPECT_EQ(_tally.lost, 0);
    EXPECT_EQ(_tally.rounds, rounds);
    EXPECT_GT(_tally.answers, rounds) << "the writer did too little between kills";
    // A run of the default length or longer must have hit the moments that matter.
    if (rounds >= 100) {
        EXPECT_GT(_tally.killedInsideAWrite, 0);
        EXPECT_GT(_tally.killedInsideAnAnswer, 0);
        EXPECT_GT(_tally.killedInsideACompaction, 0);
        EXPECT_GT(_tally.killedInsideAScopeFileSave, 0);
        EXPECT_GT(_tally.timedAnswers, rounds) << "too few timed exam answers between kills";
        EXPECT_GT(_tally.handIns, 0);
        EXPECT_GT(_tally.killedInsideATimedExamChange, 0);
        EXPECT_GT(_tally.killedInsideATimedExamFileSave, 0);
        EXPECT_GT(_tally.flags, 0);
        EXPECT_GT(_tally.notesWritten, 0);
        EXPECT_GT(_tally.notesRemoved, 0);
        EXPECT_GT(_tally.removedByHand, 0);
        EXPECT_GT(_tally.removedByARightAnswer, 0);
        EXPECT_GT(_tally.putBack, 0);
    }
}

} // namespace
} // namespace veyra
