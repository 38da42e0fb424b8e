#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <vector>

namespace veyra {

// One-shot callbacks that run after the next frame. A frame is one pass of the event loop:
// callbacks registered before a pass run after it, in registration order, once each; callbacks
// registered while a batch runs wait for the next batch.
//
// In automatic mode (the application) a registration makes sure a pass is coming; in manual mode
// (tests) nothing runs until flush() is called, like a frame pump driven by hand.
class FrameScheduler : public QObject {
    Q_OBJECT

public:
    enum class Mode { Automatic, Manual };

    explicit FrameScheduler(Mode mode = Mode::Automatic, QObject* parent = nullptr);

    void addPostFrameCallback(std::function<void()> callback);

    // Runs the batch registered so far; returns how many callbacks ran.
    int flush();

    bool hasPending() const { return !_pending.empty(); }
    Mode mode() const { return _mode; }

private:
    Mode _mode;
    QTimer _frameTimer;
    std::vector<std::function<void()>> _pending;
};

} // namespace veyra
