#include "services/timed_exam_store.h"

#include "platform/preferences_store.h"

#include <QDebug>

namespace veyra {

std::optional<TimedExamAttempt> TimedExamStore::current() const {
    const std::optional<QString> text = _store.getString(currentAttemptKey);
    if (!text) {
        return std::nullopt;
    }
    std::optional<TimedExamAttempt> attempt = TimedExamAttempt::fromJsonText(*text);
    if (!attempt) {
        qWarning().noquote() << "Stored timed exam cannot be read, ignoring it:"
                             << currentAttemptKey;
    }
    return attempt;
}

void TimedExamStore::saveCurrent(const TimedExamAttempt& attempt) {
    _store.setString(currentAttemptKey, attempt.toJsonText());
}

void TimedExamStore::clearCurrent() {
    _store.remove(currentAttemptKey);
}

} // namespace veyra
