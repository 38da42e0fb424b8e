/*
 * Answers WM_SETTEXT with the fixed title, while a thread-local flag marks the time that the
 * default procedure is running.
 */
#include "host/win/pinned_title.h"

namespace veyra::win {

namespace {

thread_local bool settingText = false;

class SettingTextFlag {
public:
    SettingTextFlag() { settingText = true; }
    ~SettingTextFlag() { settingText = false; }
    SettingTextFlag(const SettingTextFlag&) = delete;
    SettingTextFlag& operator=(const SettingTextFlag&) = delete;
};

} // namespace

bool handlePinnedTitle(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result,
                       WNDPROC defaultProcedure) {
    if (message != WM_SETTEXT) {
        return false;
    }
    if (settingText) {
        *result = defaultProcedure(window, message, wParam, lParam);
        return true;
    }
    // The guard has to outlive the default call below. A nested message returns above without
    // making a guard, so it cannot clear the flag early.
    const SettingTextFlag flag;
    *result = defaultProcedure(window, message, wParam, reinterpret_cast<LPARAM>(kWindowTitle));
    return true;
}

} // namespace veyra::win
