#pragma once

#include <QString>
#include <QtGlobal>

namespace veyra {

// `part` as a percentage of `whole` with exactly one decimal, a value exactly half-way rounding
// up (1 of 80 is "1.3"); "0.0" when `whole` is not positive. Computed on the integers, so a
// value that is half-way in decimal but not in binary (3 of 2000, 0.15) still rounds up.
QString percentText(qint64 part, qint64 whole);

} // namespace veyra
