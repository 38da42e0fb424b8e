/*
 * Works out where the window goes: the client size is enlarged by the frame, scaled to the
 * monitor's DPI and centred on the primary screen. The calculation itself makes no system calls,
 * so it can be checked with plain numbers.
 */
#include "host/win/window_placement.h"

#include <cstdint>
#include <shellscalingapi.h>

namespace veyra::win {

namespace {

// Scales in integers: dpi / 96 as a double is inexact for most DPIs (100 / 96 among them),
// and truncating a product just below a whole number would lose a pixel.
int scaled(LONG length, UINT dpi) {
    // Multiplying before dividing keeps the fraction until the end: 390 at 144 DPI is 56160 / 96 =
    // 585. The 64-bit product cannot overflow.
    return static_cast<int>(static_cast<std::int64_t>(length) * dpi / USER_DEFAULT_SCREEN_DPI);
}

using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, MONITOR_DPI_TYPE, UINT*, UINT*);

} // namespace

WindowPlacement placementFor(const RECT& frameAdjustedClient, UINT dpi, SIZE primaryScreen) {
    WindowPlacement placement;
    placement.width = scaled(frameAdjustedClient.right - frameAdjustedClient.left, dpi);
    placement.height = scaled(frameAdjustedClient.bottom - frameAdjustedClient.top, dpi);
    // On a screen 1920 wide, a width of 600 gives x = 660. A height of 1300 on a screen 1080 high
    // gives y = -110.
    placement.x = (static_cast<int>(primaryScreen.cx) - placement.width) / 2;
    placement.y = (static_cast<int>(primaryScreen.cy) - placement.height) / 2;
    return placement;
}

RECT frameAdjustedClientRect() {
    RECT rect = {0, 0, kClientWidth, kClientHeight};
    // The frame grows outwards, so left and top become negative; the outer size is therefore right
    // minus left and bottom minus top.
    AdjustWindowRect(&rect, kWindowStyle, FALSE);
    return rect;
}

UINT monitorDpiNearest(POINT point) {
    const HMODULE shcore = LoadLibraryW(L"shcore.dll");
    if (shcore == nullptr) {
        return USER_DEFAULT_SCREEN_DPI;
    }
    // This default stands unless the query succeeds with a DPI above zero.
    UINT dpi = USER_DEFAULT_SCREEN_DPI;
    // Cast through the generic function type, which the compiler accepts for any other.
    const auto getDpiForMonitor = reinterpret_cast<GetDpiForMonitorFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(shcore, "GetDpiForMonitor")));
    if (getDpiForMonitor != nullptr) {
        const HMONITOR monitor = MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
        UINT dpiX = 0;
        UINT dpiY = 0;
        if (SUCCEEDED(getDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) && dpiX > 0) {
            dpi = dpiX;
        }
    }
    // The function pointer is invalid once the library is released, so this comes after its last
    // use.
    FreeLibrary(shcore);
    return dpi;
}

SIZE primaryScreenSize() {
    return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

WindowPlacement initialWindowPlacement() {
    return placementFor(frameAdjustedClientRect(), monitorDpiNearest(kDpiMonitorPoint),
                        primaryScreenSize());
}

bool applyWindowPlacement(HWND window, const WindowPlacement& placement) {
    return SetWindowPos(window, nullptr, placement.x, placement.y, placement.width,
                        placement.height, SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

} // namespace veyra::win
