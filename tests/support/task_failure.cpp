/*
 * Turns the exception that escapes a blocking wait on a task into a value.
 */
#include "support/task_failure.h"

#include "utils/blocking_wait.h"

namespace veyra::test {

std::exception_ptr failureOf(QCoro::Task<> task) {
    try {
        blockingWait(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace veyra::test
