/*
 * Tests the path from the AppsUseLightTheme registry value to a window's title bar: reading the
 * number, choosing dark, light or no change, and applying the choice to a real window. The tests
 * that write the setting share one per-user registry value with the rest of the system, so each
 * holds a ThemeSettingOverride for its whole scope, which saves the value first and restores it on
 * exit. The choice itself and the message filter are checked from tables without touching the
 * registry.
 */
#include "host/win/title_bar_theme.h"
#include "test_window.h"
#include "win_test_harness.h"

#include <optional>
#include <vector>

using veyra::win::TitleBarTheme;

namespace {

// Changes the current user's AppsUseLightTheme value for one test and puts back what was there
// before (or removes it again).
class ThemeSettingOverride {
public:
    ThemeSettingOverride() {
        // Creates the key if the user has none yet, so the tests can also set a value there.
        RegCreateKeyExW(HKEY_CURRENT_USER, veyra::win::kPersonalizeKey, 0, nullptr, 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr);
        DWORD size = 0;
        // With no data buffer this query yields only type and size; the second one fills the
        // resized buffer.
        if (RegQueryValueExW(key_, veyra::win::kAppsUseLightThemeValue, nullptr, &savedType_,
                             nullptr, &size) == ERROR_SUCCESS) {
            saved_.resize(size);
            RegQueryValueExW(key_, veyra::win::kAppsUseLightThemeValue, nullptr, &savedType_,
                             saved_.data(), &size);
            hadValue_ = true;
        }
    }
    ~ThemeSettingOverride() {
        // Restoring uses the saved type and bytes, so a value that was not a DWORD also comes back
        // as it was.
        if (hadValue_) {
            RegSetValueExW(key_, veyra::win::kAppsUseLightThemeValue, 0, savedType_, saved_.data(),
                           static_cast<DWORD>(saved_.size()));
        } else {
            remove();
        }
        RegCloseKey(key_);
    }
    // A copy would restore the value and close the same key twice.
    ThemeSettingOverride(const ThemeSettingOverride&) = delete;
    ThemeSettingOverride& operator=(const ThemeSettingOverride&) = delete;

    bool opened() const { return key_ != nullptr; }

    bool setNumber(DWORD value) {
        return RegSetValueExW(key_, veyra::win::kAppsUseLightThemeValue, 0, REG_DWORD,
                              reinterpret_cast<const BYTE*>(&value),
                              sizeof(value)) == ERROR_SUCCESS;
    }
    bool setText(const wchar_t* text) {
        // The size is in bytes and includes the terminator: L"0" takes (1 + 1) * 2 = 4 bytes, as
        // many as a DWORD, so only the type tells them apart.
        return RegSetValueExW(key_, veyra::win::kAppsUseLightThemeValue, 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(text),
                              static_cast<DWORD>((lstrlenW(text) + 1) * sizeof(wchar_t))) ==
               ERROR_SUCCESS;
    }
    // The result is ignored because the value may already be gone, as when the destructor runs
    // after a test removed it.
    void remove() { RegDeleteValueW(key_, veyra::win::kAppsUseLightThemeValue); }

private:
    HKEY key_ = nullptr;
    bool hadValue_ = false;
    DWORD savedType_ = 0;
    std::vector<BYTE> saved_;
};

} // namespace

WIN_TEST(darkTitleBarOnlyForASettingOfZero) {
    struct Case {
        std::optional<DWORD> setting;
        std::optional<bool> dark;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt}, {0u, true}, {1u, false}, {2u, false}, {0xffffffffu, false},
    };
    for (const Case& c : cases) {
        WIN_CHECK(veyra::win::darkTitleBarFor(c.setting) == c.dark);
    }
}

WIN_TEST(settingIsReadFromTheCurrentUsersRegistry) {
    ThemeSettingOverride setting;
    WIN_CHECK(setting.opened());

    struct Case {
        DWORD value;
        bool light;
    };
    // 7 shows that the raw number is returned unchanged while any nonzero one counts as light.
    for (const Case c : {Case{0, false}, Case{1, true}, Case{7, true}}) {
        WIN_CHECK(setting.setNumber(c.value));
        WIN_CHECK(veyra::win::appsUseLightThemeValue() == c.value);
        WIN_CHECK(veyra::win::appsUseLightTheme() == c.light);
    }

    setting.remove();
    WIN_CHECK(!veyra::win::appsUseLightThemeValue().has_value());
    WIN_CHECK(!veyra::win::appsUseLightTheme().has_value());

    // Only a 32-bit number counts; text that looks like one does not.
    WIN_CHECK(setting.setText(L"0"));
    WIN_CHECK(!veyra::win::appsUseLightThemeValue().has_value());
    WIN_CHECK(!veyra::win::appsUseLightTheme().has_value());
}

WIN_TEST(titleBarOfARealWindowFollowsTheSetting) {
    // Declared before the window, so the window is destroyed before the setting is restored.
    ThemeSettingOverride setting;
    const veyra::wintest::TestWindow window;
    WIN_CHECK(window.handle() != nullptr);

    // Wine's window manager accepts the attribute (and does not draw it), so what shows here is
    // the choice made from the setting and that the call goes through.
    WIN_CHECK(setting.setNumber(0));
    WIN_CHECK(veyra::win::applyTitleBarTheme(window.handle()) == TitleBarTheme::Dark);
    WIN_CHECK(setting.setNumber(1));
    WIN_CHECK(veyra::win::applyTitleBarTheme(window.handle()) == TitleBarTheme::Light);
    // Without a setting the title bar is left alone, which differs from choosing light.
    setting.remove();
    WIN_CHECK(veyra::win::applyTitleBarTheme(window.handle()) == TitleBarTheme::Unchanged);

    WIN_CHECK(veyra::win::setDarkTitleBar(window.handle(), true));
    WIN_CHECK(veyra::win::setDarkTitleBar(window.handle(), false));
}

WIN_TEST(onlyTheColorizationChangeReappliesTheTheme) {
    struct Case {
        UINT message;
        bool colorizationChanged;
    };
    const Case cases[] = {
        {WM_DWMCOLORIZATIONCOLORCHANGED, true},
        {WM_SETTINGCHANGE, false},
        {WM_THEMECHANGED, false},
        {WM_SYSCOLORCHANGE, false},
        {WM_DWMCOMPOSITIONCHANGED, false},
        {WM_SETTEXT, false},
    };
    for (const Case& c : cases) {
        WIN_CHECK(veyra::win::isColorizationChangedMessage(c.message) == c.colorizationChanged);
    }
}
