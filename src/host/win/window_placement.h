#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace veyra::win {

// Caption, system menu and minimise box only: the user can neither resize nor maximise the
// window.
inline constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// The client area in logical pixels (96 DPI), before the frame is added.
inline constexpr int kClientWidth = 390;
inline constexpr int kClientHeight = 844;

// The monitor nearest to this point chooses the DPI; the window is centred on the primary
// screen all the same.
inline constexpr POINT kDpiMonitorPoint = {0, 0};

// Outer position and size of the window in physical pixels.
struct WindowPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const WindowPlacement&) const = default;
};

// The window's placement from the client rectangle already enlarged by the frame, the DPI of the
// chosen monitor and the primary screen's size in pixels: the outer size is the enlarged
// rectangle's size times dpi / 96, truncated; the window is centred, each coordinate truncated
// towards zero (a window larger than the screen gets a negative coordinate).
WindowPlacement placementFor(const RECT& frameAdjustedClient, UINT dpi, SIZE primaryScreen);

// The client rectangle (0, 0, kClientWidth, kClientHeight) enlarged to the outer size of a
// window of kWindowStyle without a menu.
RECT frameAdjustedClientRect();

// The effective DPI of the monitor nearest to the point; 96 when the system cannot tell
// (shcore.dll or its GetDpiForMonitor is missing before Windows 8.1, or the call fails).
UINT monitorDpiNearest(POINT point);

// The primary screen's size in pixels.
SIZE primaryScreenSize();

// The placement for the current monitors, from the three queries above.
WindowPlacement initialWindowPlacement();

// Moves and sizes the window to the placement without changing its Z order or activating it.
bool applyWindowPlacement(HWND window, const WindowPlacement& placement);

} // namespace veyra::win
