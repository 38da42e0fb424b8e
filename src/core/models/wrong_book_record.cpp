/*
 * Converts a question's wrong-book record to and from its stored text. Optional members are left
 * out when they have no value, and reading tells an absent member from a damaged one: the first is
 * accepted, the second makes the whole record unreadable. The removal time and its manner are
 * written and read as a pair.
 */
#include "models/wrong_book_record.h"

#include "models/stored_json.h"

#include <limits>

namespace veyra {

using namespace stored_json;

namespace {

// These names are part of the stored form; removalFromName must accept each of them, or records
// already written become unreadable.
const char* removalName(WrongBookRemoval how) {
    return how == WrongBookRemoval::manual ? "manual" : "answered";
}

std::optional<WrongBookRemoval> removalFromName(const QString& name) {
    if (name == QLatin1String("answered")) {
        return WrongBookRemoval::answered;
    }
    if (name == QLatin1String("manual")) {
        return WrongBookRemoval::manual;
    }
    return std::nullopt;
}

} // namespace

QString WrongBookRecord::toJsonText() const {
    Json json = Json::object();
    if (addedAtMs) {
        json["addedAt"] = *addedAtMs;
    }
    json["wrongCount"] = wrongCount;
    // The manner of removal has meaning only beside a time, so removedHow is not written while
    // removedAtMs is empty.
    if (removedAtMs) {
        json["removedAt"] = *removedAtMs;
        json["removedHow"] = removalName(removedHow);
    }
    return fromUtf8(json.dump());
}

std::optional<WrongBookRecord> WrongBookRecord::fromJsonText(const QString& text) {
    const Json json = Json::parse(utf8(text), nullptr, false);
    if (!json.is_object()) {
        return std::nullopt;
    }
    WrongBookRecord record;
    if (presentMember(json, "addedAt")) {
        record.addedAtMs = storedTimeMember(json, "addedAt");
        // The member is present, so an empty result means a wrong type or a time out of range, not
        // a missing date.
        if (!record.addedAtMs) {
            return std::nullopt;
        }
    }
    // Unlike the dates, the count is required: a record without it is rejected, while a count of 0
    // is accepted.
    const auto count = integerMemberIn(json, "wrongCount", 0, std::numeric_limits<int>::max());
    if (!count) {
        return std::nullopt;
    }
    record.wrongCount = *count;
    const bool hasTime = presentMember(json, "removedAt") != nullptr;
    const bool hasHow = presentMember(json, "removedHow") != nullptr;
    // One removal member without the other is rejected; with neither, removedHow keeps its
    // default.
    if (hasTime != hasHow) {
        return std::nullopt;
    }
    if (hasTime) {
        record.removedAtMs = storedTimeMember(json, "removedAt");
        const auto how = textMember(json, "removedHow");
        // An unknown name and a member that is not a text both end as an empty removal, rejected
        // together with a bad time below.
        const auto removal = how ? removalFromName(*how) : std::nullopt;
        if (!record.removedAtMs || !removal) {
            return std::nullopt;
        }
        record.removedHow = *removal;
    }
    return record;
}

} // namespace veyra
