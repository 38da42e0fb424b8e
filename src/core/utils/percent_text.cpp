#include "utils/percent_text.h"

#include <cmath>
#include <cstdlib>
#include <numeric>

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

qint64 meanPercentTenths(const QList<std::pair<qint64, qint64>>& shares) {
    if (shares.isEmpty()) {
        return 0;
    }
    // The sum kept as one exact fraction over the least common multiple of the wholes; papers
    // have a handful of sizes, so it stays small. Should it outgrow 64 bits, long double takes
    // over, which is off only for a mean within a rounding error of a half.
    qint64 numerator = 0;
    qint64 denominator = 1;
    bool exact = true;
    long double approximate = 0;
    for (auto [part, whole] : shares) {
        if (whole == 0) {
            continue;
        }
        if (whole < 0) {
            part = -part;
            whole = -whole;
        }
        approximate += static_cast<long double>(part) / static_cast<long double>(whole);
        if (!exact) {
            continue;
        }
        const qint64 common = std::lcm(denominator, whole);
        qint64 scaledSum = 0;
        qint64 scaledPart = 0;
        if (common <= 0 || __builtin_mul_overflow(numerator, common / denominator, &scaledSum) ||
            __builtin_mul_overflow(part, common / whole, &scaledPart) ||
            __builtin_add_overflow(scaledSum, scaledPart, &numerator)) {
            exact = false;
            continue;
        }
        denominator = common;
        const qint64 divisor = std::gcd(numerator, denominator);
        if (divisor > 1) {
            numerator /= divisor;
            denominator /= divisor;
        }
    }
    const auto count = static_cast<qint64>(shares.size());
    qint64 scaledNumerator = 0;
    qint64 scaledDenominator = 0;
    if (exact && !__builtin_mul_overflow(numerator, qint64{1000}, &scaledNumerator) &&
        !__builtin_mul_overflow(denominator, count, &scaledDenominator)) {
        return roundedQuotient(scaledNumerator, scaledDenominator);
    }
    return std::llround(approximate * 1000 / static_cast<long double>(count));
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
