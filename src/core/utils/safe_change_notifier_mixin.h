#pragma once

#include "utils/frame_scheduler.h"
#include "utils/observable.h"

namespace veyra {

// An observable that reports its changes only after the next frame, so that no listener ever
// rebuilds a screen in the middle of a build. Every call is its own notification: two calls
// before a frame notify twice, in call order.
class SafeChangeNotifierMixin : public Observable {
    Q_OBJECT

public:
    explicit SafeChangeNotifierMixin(FrameScheduler& frames, QObject* parent = nullptr);

    // Returns at once; listeners connected when the frame's batch runs are called then.
    void notifyListenersNextFrame();

private:
    FrameScheduler& _frames;
};

} // namespace veyra
