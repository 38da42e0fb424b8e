/*
 * Reads the user's setting from the registry, maps it to a dark or light flag and hands that to
 * the window manager. A setting that cannot be read ends the work before the window is touched.
 */
#include "host/win/title_bar_theme.h"

#include <dwmapi.h>

namespace veyra::win {

std::optional<DWORD> appsUseLightThemeValue() {
    DWORD value = 0;
    DWORD size = sizeof(value);
    // The type filter makes a value of any other registry type fail, so the number is used only
    // when it was stored as a DWORD.
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kAppsUseLightThemeValue,
                                        RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return value;
}

std::optional<bool> appsUseLightTheme() {
    const std::optional<DWORD> value = appsUseLightThemeValue();
    if (!value) {
        return std::nullopt;
    }
    return *value != 0;
}

std::optional<bool> darkTitleBarFor(std::optional<DWORD> appsUseLightThemeValue) {
    if (!appsUseLightThemeValue) {
        return std::nullopt;
    }
    // The sense is inverted here: a setting of 1 (light) gives false, and 0 gives true.
    return *appsUseLightThemeValue == 0;
}

bool setDarkTitleBar(HWND window, bool dark) {
    // The attribute is read as a four-byte BOOL, so a C++ bool must not be passed directly.
    const BOOL value = dark ? TRUE : FALSE;
    return SUCCEEDED(
        DwmSetWindowAttribute(window, kImmersiveDarkModeAttribute, &value, sizeof(value)));
}

TitleBarTheme applyTitleBarTheme(HWND window) {
    const std::optional<bool> dark = darkTitleBarFor(appsUseLightThemeValue());
    if (!dark) {
        return TitleBarTheme::Unchanged;
    }
    if (!setDarkTitleBar(window, *dark)) {
        return TitleBarTheme::Refused;
    }
    return *dark ? TitleBarTheme::Dark : TitleBarTheme::Light;
}

bool isColorizationChangedMessage(UINT message) {
    return message == WM_DWMCOLORIZATIONCOLORCHANGED;
}

} // namespace veyra::win
