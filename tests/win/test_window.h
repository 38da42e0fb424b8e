#pragma once

// A real top-level window for the tests, hidden, of the main window's style, with a window
// procedure of the test's choosing; destroyed at the end of the scope.

#include "host/win/window_placement.h"

#include <cstdint>
#include <string>
#include <windows.h>

namespace veyra::wintest {

class TestWindow {
public:
    explicit TestWindow(WNDPROC procedure = &DefWindowProcW) {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        // One class per window procedure.
        className_ =
            L"veyra_test_window_" + std::to_wstring(reinterpret_cast<std::uintptr_t>(procedure));
        windowClass.lpszClassName = className_.c_str();
        RegisterClassW(&windowClass);
        window_ =
            CreateWindowExW(0, windowClass.lpszClassName, L"test window", veyra::win::kWindowStyle,
                            0, 0, 200, 200, nullptr, nullptr, windowClass.hInstance, nullptr);
    }
    ~TestWindow() {
        if (window_ != nullptr) {
            DestroyWindow(window_);
        }
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND handle() const { return window_; }

private:
    std::wstring className_;
    HWND window_ = nullptr;
};

} // namespace veyra::wintest
