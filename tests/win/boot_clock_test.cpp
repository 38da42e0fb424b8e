/*
 * Checks that successive boot-clock readings never decrease and that the first lies within a
 * second of GetTickCount64.
 */
#include "platform/win/boot_clock.h"
#include "win_test_harness.h"

#include <windows.h>

WIN_TEST(bootClockNeverGoesBackAndKeepsPaceWithTheTickCount) {
    const std::uint64_t first = veyra::win::millisecondsSinceBoot();
    const ULONGLONG ticks = GetTickCount64();
    std::uint64_t previous = first;
    // Many readings in a row: none smaller than the one before.
    for (int reading = 0; reading < 100000; ++reading) {
        const std::uint64_t now = veyra::win::millisecondsSinceBoot();
        WIN_CHECK(now >= previous);
        previous = now;
    }
    WIN_CHECK(first > 0);
    // Comparing first keeps the unsigned subtraction from wrapping; ticks was read after first.
    WIN_CHECK(ticks >= first && ticks - first < 1000);
}
