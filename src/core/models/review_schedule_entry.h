#pragma once

#include <QDate>
#include <QString>
#include <array>
#include <optional>

namespace veyra {

// Where one question stands in the spaced review of mistakes: the step it has reached and the
// local calendar day it is due again, or, once answered correctly at the last step, mastered
// (and out of the review) since a given day.
//
// Stored as compact JSON under "review_schedule_" + the question id:
//   {"step":0..4,"due":"YYYY-MM-DD"} while scheduled, {"mastered":"YYYY-MM-DD"} once mastered.
// A mastered question keeps its entry so that the reconciliation at start-up, which schedules
// every wrong-book question without an entry, does not bring it back.
struct ReviewScheduleEntry {
    // Days until the next review after a right answer at each step; a wrong answer starts over
    // at the first.
    static constexpr std::array<int, 5> intervalDays = {1, 3, 7, 14, 30};
    static constexpr int lastStep = int(intervalDays.size()) - 1;

    // 0 to lastStep while scheduled.
    int step = 0;
    // The day the question is due while scheduled; the day it was mastered once mastered.
    QDate day;
    bool mastered = false;

    static ReviewScheduleEntry scheduled(int step, QDate due) { return {step, due, false}; }
    static ReviewScheduleEntry masteredOn(QDate day) { return {0, day, true}; }

    // The entry after a review answer given on `today`: one step on (due after that step's
    // interval) or mastered after the last, or back to the first step, due tomorrow.
    ReviewScheduleEntry afterAnswer(bool isCorrect, QDate today) const;
    bool isDueBy(QDate today) const { return !mastered && day <= today; }

    QString toJsonText() const;
    // The entry a stored text describes, or nothing when it is not exactly one of the two forms
    // (a step outside 0–4, a day not written YYYY-MM-DD or outside 1970–2100, both forms or
    // neither). Members of other names are ignored.
    static std::optional<ReviewScheduleEntry> fromJsonText(const QString& text);

    bool operator==(const ReviewScheduleEntry&) const = default;
};

} // namespace veyra
