#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <utility>

namespace veyra {

// Percentages as the screens show them: exactly one decimal, a value exactly half-way rounded
// away from zero, no thousands separator. The shares are computed from the counts exactly (as
// fractions, not in binary floating point), so a half such as 1 of 16 = 6.25 % is recognised as
// one and reads 6.3.

// `part` of `whole` in tenths of a percent, rounded as above. A zero `whole` gives 0.
qint64 percentTenths(qint64 part, qint64 whole);

// The mean of the shares part_i / whole_i (each a percentage of its own whole) in tenths of a
// percent, rounded as above: the mean of the exact shares, not of rounded ones. Shares with a
// zero whole count as 0; no shares give 0.
qint64 meanPercentTenths(const QList<std::pair<qint64, qint64>>& shares);

// Tenths of a percent as text with one decimal: 333 → "33.3", -5 → "-0.5".
QString tenthsText(qint64 tenths);

// The two subject shares of a question bank, as texts without the percent sign.
struct SubjectShareTexts {
    QString legal;
    QString professional;
};

// The legal share is `legalCount` of `totalCount`; the professional share is 100 minus the
// unrounded legal share, whatever the professional count says. An empty bank has no share of
// either subject: both read 0.0 (the complement would claim 100.0 % for a subject without
// questions).
SubjectShareTexts subjectShareTexts(qint64 legalCount, qint64 totalCount);

} // namespace veyra
