// A stored timed exam file (a handed-in paper's summary or review, or the questions of the paper
// being answered) → its readers. Whatever the bytes, reading ends without a crash; a form that
// reads is whole (a review's questions are its attempt's paper, so it can be marked) and writes
// back to a document, and to a text, that reads as the same.
#include "data/json_value.h"
#include "fuzz_check.h"
#include "services/timed_exam_record.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

using namespace veyra;

namespace {

// The document as the files hold it: compact, with what UTF-8 cannot carry replaced.
Json throughText(const Json& written) {
    const std::string text = written.dump(-1, ' ', false, Json::error_handler_t::replace);
    return parseJson(text, false);
}

bool sameQuestions(const QList<Question>& a, const QList<Question>& b) {
    return a == b;
}

bool sameReview(const TimedExamReview& a, const TimedExamReview& b) {
    return a.attempt == b.attempt && sameQuestions(a.questions, b.questions) &&
           a.bySubfield == b.bySubfield;
}

bool samePaper(const TimedExamPaperContent& a, const TimedExamPaperContent& b) {
    return a.attemptId == b.attemptId && sameQuestions(a.questions, b.questions) &&
           a.subfields == b.subfields;
}

void checkSummary(const Json& document) {
    const std::optional<TimedExamSummary> summary = timedExamSummaryFromJson(document);
    if (!summary) {
        return;
    }
    VEYRA_FUZZ_CHECK(summary->overall.correct >= 0 &&
                         summary->overall.correct <= summary->overall.total,
                     "a summary counts no more right answers than questions");
    const Json written = timedExamSummaryToJson(*summary);
    VEYRA_FUZZ_CHECK(timedExamSummaryFromJson(written) == summary,
                     "a written summary reads back the same");
    VEYRA_FUZZ_CHECK(timedExamSummaryFromJson(throughText(written)) == summary,
                     "a summary written to a file reads back the same");
}

// A review is read for the attempt its file is named after: the id it holds, and another.
void checkReview(const Json& document) {
    QString attemptId = QStringLiteral("2026-12-16T09:00:00Z");
    if (const Json* attempt = jsonMember(document, "attempt")) {
        if (const Json* id = jsonMember(*attempt, "id"); id && id->is_string()) {
            attemptId = QString::fromStdString(id->get<std::string>());
        }
    }
    const std::optional<TimedExamReview> review = timedExamReviewFromJson(document, attemptId);
    std::optional<TimedExamReview> elsewhere =
        timedExamReviewFromJson(document, attemptId + QStringLiteral("-other"));
    VEYRA_FUZZ_CHECK(!elsewhere, "a review reads only for its own attempt");
    if (!review) {
        return;
    }
    VEYRA_FUZZ_CHECK(review->attempt.id() == attemptId, "a review is of the attempt asked for");
    const QList<Question>& questions = review->questions;
    VEYRA_FUZZ_CHECK(questions.size() == review->attempt.questionCount(),
                     "a review holds a question for each place on its paper");
    for (qsizetype index = 0; index < questions.size(); ++index) {
        VEYRA_FUZZ_CHECK(questions.at(index).id() == review->attempt.paper().questionIds.at(index),
                         "a review's questions are its paper's, in paper order");
    }
    // Marked again on every look at it: this must hold for whatever a file gave.
    const TimedExamScore score = review->score();
    VEYRA_FUZZ_CHECK(score.overall.total == questions.size() &&
                         score.correctAt.size() == questions.size() &&
                         score.overall.correct <= score.overall.total,
                     "a review is marked over its whole paper");
    const Json written = timedExamReviewToJson(*review);
    const std::optional<TimedExamReview> again = timedExamReviewFromJson(written, attemptId);
    VEYRA_FUZZ_CHECK(again && sameReview(*again, *review), "a written review reads back the same");
    const std::optional<TimedExamReview> fromText =
        timedExamReviewFromJson(throughText(written), attemptId);
    VEYRA_FUZZ_CHECK(fromText && sameReview(*fromText, *review),
                     "a review written to a file reads back the same");
}

void checkPaper(const Json& document) {
    const std::optional<TimedExamPaperContent> paper = timedExamPaperFromJson(document);
    if (!paper) {
        return;
    }
    const Json written = timedExamPaperToJson(*paper);
    const std::optional<TimedExamPaperContent> again = timedExamPaperFromJson(written);
    VEYRA_FUZZ_CHECK(again && samePaper(*again, *paper), "a written paper reads back the same");
    const std::optional<TimedExamPaperContent> fromText =
        timedExamPaperFromJson(throughText(written));
    VEYRA_FUZZ_CHECK(fromText && samePaper(*fromText, *paper),
                     "a paper written to a file reads back the same");
}

void fuzzOne(const uint8_t* data, size_t size) {
    // As the files are read: the parser that withstands any depth, without exceptions.
    const Json document =
        parseJson(std::string_view(reinterpret_cast<const char*>(data), size), false);
    if (document.is_discarded()) {
        return;
    }
    checkSummary(document);
    checkReview(document);
    checkPaper(document);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    onBoundedStack([=] { fuzzOne(data, size); });
    return 0;
}
