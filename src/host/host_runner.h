#pragma once

#include <functional>

class QApplication;
class QWidget;

namespace veyra {

// Builds the window around the content `buildContent` makes, shows it once the first frame has
// passed, and runs the event loop until it is closed. Returns the exit code: 0 after the
// window has been closed, 1 when it cannot be created.
int runHost(QApplication& application, const std::function<QWidget*()>& buildContent);

// For a start while another process of the same user owns the store: asks that process to
// bring its window forward, tells the user, and returns the exit code (0) once the user has
// read the message. Nothing of the store is read or written.
int handOverToRunningInstance();

} // namespace veyra
