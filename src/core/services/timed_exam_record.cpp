/*
 * Converts timed exam summaries, reviews and papers to JSON and back, and derives a summary from
 * an attempt and its score. Each reader is all or nothing: it gathers the members as optionals and
 * returns nothing if one cannot be used, so callers never get a half-filled object. Reviews and
 * papers share the question helpers and so store questions in the same form. Member names appear
 * once in a writer and once in its reader and must be changed together; files already on disk keep
 * the old names.
 */
#include "services/timed_exam_record.h"

#include "models/stored_json.h"

namespace veyra {

using namespace stored_json;
using std::chrono::milliseconds;

namespace {

// Longer than any paper, so that damage is told from a long stem.
constexpr int largestQuestionNumber = 1000000;

// Compares with the names questionTypeName gives, so writing and reading share one set of names. A
// new type must be added to this list, or its stored questions cannot be read back.
std::optional<QuestionType> questionTypeFromName(const QString& name) {
    for (const QuestionType type : {QuestionType::single, QuestionType::multiple,
                                    QuestionType::indefinite, QuestionType::judge}) {
        if (questionTypeName(type) == name) {
            return type;
        }
    }
    return std::nullopt;
}

// A missing member and an unrecognized subject name give the same result, nothing.
std::optional<TrainingSubject> subjectMember(const Json& json, const char* name) {
    const std::optional<QString> text = textMember(json, name);
    return text ? trainingSubjectFromName(*text) : std::nullopt;
}

std::optional<QStringList> textsMember(const Json& json, const char* name) {
    const Json* value = presentMember(json, name);
    return value ? texts(*value) : std::nullopt;
}

// The title sits beside the counts in one object, so tallyFromJson can read the counts of a
// subfield row and of a whole summary alike.
Json tallyToJson(const QString& title, const TimedExamTally& tally) {
    Json json = Json::object();
    json["title"] = utf8(title);
    json["correct"] = tally.correct;
    json["total"] = tally.total;
    return json;
}

// A tally whose counts are possible: none negative, no more correct than asked.
std::optional<TimedExamTally> tallyFromJson(const Json& json) {
    // Read first because it is the upper bound for the correct answers: with a total of 20, a
    // stored 21 is refused, and with a total of 0 only 0 passes.
    const std::optional<int> total = integerMemberIn(json, "total", 0, largestQuestionNumber);
    if (!total) {
        return std::nullopt;
    }
    const std::optional<int> correct = integerMemberIn(json, "correct", 0, *total);
    if (!correct) {
        return std::nullopt;
    }
    return TimedExamTally{*correct, *total};
}

Json questionsToJson(const QList<Question>& questions) {
    Json array = Json::array();
    for (const Question& question : questions) {
        array.push_back(timedExamQuestionToJson(question));
    }
    return array;
}

// Takes a pointer so that a missing member, given as null, is handled here for both callers. One
// bad question rejects the whole list, since leaving it out would shift the others against the
// paper's ids. An empty array is valid and gives an empty list.
std::optional<QList<Question>> questionsFromJson(const Json* json) {
    if (json == nullptr || !json->is_array()) {
        return std::nullopt;
    }
    QList<Question> questions;
    questions.reserve(static_cast<qsizetype>(json->size()));
    for (const Json& element : *json) {
        std::optional<Question> question = timedExamQuestionFromJson(element);
        if (!question) {
            return std::nullopt;
        }
        questions.append(std::move(*question));
    }
    return questions;
}

} // namespace

Json timedExamSummaryToJson(const TimedExamSummary& summary) {
    Json json = Json::object();
    json["id"] = utf8(summary.id);
    json["subject"] = utf8(trainingSubjectName(summary.subject));
    json["subfield_title"] = utf8(summary.subfieldTitle);
    json["started_at"] = epochMilliseconds(summary.startedAt);
    json["ended_at"] = epochMilliseconds(summary.endedAt);
    json["elapsed_ms"] = summary.elapsed.count();
    json["duration_minutes"] = summary.durationMinutes;
    json["pass_percent"] = summary.passPercent;
    // The counts lie directly in the summary object, not in one of their own, because the reader
    // passes that whole object to tallyFromJson.
    json["correct"] = summary.overall.correct;
    json["total"] = summary.overall.total;
    json["passed"] = summary.passed;
    return json;
}

std::optional<TimedExamSummary> timedExamSummaryFromJson(const Json& json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    std::optional<QString> id = textMember(json, "id");
    const std::optional<TrainingSubject> subject = subjectMember(json, "subject");
    std::optional<QString> subfieldTitle = textMember(json, "subfield_title");
    const std::optional<qint64> startedAt = storedTimeMember(json, "started_at");
    const std::optional<qint64> endedAt = storedTimeMember(json, "ended_at");
    // A length of time and not a moment, but it is stored as qint64 milliseconds too, so the same
    // reader serves.
    const std::optional<qint64> elapsed = storedTimeMember(json, "elapsed_ms");
    // From 1 to 1440 minutes. The writer checks no range, so exam lengths offered elsewhere must
    // stay inside this one to be read back.
    const std::optional<int> duration = integerMemberIn(json, "duration_minutes", 1, 24 * 60);
    const std::optional<int> passPercent = integerMemberIn(json, "pass_percent", 0, 100);
    const std::optional<TimedExamTally> overall = tallyFromJson(json);
    // Taken as stored and not worked out again from the counts and the pass mark, so the verdict
    // in the history does not change if the marking rules do.
    const std::optional<bool> passed = booleanMember(json, "passed");
    // Only the id must hold text. An empty subfield title is valid and means the whole subject.
    if (!id || id->isEmpty() || !subject || !subfieldTitle || !startedAt || !endedAt || !elapsed ||
        !duration || !passPercent || !overall || !passed) {
        return std::nullopt;
    }
    TimedExamSummary summary;
    summary.id = std::move(*id);
    summary.subject = *subject;
    summary.subfieldTitle = std::move(*subfieldTitle);
    summary.startedAt = wallTimeAt(*startedAt);
    summary.endedAt = wallTimeAt(*endedAt);
    summary.elapsed = milliseconds(*elapsed);
    summary.durationMinutes = *duration;
    summary.passPercent = *passPercent;
    summary.overall = *overall;
    summary.passed = *passed;
    return summary;
}

namespace {

// The questions must be the attempt's paper, in its order.
bool questionsMatchPaper(const QList<Question>& questions, const TimedExamAttempt& attempt) {
    const QStringList& ids = attempt.paper().questionIds;
    // Comparing the sizes first keeps at(index) in range for both lists. After that the position
    // counts: ids q1, q2 with questions q2, q1 fail at index 0.
    if (ids.size() != questions.size()) {
        return false;
    }
    for (qsizetype index = 0; index < ids.size(); ++index) {
        if (questions.at(index).id() != ids.at(index)) {
            return false;
        }
    }
    return true;
}

// As with the questions, one bad row rejects them all, while an empty array gives an empty list.
std::optional<QList<TimedExamSubfieldRow>> subfieldRowsFromJson(const Json* json) {
    if (json == nullptr || !json->is_array()) {
        return std::nullopt;
    }
    QList<TimedExamSubfieldRow> rows;
    for (const Json& element : *json) {
        if (!element.is_object()) {
            return std::nullopt;
        }
        std::optional<QString> title = textMember(element, "title");
        const std::optional<TimedExamTally> tally = tallyFromJson(element);
        if (!title || !tally) {
            return std::nullopt;
        }
        rows.append({std::move(*title), *tally});
    }
    return rows;
}

} // namespace

std::optional<TimedExamReview> timedExamReviewFromJson(const Json& json, const QString& attemptId) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    const Json* attemptJson = presentMember(json, "attempt");
    std::optional<TimedExamAttempt> attempt =
        attemptJson ? TimedExamAttempt::fromJson(*attemptJson) : std::nullopt;
    std::optional<QList<Question>> questions = questionsFromJson(presentMember(json, "questions"));
    std::optional<QList<TimedExamSubfieldRow>> bySubfield =
        subfieldRowsFromJson(presentMember(json, "by_subfield"));
    // The order of the tests matters: attempt and questions are known to be present before they
    // are dereferenced. An attempt still in progress is refused, as a review belongs to a
    // handed-in paper, and so is one whose id differs from the id the file was looked up by.
    if (!attempt || attempt->isInProgress() || attempt->id() != attemptId || !questions ||
        !questionsMatchPaper(*questions, *attempt) || !bySubfield) {
        return std::nullopt;
    }
    return TimedExamReview{std::move(*attempt), std::move(*questions), std::move(*bySubfield)};
}

namespace {

Json subfieldToJson(const ExamScopeNode& subfield) {
    Json json = Json::object();
    json["id"] = utf8(subfield.id());
    json["title"] = utf8(subfield.name());
    // The tree below the subfield is flattened to a list of ids; the names and the nesting are not
    // stored.
    json["scope_ids"] = stringArray(subfield.descendantIds());
    return json;
}

std::optional<ExamScopeNode> subfieldFromJson(const Json& json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    std::optional<QString> id = textMember(json, "id");
    std::optional<QString> title = textMember(json, "title");
    const std::optional<QStringList> scopeIds = textsMember(json, "scope_ids");
    if (!id || !title || !scopeIds) {
        return std::nullopt;
    }
    QList<ExamScopeNode> children;
    children.reserve(scopeIds->size());
    for (const QString& scopeId : *scopeIds) {
        // Each stored id becomes a direct child without a name, whatever its depth was before. The
        // node read back is good for matching scope ids, not for showing the tree.
        children.append(ExamScopeNode(scopeId, QString()));
    }
    return ExamScopeNode(std::move(*id), std::move(*title), std::move(children));
}

} // namespace

QString TimedExamSummary::scopeTitle() const {
    return subfieldTitle.isEmpty() ? trainingSubjectLabel(subject) : subfieldTitle;
}

TimedExamScore TimedExamReview::score() const {
    // Marks the stored answers again. The last argument is empty because a review keeps the
    // finished subfield rows and not the subfields they were counted from; the next line puts
    // those rows into the score.
    TimedExamScore marked = scoreTimedExam(attempt, questions, {});
    marked.bySubfield = bySubfield;
    return marked;
}

// Copies the result from the given score without checking it against the attempt, so the score
// must be the one marked from this attempt.
TimedExamSummary summarizeTimedExam(const TimedExamAttempt& attempt, const TimedExamScore& score) {
    TimedExamSummary summary;
    summary.id = attempt.id();
    summary.subject = attempt.paper().subject;
    summary.subfieldTitle = attempt.paper().subfieldTitle;
    summary.startedAt = attempt.startedAt();
    // An attempt that has not ended has no end time, so its start is used and the field always
    // holds a value.
    summary.endedAt = attempt.endedAt().value_or(attempt.startedAt());
    // Frozen at hand-in: the reading passed in does not matter.
    summary.elapsed = attempt.elapsed(ExamClockReading{});
    summary.durationMinutes = attempt.paper().durationMinutes;
    summary.passPercent = attempt.paper().passPercent;
    summary.overall = score.overall;
    summary.passed = score.passed;
    return summary;
}

// Stores the full text and answers, not just the id, so a question can be rebuilt from the file
// alone, without the question bank.
Json timedExamQuestionToJson(const Question& question) {
    Json json = Json::object();
    json["id"] = utf8(question.id());
    json["subject"] = utf8(trainingSubjectName(question.subject()));
    json["type"] = utf8(questionTypeName(question.type()));
    json["scope_id"] = utf8(question.scopeId());
    json["number"] = question.number();
    json["stem"] = utf8(question.stem());
    json["options"] = stringArray(question.options());
    json["correct_options"] = stringArray(question.correctOptions());
    json["explanation"] = utf8(question.explanation());
    return json;
}

std::optional<Question> timedExamQuestionFromJson(const Json& json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    std::optional<QString> id = textMember(json, "id");
    const std::optional<TrainingSubject> subject = subjectMember(json, "subject");
    const std::optional<QString> typeName = textMember(json, "type");
    const std::optional<QuestionType> type =
        typeName ? questionTypeFromName(*typeName) : std::nullopt;
    std::optional<QString> scopeId = textMember(json, "scope_id");
    // Zero is accepted although drawn papers number their questions from 1.
    const std::optional<int> number = integerMemberIn(json, "number", 0, largestQuestionNumber);
    std::optional<QString> stem = textMember(json, "stem");
    std::optional<QStringList> options = textsMember(json, "options");
    std::optional<QStringList> correct = textsMember(json, "correct_options");
    std::optional<QString> explanation = textMember(json, "explanation");
    // Of the texts only the id must not be empty; an empty explanation, for instance, is accepted.
    if (!id || id->isEmpty() || !subject || !type || !scopeId || !number || !stem || !options ||
        !correct || !explanation) {
        return std::nullopt;
    }
    // The last five numbers are not stored, so a question read back has zeros there whatever it
    // held before.
    return Question(std::move(*id), *subject, *type, std::move(*scopeId), *number, std::move(*stem),
                    std::move(*options), std::move(*correct), std::move(*explanation), 0, 0, 0, 0,
                    0);
}

Json timedExamReviewToJson(const TimedExamReview& review) {
    Json json = Json::object();
    json["attempt"] = review.attempt.toJson();
    json["questions"] = questionsToJson(review.questions);
    // Written even when there are no rows, because the reader refuses a review without the
    // by_subfield array.
    Json rows = Json::array();
    for (const TimedExamSubfieldRow& row : review.bySubfield) {
        rows.push_back(tallyToJson(row.title, row.tally));
    }
    json["by_subfield"] = std::move(rows);
    return json;
}

Json timedExamPaperToJson(const TimedExamPaperContent& paper) {
    Json json = Json::object();
    json["attempt_id"] = utf8(paper.attemptId);
    json["questions"] = questionsToJson(paper.questions);
    // Like by_subfield in a review, this array is written even when empty, since the reader
    // requires it.
    Json subfields = Json::array();
    for (const ExamScopeNode& subfield : paper.subfields) {
        subfields.push_back(subfieldToJson(subfield));
    }
    json["subfields"] = std::move(subfields);
    return json;
}

std::optional<TimedExamPaperContent> timedExamPaperFromJson(const Json& json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    std::optional<QString> attemptId = textMember(json, "attempt_id");
    std::optional<QList<Question>> questions = questionsFromJson(presentMember(json, "questions"));
    const Json* subfieldsJson = presentMember(json, "subfields");
    // An empty attempt id is not refused here; TimedExamFiles::paper compares it with the id asked
    // for, which is never empty.
    if (!attemptId || !questions || subfieldsJson == nullptr || !subfieldsJson->is_array()) {
        return std::nullopt;
    }
    TimedExamPaperContent paper{std::move(*attemptId), std::move(*questions), {}};
    for (const Json& element : *subfieldsJson) {
        std::optional<ExamScopeNode> subfield = subfieldFromJson(element);
        // A damaged subfield rejects the whole paper, so the caller never gets one with some
        // subfields silently missing.
        if (!subfield) {
            return std::nullopt;
        }
        paper.subfields.append(std::move(*subfield));
    }
    return paper;
}

} // namespace veyra
