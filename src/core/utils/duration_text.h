#pragma once

#include <QString>
#include <chrono>

namespace veyra {

// A countdown as a clock shows it: "1:05:09" from an hour on, "05:09" below; whole seconds,
// rounded up, so that the clock shows 00:00 only when the time is really up.
QString countdownText(std::chrono::milliseconds remaining);

// A span in words, to the second, rounded down: "1小时05分09秒", "05分09秒", "00分09秒".
QString durationWords(std::chrono::milliseconds span);

} // namespace veyra
