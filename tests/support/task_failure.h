#pragma once

#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>

namespace veyra::test {

// Runs a task to its end on a nested event loop and hands back its failure, or nullptr.
// (blockingWait, but for tests that inspect the failure rather than catch it.)
std::exception_ptr failureOf(QCoro::Task<> task);

// The failure as an E, or nothing when there is none or it is of another type.
template <class E> std::optional<E> failureAs(const std::exception_ptr& failure) {
    if (!failure) {
        return std::nullopt;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const E& error) {
        return error;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace veyra::test
