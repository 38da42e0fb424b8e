#pragma once

#include <chrono>

namespace veyra {

// One reading of the two clocks a timed exam runs on. The monotonic clock keeps counting through
// sleep and is not moved when the user sets the time, but it starts over with every boot, so it
// only measures time within one run of the application. The wall clock is what survives a
// restart: the time that passed while Veyra was closed is the wall-clock difference.
struct ExamClockReading {
    std::chrono::milliseconds monotonic{0};
    std::chrono::system_clock::time_point wall;
};

} // namespace veyra
