#include "host/win/window_placement.h"
#include "test_window.h"
#include "win_test_harness.h"

#include <cstdio>

using veyra::win::WindowPlacement;

WIN_TEST(placementScalesTheFrameAndCentresOnThePrimaryScreen) {
    struct Case {
        RECT adjusted;
        UINT dpi;
        SIZE screen;
        WindowPlacement placement;
    };
    // A frame of 3 px at the sides and bottom and 26 px on top: 396 × 873 at 96 DPI.
    const RECT frame = {-3, -26, 393, 847};
    const Case cases[] = {
        // At 96 DPI the outer size is the enlarged rectangle, the client area 390 × 844;
        // (1080 - 873) / 2 = 103.5 is truncated.
        {frame, 96, {1920, 1080}, {762, 103, 396, 873}},
        {{0, 0, 390, 844}, 96, {1920, 1080}, {765, 118, 390, 844}},
        // At 144 DPI both sides grow by half: 873 × 1.5 = 1309.5 is truncated.
        {frame, 144, {2880, 1620}, {1143, 155, 594, 1309}},
        {{-8, -31, 398, 852}, 120, {2560, 1440}, {1026, 168, 507, 1103}},
        // 396 × 104 / 96 is exactly 429 (a double scale factor would give 428.99...).
        {frame, 104, {1920, 1080}, {745, 67, 429, 945}},
        // Larger than the screen: negative positions truncated towards zero, not down.
        {frame, 144, {1280, 720}, {343, -294, 594, 1309}},
        {frame, 144, {501, 2000}, {-46, 345, 594, 1309}},
        {frame, 192, {1920, 1080}, {564, -333, 792, 1746}},
    };
    for (const Case& c : cases) {
        const WindowPlacement placement = veyra::win::placementFor(c.adjusted, c.dpi, c.screen);
        WIN_CHECK(placement == c.placement);
        if (!(placement == c.placement)) {
            std::printf("  at %u DPI on %ldx%ld: got %d,%d %dx%d\n", c.dpi, c.screen.cx,
                        c.screen.cy, placement.x, placement.y, placement.width, placement.height);
        }
    }
}

WIN_TEST(frameEnlargesTheClientRectangle) {
    const RECT rect = veyra::win::frameAdjustedClientRect();
    // A caption above, an equal border on the other three sides, no menu.
    const LONG border = -rect.left;
    WIN_CHECK(border >= 0);
    WIN_CHECK(rect.right == veyra::win::kClientWidth + border);
    WIN_CHECK(rect.bottom == veyra::win::kClientHeight + border);
    WIN_CHECK(-rect.top > border);

    RECT expected = {0, 0, 390, 844};
    AdjustWindowRect(&expected, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, FALSE);
    WIN_CHECK(EqualRect(&rect, &expected));
}

WIN_TEST(initialPlacementComesFromThePrimaryMonitor) {
    // Wine's default prefix reports 96 DPI for its one monitor.
    WIN_CHECK(veyra::win::monitorDpiNearest(veyra::win::kDpiMonitorPoint) == 96);
    const SIZE screen = veyra::win::primaryScreenSize();
    WIN_CHECK(screen.cx == GetSystemMetrics(SM_CXSCREEN));
    WIN_CHECK(screen.cy == GetSystemMetrics(SM_CYSCREEN));
    WIN_CHECK(screen.cx > 0 && screen.cy > 0);

    const RECT rect = veyra::win::frameAdjustedClientRect();
    const WindowPlacement placement = veyra::win::initialWindowPlacement();
    WIN_CHECK(placement.width == rect.right - rect.left);
    WIN_CHECK(placement.height == rect.bottom - rect.top);
    WIN_CHECK(placement.x == (screen.cx - placement.width) / 2);
    WIN_CHECK(placement.y == (screen.cy - placement.height) / 2);
}

WIN_TEST(placementAppliesToARealWindow) {
    const veyra::wintest::TestWindow window;
    WIN_CHECK(window.handle() != nullptr);
    const RECT frame = veyra::win::frameAdjustedClientRect();
    const LONG frameWidth = (frame.right - frame.left) - veyra::win::kClientWidth;
    const LONG frameHeight = (frame.bottom - frame.top) - veyra::win::kClientHeight;

    // A placement that fits the screen is taken as it is.
    const WindowPlacement small = {10, 20, 300, 400};
    WIN_CHECK(veyra::win::applyWindowPlacement(window.handle(), small));
    RECT outer = {};
    RECT client = {};
    GetWindowRect(window.handle(), &outer);
    GetClientRect(window.handle(), &client);
    WIN_CHECK(outer.left == 10 && outer.top == 20 && outer.right == 310 && outer.bottom == 420);
    WIN_CHECK(client.right == 300 - frameWidth && client.bottom == 400 - frameHeight);

    // The real placement gives the 390 px wide client area. Its height is 844 unless the
    // system limits a window to its largest tracking size, as wine's 1024 × 768 screen does.
    const WindowPlacement placement = veyra::win::initialWindowPlacement();
    WIN_CHECK(veyra::win::applyWindowPlacement(window.handle(), placement));
    GetWindowRect(window.handle(), &outer);
    GetClientRect(window.handle(), &client);
    WIN_CHECK(outer.left == placement.x && outer.top == placement.y);
    WIN_CHECK(outer.right - outer.left == placement.width);
    WIN_CHECK(client.right == veyra::win::kClientWidth);
    const int largestHeight = GetSystemMetrics(SM_CYMAXTRACK);
    if (placement.height <= largestHeight) {
        WIN_CHECK(client.bottom == veyra::win::kClientHeight);
    } else {
        WIN_CHECK(outer.bottom - outer.top == largestHeight);
    }
}
