#pragma once

#include <QFuture>
#include <functional>

class QThreadPool;

namespace veyra {

// Runs `job` on the process's thread pool, so that long work leaves the event loop free. The
// future finishes when the job has ended and its captures have been released; an exception
// thrown by the job is thrown again where the future is awaited.
QFuture<void> runInBackground(std::function<void()> job);

// The same on `pool`: a pool of one thread runs its jobs one after the other, in the order given.
QFuture<void> runInBackground(QThreadPool& pool, std::function<void()> job);

} // namespace veyra
