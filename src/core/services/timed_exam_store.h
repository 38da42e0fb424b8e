#pragma once

#include "models/timed_exam_attempt.h"

#include <QString>
#include <optional>

namespace veyra {

class PreferencesStore;

// Keeps the attempt being answered in the preferences, under its own key, as the compact JSON
// text of TimedExamAttempt::toJsonText. Each save is one journal write that is durable when it
// returns, as a practice answer is, so an answer the screen shows as saved survives a crash.
class TimedExamStore {
public:
    static inline const QString currentAttemptKey = QStringLiteral("timed_exam_current_attempt");

    explicit TimedExamStore(PreferencesStore& store) : _store(store) {}

    // The stored attempt; nothing when none is stored or the stored text cannot be read, which
    // is logged and left in place (the next save replaces it).
    std::optional<TimedExamAttempt> current() const;
    // Throws std::runtime_error when the write fails; the stored attempt is then unchanged.
    void saveCurrent(const TimedExamAttempt& attempt);
    void clearCurrent();

    // The attempt a stored text describes (TimedExamAttempt::fromJson of the document it
    // parses to), or nothing when it is not JSON or not such a form; never throws, however
    // damaged or deeply nested the text.
    static std::optional<TimedExamAttempt> readAttemptText(const QString& text);

private:
    PreferencesStore& _store;
};

} // namespace veyra
