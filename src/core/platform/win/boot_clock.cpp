#include "platform/win/boot_clock.h"

#include <windows.h>

namespace veyra::win {

std::uint64_t millisecondsSinceBoot() {
    // GetTickCount64 includes the time spent in sleep and hibernation, and it does not wrap.
    return GetTickCount64();
}

} // namespace veyra::win
