/*
 * Sends each probe's start and end to one process-wide listener held in an atomic pointer.
 */
#include "utils/write_probe.h"

#include <atomic>

namespace veyra {

namespace {

std::atomic<WriteProbeListener> probeListener{nullptr};

void report(ProbedWrite write, bool finished) {
    // Loaded once, so that clearing the listener between the test and the call cannot lead to a
    // call through null.
    if (const WriteProbeListener listener = probeListener.load(std::memory_order_acquire)) {
        listener(write, finished);
    }
}

} // namespace

void setWriteProbeListener(WriteProbeListener listener) {
    probeListener.store(listener, std::memory_order_release);
}

WriteProbe::WriteProbe(ProbedWrite write) : _write(write) {
    report(_write, false);
}

WriteProbe::~WriteProbe() {
    report(_write, true);
}

} // namespace veyra
