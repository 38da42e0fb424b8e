/*
 * Turns millisecond spans into clock or word texts by integer division. Negative spans count as
 * zero, and hours are neither padded nor capped.
 */
#include "utils/duration_text.h"

#include <algorithm>

namespace veyra {

namespace {

QString twoDigits(qint64 value) {
    return QString::number(value).rightJustified(2, u'0');
}

} // namespace

QString countdownText(std::chrono::milliseconds remaining) {
    const qint64 milliseconds = std::max<qint64>(0, remaining.count());
    // Adding 999 before the division rounds up: 1 ms gives 1 s, 1000 ms stays 1 s, and 3599001 ms
    // becomes 3600 s, which reads 1:00:00.
    const qint64 seconds = (milliseconds + 999) / 1000;
    const qint64 hours = seconds / 3600;
    const QString minutesAndSeconds = twoDigits(seconds / 60 % 60) + u':' + twoDigits(seconds % 60);
    return hours > 0 ? QString::number(hours) + u':' + minutesAndSeconds : minutesAndSeconds;
}

QString durationWords(std::chrono::milliseconds span) {
    const qint64 seconds = std::max<qint64>(0, span.count()) / 1000;
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60 % 60;
    const QString secondsText = twoDigits(seconds % 60) + QStringLiteral("秒");
    if (hours == 0) {
        return twoDigits(minutes) + QStringLiteral("分") + secondsText;
    }
    return QString::number(hours) + QStringLiteral("小时") + twoDigits(minutes) +
           QStringLiteral("分") + secondsText;
}

} // namespace veyra
