/*
 * Moves the current attempt between its object form and one text in the preferences. It keeps no
 * copy of its own, so each current() reads and parses the stored text again.
 */
#include "services/timed_exam_store.h"

#include "data/json_value.h"
#include "platform/preferences_store.h"

#include <QDebug>
#include <nlohmann/json.hpp>

namespace veyra {

std::optional<TimedExamAttempt> TimedExamStore::current() const {
    const std::optional<QString> text = _store.getString(currentAttemptKey);
    if (!text) {
        return std::nullopt;
    }
    std::optional<TimedExamAttempt> attempt = readAttemptText(*text);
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

std::optional<TimedExamAttempt> TimedExamStore::readAttemptText(const QString& text) {
    // A named variable because the parser gets only a view of these bytes, which must outlive the
    // call. Text that is not JSON comes back as a discarded value, which is tested before
    // fromJson() sees it.
    const QByteArray utf8 = text.toUtf8();
    const Json document =
        parseJson(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), false);
    if (document.is_discarded()) {
        return std::nullopt;
    }
    return TimedExamAttempt::fromJson(document);
}

} // namespace veyra
