/*
 * Loads the icon with resource id kAppIconId from the running executable's module, either as the
 * caller's own copy or as shared handles that are sent to a window.
 */
#include "host/win/app_icon.h"

namespace veyra::win {

namespace {

HICON loadIcon(int size, UINT flags) {
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kAppIconId),
                                         IMAGE_ICON, size, size, flags));
}

} // namespace

HICON loadAppIcon(int size) {
    return loadIcon(size, LR_DEFAULTCOLOR);
}

bool setWindowIconsFromAppIcon(HWND window) {
    const HICON smallIcon = loadIcon(GetSystemMetrics(SM_CXSMICON), LR_SHARED);
    const HICON largeIcon = loadIcon(GetSystemMetrics(SM_CXICON), LR_SHARED);
    // Both handles are checked before either message goes out, so a failure leaves the window's
    // two icons as they were.
    if (smallIcon == nullptr || largeIcon == nullptr) {
        return false;
    }
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(largeIcon));
    return true;
}

} // namespace veyra::win
