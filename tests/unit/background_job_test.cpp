/*
 * Checks runInBackground from the waiter's side: where the job runs, when its captures are
 * released, how its exception travels and how a pool of one thread orders its work. Jobs report
 * back through plain locals captured by reference, so those locals may be read only after the
 * future has been waited for.
 */
#include "utils/background_job.h"

#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <vector>

using namespace veyra;

TEST(BackgroundJob, RunsOffTheCallingThreadAndReleasesItsCapturesBeforeFinishing) {
    auto shared = std::make_shared<int>(7);
    QThread* ranOn = nullptr;
    int seen = 0;
    // The lambda copies `shared`, so the count is 2 while the job exists; it must be back to 1
    // once the wait returns.
    QFuture<void> future = runInBackground([shared, &ranOn, &seen] {
        ranOn = QThread::currentThread();
        seen = *shared;
    });
    future.waitForFinished();
    EXPECT_NE(ranOn, nullptr);
    EXPECT_NE(ranOn, QThread::currentThread());
    EXPECT_EQ(seen, 7);
    // Whoever waits for the job holds the last reference and frees what it captured.
    EXPECT_EQ(shared.use_count(), 1);
}

TEST(BackgroundJob, AnExceptionReachesTheWaiterUnchanged) {
    QFuture<void> future = runInBackground([] { throw std::runtime_error("题库数据异常"); });
    try {
        future.waitForFinished();
        FAIL() << "no exception";
    } catch (const std::runtime_error& failure) {
        EXPECT_STREQ(failure.what(), "题库数据异常");
    }
}

TEST(BackgroundJob, APoolOfOneThreadRunsItsJobsInOrderOnThatThread) {
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    std::vector<int> order;
    std::vector<QThread*> threads(20, nullptr);
    std::vector<QFuture<void>> futures;
    for (int i = 0; i < 20; ++i) {
        // Nothing guards `order`: only one job at a time may touch it.
        futures.push_back(runInBackground(pool, [i, &order, &threads] {
            // Jobs 0, 3, 6 and so on sleep 2 ms and the rest do not, so with two workers job 1
            // would overtake job 0.
            QThread::usleep(i % 3 == 0 ? 2000 : 0);
            order.push_back(i);
            threads[static_cast<std::size_t>(i)] = QThread::currentThread();
        }));
    }
    // With one thread the last job ends last, so this single wait covers all 20.
    futures.back().waitForFinished();
    std::vector<int> expected(20);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(order, expected);
    EXPECT_NE(threads.front(), QThread::currentThread());
    EXPECT_EQ(std::count(threads.begin(), threads.end(), threads.front()), 20);
}
