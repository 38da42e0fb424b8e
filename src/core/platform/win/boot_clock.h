#pragma once

#include <cstdint>

namespace veyra::win {

// Milliseconds since the machine started, counting the time it slept or hibernated (unlike the
// performance counter behind steady_clock) and never moved by a change of the clock.
std::uint64_t millisecondsSinceBoot();

} // namespace veyra::win
