#pragma once

#include <chrono>

namespace veyra {

// Time since boot that goes on counting while the machine sleeps and is never moved by clock
// changes, as an exam's countdown needs: a laptop closed for ten minutes during an exam has used
// ten minutes. Where the system offers no such clock, the plain monotonic clock stands in.
std::chrono::milliseconds monotonicTimeIncludingSleep();

} // namespace veyra
