/*
 * Reads the clock in a busy loop for about 30 ms and compares the span with a QElapsedTimer
 * started just before.
 */
#include "platform/monotonic_clock.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace veyra;
using namespace std::chrono_literals;

TEST(MonotonicClock, NeverGoesBackAndKeepsPaceWithTheSystemsMonotonicClock) {
    QElapsedTimer reference;
    reference.start();
    const std::chrono::milliseconds first = monotonicTimeIncludingSleep();
    EXPECT_GT(first, 0ms);
    std::chrono::milliseconds last = first;
    // Busy for a measurable while: reading the clock costs nothing, so read it many times.
    while (reference.elapsed() < 30) {
        const std::chrono::milliseconds now = monotonicTimeIncludingSleep();
        ASSERT_GE(now, last);
        last = now;
    }
    const qint64 referenceSpan = reference.elapsed();
    const std::chrono::milliseconds span = monotonicTimeIncludingSleep() - first;
    // Whole milliseconds can lose one to rounding, hence 29 and not 30. The extra 50 allows for a
    // pause between the two final readings.
    EXPECT_GE(span.count(), 29);
    EXPECT_LE(span.count(), referenceSpan + 50);
}
