/*
 * Compares two renderings of a duration with tables of expected texts: a countdown that rounds up,
 * and a wording that rounds down. Both show a negative duration as zero.
 */
#include "utils/duration_text.h"

#include <gtest/gtest.h>

using namespace veyra;
using namespace std::chrono_literals;

TEST(DurationText, TheCountdownRoundsUpToWholeSecondsAndShowsHoursOnlyWhenThereAreAny) {
    // Rounding comes before splitting into fields, so it carries: 59 s + 1 ms becomes 60 s, shown
    // as 01:00, and 60 min - 1 ms becomes 1:00:00.
    const struct {
        std::chrono::milliseconds remaining;
        const char* shown;
    } cases[] = {
        {0ms, "00:00"},
        {-5s, "00:00"},
        {1ms, "00:01"},
        {999ms, "00:01"},
        {1s, "00:01"},
        {59s + 1ms, "01:00"},
        {5min, "05:00"},
        {59min + 59s, "59:59"},
        {60min - 1ms, "1:00:00"},
        {1h, "1:00:00"},
        {2h + 5min + 9s, "2:05:09"},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(countdownText(each.remaining), QString::fromUtf8(each.shown))
            << each.remaining.count();
    }
}

TEST(DurationText, ASpanInWordsIsRoundedDownToTheSecond) {
    // Leftover milliseconds are dropped, so 9 s + 999 ms still reads 09.
    const struct {
        std::chrono::milliseconds span;
        const char* shown;
    } cases[] = {
        {0ms, "00分00秒"},
        {999ms, "00分00秒"},
        {9s, "00分09秒"},
        {5min + 9s, "05分09秒"},
        {59min + 59s, "59分59秒"},
        {1h, "1小时00分00秒"},
        {1h + 5min + 9s + 999ms, "1小时05分09秒"},
        {-3s, "00分00秒"},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(durationWords(each.span), QString::fromUtf8(each.shown)) << each.span.count();
    }
}
