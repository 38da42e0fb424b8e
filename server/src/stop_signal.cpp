/*
 * Turns one stop event into both an atomic flag and a readable pipe end, so that threads can test
 * it or sleep in poll(). The event is final: nothing resets the flag or reopens the pipe.
 */
#include "stop_signal.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace veyra::server {

namespace {

int pipeEnds[2] = {-1, -1};
std::atomic<bool> stopping{false};

} // namespace

void StopSignal::initialise() {
    if (pipeEnds[0] >= 0) {
        return;
    }
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot create the stop pipe");
    }
}

void StopSignal::trigger() {
    // The exchange lets only the first caller go on, so the descriptor is closed once.
    if (stopping.exchange(true)) {
        return;
    }
    // Closing the write end makes the read end readable (end of file) for every poller at once.
    ::close(pipeEnds[1]);
}

bool StopSignal::triggered() {
    return stopping.load();
}

int StopSignal::descriptor() {
    return pipeEnds[0];
}

bool StopSignal::waitFor(std::chrono::milliseconds duration) {
    const auto deadline = std::chrono::steady_clock::now() + duration;
    while (!triggered()) {
        // Recomputed on each round, so a poll cut short by EINTR resumes with the remaining time,
        // not the full duration.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd entry{descriptor(), POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            return triggered();
        }
    }
    return true;
}

} // namespace veyra::server
