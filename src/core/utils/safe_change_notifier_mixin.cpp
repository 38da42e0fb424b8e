#include "utils/safe_change_notifier_mixin.h"

#include <QPointer>

namespace veyra {

SafeChangeNotifierMixin::SafeChangeNotifierMixin(FrameScheduler& frames, QObject* parent)
    : Observable(parent), _frames(frames) {}

void SafeChangeNotifierMixin::notifyListenersNextFrame() {
    // A test context may be torn down with a notification still pending.
    _frames.addPostFrameCallback([self = QPointer<SafeChangeNotifierMixin>(this)] {
        if (self) {
            self->notifyListeners();
        }
    });
}

} // namespace veyra
