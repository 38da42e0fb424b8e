#pragma once

#include <functional>

class QApplication;
class QWidget;

namespace veyra {

// Builds the window around the content `buildContent` makes, shows it once the first frame has
// passed, and runs the event loop until it is closed. Returns the exit code: 0 after the
// window has been closed, 1 when it cannot be created.
int runHost(QApplication& application, const std::function<QWidget*()>& buildContent);

} // namespace veyra
