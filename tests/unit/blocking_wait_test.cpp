/*
 * Checks that blockingWait carries a coroutine to its end and then hands back its value or
 * rethrows its exception. The tasks suspend on a zero timer first, so no outcome is ready when the
 * wait starts.
 */
#include "utils/blocking_wait.h"

#include <QTimer>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>
#include <stdexcept>

namespace {

// Completes only after a pass of the event loop, so the wait really runs the loop.
QCoro::Task<> nextLoopPass() {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await qCoro(timer).waitForTimeout();
}

QCoro::Task<int> answerLater(int value) {
    co_await nextLoopPass();
    co_return value;
}

QCoro::Task<int> failLater() {
    co_await nextLoopPass();
    throw std::runtime_error("failed after waiting");
}

QCoro::Task<> failLaterWithoutValue() {
    co_await nextLoopPass();
    throw std::logic_error("no value either");
}

} // namespace

TEST(BlockingWait, ReturnsTheResult) {
    EXPECT_EQ(veyra::blockingWait(answerLater(42)), 42);
    // A task without a value must also compile and complete, with nothing to return.
    EXPECT_NO_THROW(veyra::blockingWait(nextLoopPass()));
}

TEST(BlockingWait, RethrowsTheTasksException) {
    EXPECT_THROW(veyra::blockingWait(failLater()), std::runtime_error);
    EXPECT_THROW(veyra::blockingWait(failLaterWithoutValue()), std::logic_error);
}
