/*
 * Moves an entry along the review steps after an answer and converts entries to and from their
 * stored text. Reading accepts either the scheduled or the mastered form and rejects a mixture, so
 * a scheduled entry that was read back has a step that is a valid index into intervalDays. Writing
 * and reading share one day format.
 */
#include "models/review_schedule_entry.h"

#include "models/stored_json.h"

namespace veyra {

using namespace stored_json;

namespace {

const QString dayFormat = QStringLiteral("yyyy-MM-dd");

// Only the form Veyra writes: ten characters, a real day, inside the years stored times allow.
std::optional<QDate> dayMember(const Json& json, const char* name) {
    const std::optional<QString> text = textMember(json, name);
    if (!text || text->size() != dayFormat.size()) {
        return std::nullopt;
    }
    const QDate day = QDate::fromString(*text, dayFormat);
    // Formatting the day back and comparing rejects a text that the parser reads more freely than
    // toJsonText writes it.
    if (!day.isValid() || day.year() < 1970 || day.year() > 2100 ||
        day.toString(dayFormat) != *text) {
        return std::nullopt;
    }
    return day;
}

} // namespace

// Answered on 1 March at step 1, a right answer gives step 2, due 8 March (7 days); a wrong one
// gives step 0, due 2 March.
ReviewScheduleEntry ReviewScheduleEntry::afterAnswer(bool isCorrect, QDate today) const {
    if (!isCorrect) {
        return scheduled(0, today.addDays(intervalDays.front()));
    }
    // Must come before the lookup below: step 4 has no next interval, and at(5) would throw.
    if (step >= lastStep) {
        return masteredOn(today);
    }
    const int next = step + 1;
    return scheduled(next, today.addDays(intervalDays.at(next)));
}

QString ReviewScheduleEntry::toJsonText() const {
    Json json = Json::object();
    if (mastered) {
        json["mastered"] = utf8(day.toString(dayFormat));
    } else {
        json["step"] = step;
        json["due"] = utf8(day.toString(dayFormat));
    }
    return fromUtf8(json.dump());
}

std::optional<ReviewScheduleEntry> ReviewScheduleEntry::fromJsonText(const QString& text) {
    // With exceptions off, malformed text yields a discarded value, which is not an object and so
    // fails the next check.
    const Json json = Json::parse(utf8(text), nullptr, false);
    if (!json.is_object()) {
        return std::nullopt;
    }
    // A member holding null counts as absent here, so it does not make the two forms clash.
    const bool hasStep = presentMember(json, "step") != nullptr;
    const bool hasDue = presentMember(json, "due") != nullptr;
    const bool hasMastered = presentMember(json, "mastered") != nullptr;
    if (hasMastered) {
        if (hasStep || hasDue) {
            return std::nullopt;
        }
        const std::optional<QDate> day = dayMember(json, "mastered");
        return day ? std::optional(masteredOn(*day)) : std::nullopt;
    }
    const std::optional<int> step = integerMemberIn(json, "step", 0, lastStep);
    const std::optional<QDate> due = dayMember(json, "due");
    if (!step || !due) {
        return std::nullopt;
    }
    return scheduled(*step, *due);
}

} // namespace veyra
