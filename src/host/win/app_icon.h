#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace veyra::win {

// The executable's icon group (veyra_app.rc), drawn at each of these sizes.
inline constexpr WORD kAppIconId = 1;
inline constexpr int kAppIconSizes[] = {16, 32, 48, 64, 128};

// The application icon at size × size pixels from this executable's icon group, the system
// picking the closest image; the caller destroys it with DestroyIcon. Null when the executable
// has no such icon.
HICON loadAppIcon(int size);

// Sets the window's small icon (the system's small-icon size) and large icon (the system's
// icon size) from the icon group; both shared, so they need no destroying. False when either
// cannot be loaded.
bool setWindowIconsFromAppIcon(HWND window);

} // namespace veyra::win
