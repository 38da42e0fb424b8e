#include "support/task_failure.h"

namespace veyra::test {

namespace {

// A task's failure, boxed: QCoro keeps a task's result beside its own exception_ptr slot.
struct TaskEnd {
    std::exception_ptr failure;
};

QCoro::Task<TaskEnd> captureFailure(QCoro::Task<> task) {
    try {
        co_await task;
    } catch (...) {
        co_return TaskEnd{std::current_exception()};
    }
    co_return TaskEnd{};
}

} // namespace

std::exception_ptr failureOf(QCoro::Task<> task) {
    return QCoro::waitFor(captureFailure(std::move(task))).failure;
}

} // namespace veyra::test
