#include "utils/background_job.h"

#include <QPromise>
#include <QThreadPool>
#include <exception>
#include <memory>

namespace veyra {

QFuture<void> runInBackground(std::function<void()> job) {
    return runInBackground(*QThreadPool::globalInstance(), std::move(job));
}

QFuture<void> runInBackground(QThreadPool& pool, std::function<void()> job) {
    // The pool takes copyable jobs; the promise is shared by the one copy that runs.
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    pool.start([promise, job = std::move(job)]() mutable {
        try {
            job();
        } catch (...) {
            promise->setException(std::current_exception());
        }
        job = nullptr;
        promise->finish();
    });
    return future;
}

} // namespace veyra
