#pragma once

#include <chrono>

namespace veyra::server {

// The one "the server is stopping" event. Connections that wait on purpose (stalls, trickles,
// idle keep-alive) wait on it too, so a stop never has to sit out their bounds.
class StopSignal {
public:
    // Must run once before any thread waits on the signal.
    static void initialise();
    static void trigger();
    static bool triggered();
    // A descriptor that becomes readable once the signal is triggered, for poll().
    static int descriptor();
    // Waits for `duration` or until the signal; true when the signal came.
    static bool waitFor(std::chrono::milliseconds duration);
};

} // namespace veyra::server
