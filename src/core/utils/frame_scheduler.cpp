/*
 * Queues callbacks and runs them in batches, from a zero-interval single-shot timer or from a
 * direct flush() call.
 */
#include "utils/frame_scheduler.h"

namespace veyra {

FrameScheduler::FrameScheduler(Mode mode, QObject* parent) : QObject(parent), _mode(mode) {
    _frameTimer.setSingleShot(true);
    _frameTimer.setInterval(0);
    connect(&_frameTimer, &QTimer::timeout, this, &FrameScheduler::flush);
}

void FrameScheduler::addPostFrameCallback(std::function<void()> callback) {
    _pending.push_back(std::move(callback));
    if (_mode == Mode::Automatic && !_frameTimer.isActive()) {
        _frameTimer.start();
    }
}

int FrameScheduler::flush() {
    std::vector<std::function<void()>> batch;
    // Swapping first leaves _pending empty, so a callback that registers another neither
    // invalidates this loop nor lengthens the batch.
    batch.swap(_pending);
    for (auto& callback : batch) {
        callback();
    }
    return static_cast<int>(batch.size());
}

} // namespace veyra
