#include "utils/background_job.h"

#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using namespace veyra;

TEST(BackgroundJob, RunsOffTheCallingThreadAndReleasesItsCapturesBeforeFinishing) {
    auto shared = std::make_shared<int>(7);
    QThread* ranOn = nullptr;
    int seen = 0;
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
