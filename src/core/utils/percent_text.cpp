#include "utils/percent_text.h"

#include <cstdlib>

namespace veyra {

namespace {

// numerator / denominator rounded half away from zero, for a positive denominator.
qint64 roundedQuotient(qint64 numerator, qint64 denominator) {
    const qint64 magnitude = (2 * std::llabs(numerator) + denominator) / (2 * denominator);
    return numerator < 0 ? -magnitude : magnitude;
}

} // namespace

qint64 percentTenths(qint64 part, qint64 whole) {
    if (whole == 0) {
        return 0;
    }
    if (whole < 0) {
        part = -part;
        whole = -whole;
    }
    return roundedQuotient(part * 1000, whole);
}

QString tenthsText(qint64 tenths) {
    const qint64 magnitude = std::llabs(tenths);
    return QStringLiteral("%1%2.%3")
        .arg(tenths < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 10)
        .arg(magnitude % 10);
}

SubjectShareTexts subjectShareTexts(qint64 legalCount, qint64 totalCount) {
    if (totalCount == 0) {
        return {tenthsText(0), tenthsText(0)};
    }
    // 100 − legalCount × 100 ÷ totalCount, kept exact: (totalCount − legalCount) × 100 ÷
    // totalCount.
    return {tenthsText(percentTenths(legalCount, totalCount)),
            tenthsText(percentTenths(totalCount - legalCount, totalCount))};
}

} // namespace veyra
