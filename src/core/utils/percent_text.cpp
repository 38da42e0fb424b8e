#include "utils/percent_text.h"

#include <QLatin1Char>

namespace veyra {

QString percentText(qint64 part, qint64 whole) {
    if (whole <= 0) {
        return QStringLiteral("0.0");
    }
    const bool negative = part < 0;
    const qint64 magnitude = negative ? -part : part;
    // Tenths of a percent, half-way rounded away from zero: floor((2 * 1000 * part + whole) /
    // (2 * whole)). The counts shown here are far too small to overflow.
    const qint64 tenths = (2000 * magnitude + whole) / (2 * whole);
    QString text = QString::number(tenths / 10) + QLatin1Char('.') + QString::number(tenths % 10);
    return negative && tenths != 0 ? QLatin1Char('-') + text : text;
}

} // namespace veyra
