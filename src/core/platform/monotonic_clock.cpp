/*
 * Reads a system clock that keeps counting through sleep and gives it in milliseconds. The
 * starting point depends on the clock used, so readings are meant to be subtracted from one
 * another.
 */
#include "platform/monotonic_clock.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <time.h>
#endif
#ifdef Q_OS_WIN
#include "platform/win/boot_clock.h"
#endif

namespace veyra {

std::chrono::milliseconds monotonicTimeIncludingSleep() {
#ifdef Q_OS_LINUX
    // CLOCK_MONOTONIC, behind steady_clock, stops while the machine is suspended.
    timespec now{};
    // If the call fails, control falls through to the steady_clock reading at the end.
    if (clock_gettime(CLOCK_BOOTTIME, &now) == 0) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
    }
#endif
#ifdef Q_OS_WIN
    return std::chrono::milliseconds(static_cast<std::int64_t>(win::millisecondsSinceBoot()));
#else
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
#endif
}

} // namespace veyra
