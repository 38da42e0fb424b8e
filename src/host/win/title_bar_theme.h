#pragma once

#include <optional>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace veyra::win {

// Where Windows keeps the user's choice between light and dark apps (a 32-bit number, 0 for
// dark). Only the title bar follows it; the application's own pages are always light.
inline constexpr wchar_t kPersonalizeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
inline constexpr wchar_t kAppsUseLightThemeValue[] = L"AppsUseLightTheme";

// DWMWA_USE_IMMERSIVE_DARK_MODE; older SDK headers (MinGW's among them) do not name it.
inline constexpr DWORD kImmersiveDarkModeAttribute = 20;

// The current user's "AppsUseLightTheme" number; nothing when it is missing or not a 32-bit
// number.
std::optional<DWORD> appsUseLightThemeValue();

// Whether apps should be light (any number but 0); nothing when the setting cannot be read.
std::optional<bool> appsUseLightTheme();

// The dark-mode attribute for a setting value: dark for 0, light for any other number, and
// nothing (leave the title bar as the system draws it) when the value could not be read.
std::optional<bool> darkTitleBarFor(std::optional<DWORD> appsUseLightThemeValue);

// Sets the window's immersive dark mode attribute; false when the window manager refuses it
// (Windows 10 before 20H1 knows the attribute by another number).
bool setDarkTitleBar(HWND window, bool dark);

enum class TitleBarTheme {
    Unchanged, // the setting could not be read, so nothing was set
    Dark,
    Light,
    Refused, // the window manager did not accept the attribute
};

// Makes the window's title bar follow the current light or dark app setting.
TitleBarTheme applyTitleBarTheme(HWND window);

// Whether the message tells that the system colours changed (WM_DWMCOLORIZATIONCOLORCHANGED),
// after which the title bar theme is applied again.
bool isColorizationChangedMessage(UINT message);

} // namespace veyra::win
