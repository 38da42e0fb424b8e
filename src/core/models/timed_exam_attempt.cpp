/*
 * Keeps the state of one timed sitting and turns it into JSON and back. While the attempt is in
 * progress, a changed answer or flag ends in checkpoint, which moves the time used so far into
 * _elapsedAtCheckpoint and takes the passed clock reading as the new anchor; elapsed and remaining
 * measure from that anchor. Ending goes through _end, after which the setters and checkpoint do
 * nothing and the time stands still. fromJson checks the paper first, because its question count
 * decides which answer lists and flags are acceptable.
 */
#include "models/timed_exam_attempt.h"

#include "models/stored_json.h"

#include <QSet>
#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

namespace veyra {

using Json = nlohmann::ordered_json;
using std::chrono::milliseconds;
using WallTime = std::chrono::system_clock::time_point;
using namespace stored_json;

namespace {

// Longest paper the setup offers is three hours; a stored duration beyond a day is damage.
constexpr int longestDurationMinutes = 24 * 60;

// Reads the members that make up the paper and judges them together at the end. An empty subfield
// id is valid and means the whole subject, but the member itself must be there.
std::optional<TimedExamPaper> paperFromJson(const Json& json) {
    const std::optional<QString> subjectName = textMember(json, "subject");
    const std::optional<TrainingSubject> subject =
        subjectName ? trainingSubjectFromName(*subjectName) : std::nullopt;
    const Json* ids = presentMember(json, "question_ids");
    std::optional<QStringList> questionIds = ids ? distinctTexts(*ids) : std::nullopt;
    const std::optional<QString> subfieldId = textMember(json, "subfield_id");
    const std::optional<QString> subfieldTitle = textMember(json, "subfield_title");
    const std::optional<int> duration =
        integerMemberIn(json, "duration_minutes", 1, longestDurationMinutes);
    const std::optional<int> passPercent = integerMemberIn(json, "pass_percent", 0, 100);
    if (!subject || !questionIds || !subfieldId || !subfieldTitle || !duration || !passPercent) {
        return std::nullopt;
    }
    return TimedExamPaper{.questionIds = std::move(*questionIds),
                          .subject = *subject,
                          .subfieldId = *subfieldId,
                          .subfieldTitle = *subfieldTitle,
                          .durationMinutes = *duration,
                          .passPercent = *passPercent};
}

// The position in the outer array is the question's index, so the length has to match exactly. An
// empty inner list passes and stands for an unanswered question.
std::optional<QList<QStringList>> answersFromJson(const Json* json, int questionCount) {
    if (json == nullptr || !json->is_array() || json->size() != std::size_t(questionCount)) {
        return std::nullopt;
    }
    QList<QStringList> answers;
    answers.reserve(questionCount);
    for (const Json& element : *json) {
        std::optional<QStringList> keys = distinctTexts(element);
        if (!keys) {
            return std::nullopt;
        }
        answers.append(std::move(*keys));
    }
    return answers;
}

// Turns the stored positions into one flag per question: [0,3] with five questions becomes true,
// false, false, true, false. A position listed twice just sets the same flag again.
std::optional<QList<bool>> flagsFromJson(const Json* json, int questionCount) {
    if (json == nullptr || !json->is_array()) {
        return std::nullopt;
    }
    QList<bool> flagged(questionCount, false);
    for (const Json& element : *json) {
        // An unsigned value beyond the signed range comes out of get as a negative number, so the
        // test against 0 rejects it as well.
        if (!element.is_number_integer() || element.get<qint64>() < 0 ||
            element.get<qint64>() >= questionCount) {
            return std::nullopt;
        }
        flagged[static_cast<qsizetype>(element.get<qint64>())] = true;
    }
    return flagged;
}

} // namespace

QString timedExamStateName(TimedExamState state) {
    switch (state) {
    case TimedExamState::inProgress:
        return QStringLiteral("in_progress");
    case TimedExamState::handedIn:
        return QStringLiteral("handed_in");
    case TimedExamState::abandoned:
        return QStringLiteral("abandoned");
    }
    Q_UNREACHABLE();
    return {};
}

// Compares against timedExamStateName, so both directions share one set of names. A new state must
// also join this list, or its stored name will not be recognised.
std::optional<TimedExamState> timedExamStateFromName(const QString& name) {
    for (const TimedExamState state :
         {TimedExamState::inProgress, TimedExamState::handedIn, TimedExamState::abandoned}) {
        if (timedExamStateName(state) == name) {
            return state;
        }
    }
    return std::nullopt;
}

// _paper is declared before _answers and _flagged and so is initialised first; questionCount()
// reads it to size both lists. Moving those declarations would break this.
TimedExamAttempt::TimedExamAttempt(QString id, TimedExamPaper paper, ExamClockReading now)
    : _id(std::move(id)), _paper(std::move(paper)), _startedAt(now.wall), _checkpointWall(now.wall),
      _checkpointMonotonic(now.monotonic), _answers(questionCount()),
      _flagged(questionCount(), false) {}

QStringList TimedExamAttempt::answerAt(int index) const {
    return _isInPaper(index) ? _answers.at(index) : QStringList();
}

int TimedExamAttempt::answeredCount() const {
    return static_cast<int>(std::count_if(_answers.cbegin(), _answers.cend(),
                                          [](const QStringList& keys) { return !keys.isEmpty(); }));
}

int TimedExamAttempt::flaggedCount() const {
    return static_cast<int>(_flagged.count(true));
}

// With multiple, tapping A on [A, C] leaves [C], and tapping B on [A, C] gives [A, C, B]: a new
// key goes to the end, which keeps the order of choosing.
QStringList TimedExamAttempt::keysAfterTap(QuestionType type, const QStringList& keys,
                                           const QString& key) {
    if (type == QuestionType::single || type == QuestionType::judge) {
        return {key};
    }
    QStringList toggled = keys;
    if (!toggled.removeOne(key)) {
        toggled.append(key);
    }
    return toggled;
}

bool TimedExamAttempt::setAnswer(int index, const QStringList& keys, ExamClockReading now) {
    if (!isInProgress() || !_isInPaper(index)) {
        return false;
    }
    QStringList distinct = keys;
    distinct.removeDuplicates();
    // The comparison is made after the repeats are gone, so [A, A] over a stored [A] is no change
    // and sets no checkpoint. Order counts: [B, A] over [A, B] is a change.
    if (_answers.at(index) == distinct) {
        return false;
    }
    _answers[index] = std::move(distinct);
    checkpoint(now);
    return true;
}

bool TimedExamAttempt::setFlagged(int index, bool flagged, ExamClockReading now) {
    if (!isInProgress() || !_isInPaper(index) || _flagged.at(index) == flagged) {
        return false;
    }
    _flagged[index] = flagged;
    checkpoint(now);
    return true;
}

milliseconds TimedExamAttempt::duration() const {
    return std::chrono::minutes(_paper.durationMinutes);
}

// Monotonic readings compare only within one run, which is why the wall clock is used when there
// is no anchor. If the wall clock went from 10:00 back to 9:50, the difference of minus ten
// minutes becomes 0.
milliseconds TimedExamAttempt::_sinceCheckpoint(ExamClockReading now) const {
    const milliseconds since =
        _checkpointMonotonic ? now.monotonic - *_checkpointMonotonic
                             : std::chrono::duration_cast<milliseconds>(now.wall - _checkpointWall);
    return std::max(since, milliseconds(0));
}

milliseconds TimedExamAttempt::elapsed(ExamClockReading now) const {
    if (!isInProgress()) {
        return _elapsedAtCheckpoint;
    }
    // With 60000 ms at the checkpoint, an anchor of 5000 and a reading of 8000, the result is
    // 63000 ms. While in progress this may exceed the duration; remaining then stays at 0.
    return _elapsedAtCheckpoint + _sinceCheckpoint(now);
}

milliseconds TimedExamAttempt::remaining(ExamClockReading now) const {
    return std::max(duration() - elapsed(now), milliseconds(0));
}

void TimedExamAttempt::checkpoint(ExamClockReading now) {
    if (!isInProgress()) {
        return;
    }
    // The elapsed time must be taken before the anchors move, because elapsed measures from them;
    // the other way round, the time since the last checkpoint would be lost.
    _elapsedAtCheckpoint = elapsed(now);
    _checkpointWall = now.wall;
    _checkpointMonotonic = now.monotonic;
}

void TimedExamAttempt::_end(TimedExamState state, ExamClockReading now) {
    // This has to come before _state changes, since checkpoint does nothing once the attempt is no
    // longer in progress.
    checkpoint(now);
    // A paper handed in late (the application was closed when time ran out) used the whole
    // time, no more.
    _elapsedAtCheckpoint = std::min(_elapsedAtCheckpoint, duration());
    _state = state;
    // The end time is the actual reading and is not capped, so it can lie later than the start
    // plus the duration.
    _endedAt = now.wall;
}

// Only the call that ends the attempt returns true. A later handIn or abandon returns false and
// leaves the first outcome and its times alone.
bool TimedExamAttempt::handIn(ExamClockReading now) {
    if (!isInProgress()) {
        return false;
    }
    _end(TimedExamState::handedIn, now);
    return true;
}

bool TimedExamAttempt::abandon(ExamClockReading now) {
    if (!isInProgress()) {
        return false;
    }
    _end(TimedExamState::abandoned, now);
    return true;
}

Json TimedExamAttempt::toJson() const {
    Json json = Json::object();
    json.emplace("id", utf8(_id));
    json.emplace("subject", utf8(trainingSubjectName(_paper.subject)));
    json.emplace("subfield_id", utf8(_paper.subfieldId));
    json.emplace("subfield_title", utf8(_paper.subfieldTitle));
    json.emplace("duration_minutes", _paper.durationMinutes);
    json.emplace("pass_percent", _paper.passPercent);
    json.emplace("question_ids", stringArray(_paper.questionIds));
    json.emplace("state", utf8(timedExamStateName(_state)));
    json.emplace("started_at", epochMilliseconds(_startedAt));
    if (_endedAt) {
        json.emplace("ended_at", epochMilliseconds(*_endedAt));
    }
    // This is the time as of the last checkpoint. Time that passed since then is missing from the
    // stored form unless checkpoint is called first.
    json.emplace("elapsed_ms", static_cast<qint64>(_elapsedAtCheckpoint.count()));
    json.emplace("checkpoint_at", epochMilliseconds(_checkpointWall));
    Json answers = Json::array();
    for (const QStringList& keys : _answers) {
        answers.push_back(stringArray(keys));
    }
    json.emplace("answers", std::move(answers));
    Json flagged = Json::array();
    for (qsizetype index = 0; index < _flagged.size(); ++index) {
        if (_flagged.at(index)) {
            flagged.push_back(index);
        }
    }
    json.emplace("flagged", std::move(flagged));
    return json;
}

QString TimedExamAttempt::toJsonText() const {
    // An indent of -1 gives a single line and false leaves non-ASCII text unescaped. The replace
    // handler substitutes invalid UTF-8 where the default would throw.
    return QString::fromStdString(toJson().dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::optional<TimedExamAttempt> TimedExamAttempt::fromJson(const Json& json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    std::optional<TimedExamPaper> paper = paperFromJson(json);
    std::optional<QString> id = textMember(json, "id");
    const std::optional<QString> stateName = textMember(json, "state");
    std::optional<TimedExamState> state;
    if (stateName) {
        state = timedExamStateFromName(*stateName);
    }
    const std::optional<qint64> startedAt = storedTimeMember(json, "started_at");
    const std::optional<qint64> elapsedMs = storedTimeMember(json, "elapsed_ms");
    const std::optional<qint64> checkpointAt = storedTimeMember(json, "checkpoint_at");
    const std::optional<qint64> endedAt = storedTimeMember(json, "ended_at");
    // An end time is demanded only of an attempt that has ended; for one in progress the member
    // has no effect on the result.
    if (!paper || !id || !state || !startedAt || !elapsedMs || !checkpointAt ||
        (*state != TimedExamState::inProgress && !endedAt)) {
        return std::nullopt;
    }
    const int count = static_cast<int>(paper->questionIds.size());
    std::optional<QList<QStringList>> answers =
        answersFromJson(presentMember(json, "answers"), count);
    std::optional<QList<bool>> flagged = flagsFromJson(presentMember(json, "flagged"), count);
    if (!answers || !flagged) {
        return std::nullopt;
    }
    // The private default constructor leaves _checkpointMonotonic empty, so the first measurement
    // after loading falls back to the wall clock until a checkpoint sets an anchor.
    TimedExamAttempt attempt;
    attempt._id = std::move(*id);
    attempt._paper = std::move(*paper);
    attempt._state = *state;
    attempt._startedAt = wallTimeAt(*startedAt);
    if (*state != TimedExamState::inProgress) {
        attempt._endedAt = wallTimeAt(*endedAt);
    }
    attempt._elapsedAtCheckpoint = milliseconds(*elapsedMs);
    attempt._checkpointWall = wallTimeAt(*checkpointAt);
    attempt._answers = std::move(*answers);
    attempt._flagged = std::move(*flagged);
    return attempt;
}

bool TimedExamAttempt::operator==(const TimedExamAttempt& other) const {
    // The monotonic anchor belongs to the run, not to the attempt.
    return _id == other._id && _paper == other._paper && _state == other._state &&
           _startedAt == other._startedAt && _endedAt == other._endedAt &&
           _elapsedAtCheckpoint == other._elapsedAtCheckpoint &&
           _checkpointWall == other._checkpointWall && _answers == other._answers &&
           _flagged == other._flagged;
}

} // namespace veyra
