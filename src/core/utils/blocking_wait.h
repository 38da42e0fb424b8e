#pragma once

#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>
#include <type_traits>

namespace veyra {

namespace detail {

template <class T>
QCoro::Task<std::optional<T>> resultOrFailure(QCoro::Task<T> task, std::exception_ptr& failure) {
    try {
        co_return co_await task;
    } catch (...) {
        failure = std::current_exception();
        co_return std::nullopt;
    }
}

inline QCoro::Task<bool> completionOrFailure(QCoro::Task<> task, std::exception_ptr& failure) {
    try {
        co_await task;
    } catch (...) {
        failure = std::current_exception();
    }
    co_return true;
}

} // namespace detail

// Runs the event loop until `task` completes and returns its result or throws its exception.
// QCoro::waitFor alone never returns when the task throws: the exception ends its inner
// coroutine before that quits the loop.
template <class T> T blockingWait(QCoro::Task<T> task) {
    std::exception_ptr failure;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor(detail::completionOrFailure(std::move(task), failure));
        if (failure) {
            std::rethrow_exception(failure);
        }
    } else {
        std::optional<T> result =
            QCoro::waitFor(detail::resultOrFailure<T>(std::move(task), failure));
        if (failure) {
            std::rethrow_exception(failure);
        }
        return std::move(*result);
    }
}

} // namespace veyra
