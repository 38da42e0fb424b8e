#pragma once

#include <QFuture>
#include <functional>

namespace veyra {

// Runs `job` on the process's thread pool, so that long work leaves the event loop free. The
// future finishes when the job has ended and its captures have been released; an exception
// thrown by the job is thrown again where the future is awaited.
QFuture<void> runInBackground(std::function<void()> job);

} // namespace veyra
