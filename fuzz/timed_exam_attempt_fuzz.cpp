// A stored timed exam (the text the preferences hold) → its reader. Whatever the text, reading
// ends without a crash; an attempt that reads is whole (an answer list and a flag per question)
// and writes back to a text that reads as the same attempt.
#include "fuzz_check.h"
#include "services/timed_exam_store.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace veyra;

namespace {

void checkText(const QString& text) {
    const std::optional<TimedExamAttempt> attempt = TimedExamStore::readAttemptText(text);
    if (!attempt) {
        return;
    }
    const int count = attempt->questionCount();
    VEYRA_FUZZ_CHECK(attempt->answeredCount() <= count && attempt->flaggedCount() <= count,
                     "answers and flags stay within the paper");
    VEYRA_FUZZ_CHECK(attempt->paper().durationMinutes > 0, "a paper has time to answer it");
    VEYRA_FUZZ_CHECK(attempt->isInProgress() || attempt->endedAt().has_value(),
                     "an ended attempt says when it ended");
    VEYRA_FUZZ_CHECK(TimedExamStore::readAttemptText(attempt->toJsonText()) == attempt,
                     "a written attempt reads back the same");
}

void fuzzOne(const uint8_t* data, size_t size) {
    // The store hands out texts decoded from UTF-8...
    checkText(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    // ...but a text may also hold what UTF-8 cannot carry, such as a lone surrogate.
    if (size % 2 == 0 && size > 0) {
        QString units(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
        std::memcpy(units.data(), data, size);
        checkText(units);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    onBoundedStack([=] { fuzzOne(data, size); });
    return 0;
}
