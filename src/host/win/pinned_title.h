#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace veyra::win {

// The main window's title; no blank between the name and the version.
inline constexpr wchar_t kWindowTitle[] = L"VeyraV1.1-windows";

// Keeps the window title at kWindowTitle whoever tries to change it. Call it first from the
// window's message handling: for WM_SETTEXT it performs the default handling with the fixed
// title in place of the requested text, stores the default handling's result in *result and
// returns true; for any other message it returns false and leaves *result alone.
//
// A set-text message that arrives while one is already being handled on this thread (a
// per-thread flag) gets the default handling with its own text, so that the default handling
// can never recurse into itself. defaultProcedure is the default handling; tests replace it.
bool handlePinnedTitle(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result,
                       WNDPROC defaultProcedure = &DefWindowProcW);

} // namespace veyra::win
