// A by-scope response → the bank pipeline of a reload (extraction, partition, global filter,
// parsing, de-duplication, summary) → the bank's index and the selection operations over it.
// The response is delivered for two scopes, as the same server question may be.
#include "data/ecma_text.h"
#include "data/question_from_json.h"
#include "fuzz_check.h"
#include "services/json_post.h"
#include "services/question_bank.h"
#include "services/question_bank_loading.h"
#include "services/question_bank_selection.h"

#include <QSet>
#include <cstddef>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>

using namespace veyra;

namespace {

// Both ids must read as numbers, because fuzzOne requires scopeNumber to accept them, and they
// must differ, because checkBank tells the first delivery from the repeated one by scope id alone.
const QString firstScope = QStringLiteral("16");
const QString secondScope = QStringLiteral("17");

// Compares answers that are reached in two ways: the bank's index against a plain walk, each count
// function against the size of the list it stands for, and the statistics against a tally made
// here. For an empty bank the loops over questions take no step and the expected counts are 0, yet
// the statistics must still give two lines.
void checkBank(const QuestionBank& bank) {
    QSet<QString> keys;
    // Starting at 0 makes 1 the lowest number accepted. Gaps are allowed: 1, 2, 5 passes, while 1,
    // 2, 2 fails.
    int previousNumber = 0;
    for (const Question& question : bank.questions()) {
        VEYRA_FUZZ_CHECK(!question.options().isEmpty() && !question.correctOptions().isEmpty(),
                         "every question has options and a correct option");
        VEYRA_FUZZ_CHECK(!trimmedText(question.stem()).isEmpty(), "every question has a stem");
        VEYRA_FUZZ_CHECK(question.number() > previousNumber, "load numbers rise through the bank");
        previousNumber = question.number();
        // The key is computed afresh from the finished question, so the check covers what the bank
        // really holds after parsing.
        const QString key = questionDedupeKeyFromQuestion(question);
        VEYRA_FUZZ_CHECK(!keys.contains(key), "no two questions of the bank share a key");
        keys.insert(key);
        // The same response for the second scope brings nothing new: every question of it was
        // delivered by the first scope.
        VEYRA_FUZZ_CHECK(question.scopeId() == firstScope, "a repeated response adds no question");
    }

    // count() takes the position of a scope in scopeIds(), not its id. A question whose subject or
    // type is outside the lists below would leave the sum short of size(), so a new enumerator has
    // to be added here too.
    int counted = 0;
    for (int scope = 0; scope < bank.scopeIds().size(); ++scope) {
        for (TrainingSubject subject : {TrainingSubject::legal, TrainingSubject::professional}) {
            for (QuestionType type : {QuestionType::single, QuestionType::multiple,
                                      QuestionType::indefinite, QuestionType::judge}) {
                counted += bank.count(scope, subject, type);
            }
        }
    }
    VEYRA_FUZZ_CHECK(counted == bank.size(), "the per-scope counts add up to the bank");
    for (int position = 0; position < bank.size(); ++position) {
        const QString& id = bank.questions().at(position).id();
        bool found = false;
        // Questions with different keys may still share an id, so the chain is followed to its -1
        // end: with positions 0 and 3 under one id, the walk must pass both. A chain that looped
        // would hang here rather than fail a check.
        for (int at = bank.firstWithId(id); at != -1; at = bank.nextWithSameId(at)) {
            VEYRA_FUZZ_CHECK(bank.questions().at(at).id() == id, "an id chain holds one id");
            found = found || at == position;
        }
        VEYRA_FUZZ_CHECK(found, "every question is found by its id");
    }

    const QStringList selection{firstScope, secondScope};
    QStringList wrongIds;
    // Every other question counts as wrong: 0, 2 and 4 of five. If 0 and 2 share an id, it is
    // listed twice, and the wrong-question list and its count must treat the repeat alike.
    for (int position = 0; position < bank.size(); position += 2) {
        wrongIds.append(bank.questions().at(position).id());
    }
    // The selection names the second scope although no question belongs to it, so each operation
    // also meets a selected scope with nothing in it.
    for (TrainingSubject subject : {TrainingSubject::legal, TrainingSubject::professional}) {
        const QuestionList sequential = sequentialQuestions(bank, subject, selection);
        VEYRA_FUZZ_CHECK(sequential.size() == sequentialCount(bank, subject, selection),
                         "the sequential count is the list's size");
        // Numbers here are places in the list, unlike the load numbers checked above, which may
        // have gaps: index 0 must carry 1, whatever the question's number in the bank.
        for (qsizetype index = 0; index < sequential.size(); ++index) {
            VEYRA_FUZZ_CHECK(sequential.at(index).number() == index + 1,
                             "a sequential list is numbered from 1");
            VEYRA_FUZZ_CHECK(sequential.at(index).subject() == subject,
                             "a sequential list holds its subject only");
        }
        // Only sizes are compared, not which questions were picked. Together the two checks also
        // bind mockExamCount to the limit of 100, however many questions match.
        const QuestionList paper = mockExamPaper(bank, subject, selection);
        VEYRA_FUZZ_CHECK(paper.size() == mockExamCount(bank, subject, selection),
                         "the mock count is the paper's size");
        VEYRA_FUZZ_CHECK(paper.size() <= 100, "a paper has at most 100 questions");
        const QuestionList wrong = wrongQuestionList(bank, wrongIds, subject, selection);
        VEYRA_FUZZ_CHECK(wrong.size() == wrongQuestionCount(bank, wrongIds, subject, selection),
                         "the wrong count is the list's size");
    }
    // The statistics against a count of the questions themselves (all of the first scope).
    std::map<QuestionType, int> byType;
    int legal = 0;
    for (const Question& question : bank.questions()) {
        ++byType[question.type()];
        legal += question.subject() == TrainingSubject::legal ? 1 : 0;
    }
    // The callback gives the text for a scope id; returning the id itself means that no lookup
    // comes back empty.
    const QuestionBankStats stats = selectedScopeStats(
        bank, selection, [](const QString& id) { return std::optional<QString>(id); });
    VEYRA_FUZZ_CHECK(stats.totalCount == bank.size(), "the total counts every question");
    VEYRA_FUZZ_CHECK(stats.legalCount == legal, "the legal count counts the legal questions");
    VEYRA_FUZZ_CHECK(stats.professionalCount == bank.size() - legal,
                     "the professional count counts the others");
    VEYRA_FUZZ_CHECK(stats.scopes.size() == 2, "one line per selected scope");
    // front() and back() rely on the size check above, and on the lines keeping the order of the
    // selection. A type absent from the bank reads as 0, since operator[] inserts a zero.
    const ScopeItemStats& first = stats.scopes.front();
    VEYRA_FUZZ_CHECK(first.singleCount == byType[QuestionType::single] &&
                         first.multipleCount == byType[QuestionType::multiple] &&
                         first.indefiniteCount == byType[QuestionType::indefinite] &&
                         first.judgeCount == byType[QuestionType::judge],
                     "the first scope's line counts its questions by type");
    const ScopeItemStats& second = stats.scopes.back();
    VEYRA_FUZZ_CHECK(
        second.singleCount + second.multipleCount + second.indefiniteCount + second.judgeCount == 0,
        "the second scope, which added nothing, counts nothing");
}

} // namespace

namespace {

void fuzzOne(const uint8_t* data, size_t size) {
    // The body as the client decodes every answer of the server; a failure there ends the scope
    // with a message, never with an exception of the JSON library.
    const JsonPostResult decoded = decodeJsonObjectBody(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    // Comparing two bools with != demands exactly one of them: a failure together with an object
    // is as wrong as neither.
    VEYRA_FUZZ_CHECK(decoded.failure.has_value() != decoded.object.is_object(),
                     "a body decodes to an object or to a failure");
    if (decoded.failure) {
        // The result is dropped; the call runs the classifier on whatever failure the input led
        // to.
        classifyRequestFailure(*decoded.failure);
        return;
    }
    const Json& response = decoded.object;
    QuestionBankReload reload;
    // The order matters: the first scope has to be added first, so that the second brings the
    // repeats and checkBank can expect every question under the first.
    for (const QString& scope : {firstScope, secondScope}) {
        VEYRA_FUZZ_CHECK(reload.scopeNumber(scope, scope).has_value(), "the scope id is a number");
        reload.addScopeResponse(scope, QStringLiteral("范围 ") + scope, response);
    }
    const QuestionBankReloadResult result = reload.finish({firstScope, secondScope});
    VEYRA_FUZZ_CHECK(result.bank.isEmpty() == result.loadedScopeIds.isEmpty(),
                     "scopes count as loaded exactly when the bank is not empty");
    // On bools, <= reads as "implies": an empty bank without a message fails, while a bank with
    // questions may carry a message or not.
    VEYRA_FUZZ_CHECK(result.bank.isEmpty() <= result.loadMessage.has_value(),
                     "an empty bank always says why");
    checkBank(result.bank);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The lambda copies the pointer, not the bytes. That is enough because onBoundedStack returns
    // only when the job is done, while libFuzzer's buffer is still valid.
    onBoundedStack([=] { fuzzOne(data, size); });
    return 0;
}
