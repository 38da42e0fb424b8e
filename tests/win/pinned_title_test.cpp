#include "host/win/pinned_title.h"
#include "test_window.h"
#include "win_test_harness.h"

#include <string>
#include <thread>
#include <vector>

using veyra::win::handlePinnedTitle;
using veyra::win::kWindowTitle;

namespace {

// What the window procedure hands to handlePinnedTitle as the default handling.
WNDPROC defaultProcedure = &DefWindowProcW;

LRESULT CALLBACK pinnedWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (handlePinnedTitle(window, message, wParam, lParam, &result, defaultProcedure)) {
        return result;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

std::wstring windowText(HWND window) {
    wchar_t text[128] = {};
    GetWindowTextW(window, text, 128);
    return text;
}

const wchar_t* textOf(LPARAM lParam) {
    return reinterpret_cast<const wchar_t*>(lParam);
}

// The texts the default handling was asked to set, in order.
std::vector<std::wstring> defaultTexts;

// Default handling that records its text and, the first time, changes the title again from
// inside, as a window hook or the system might.
LRESULT CALLBACK nestingDefaultProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    defaultTexts.emplace_back(textOf(lParam));
    if (defaultTexts.size() == 1) {
        SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Nested"));
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Default handling that only records its text and answers 1234.
LRESULT CALLBACK recordingDefaultProcedure(HWND, UINT, WPARAM, LPARAM lParam) {
    defaultTexts.emplace_back(textOf(lParam));
    return 1234;
}

// The texts the default handling on another thread was asked to set.
std::vector<std::wstring> otherThreadTexts;

LRESULT CALLBACK otherThreadDefaultProcedure(HWND, UINT, WPARAM, LPARAM lParam) {
    otherThreadTexts.emplace_back(textOf(lParam));
    return 0;
}

// Default handling that, while its own thread's flag is up, changes a title on another thread.
LRESULT CALLBACK defaultProcedureStartingAThread(HWND, UINT, WPARAM, LPARAM lParam) {
    defaultTexts.emplace_back(textOf(lParam));
    std::thread other([] {
        LRESULT result = 0;
        handlePinnedTitle(nullptr, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Other thread"),
                          &result, &otherThreadDefaultProcedure);
    });
    other.join();
    return 0;
}

} // namespace

WIN_TEST(everyTitleChangeLeavesThePinnedTitle) {
    defaultProcedure = &DefWindowProcW;
    const veyra::wintest::TestWindow window(&pinnedWindowProcedure);
    WIN_CHECK(window.handle() != nullptr);
    for (const wchar_t* text :
         {L"Other title", L"", L"VeyraV1.1-windows", L"Veyra V1.1", L"\u53f8\u6cd5\u9274\u5b9a"}) {
        WIN_CHECK(SetWindowTextW(window.handle(), text));
        WIN_CHECK(windowText(window.handle()) == kWindowTitle);
        WIN_CHECK(SendMessageW(window.handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ==
                  TRUE);
        WIN_CHECK(windowText(window.handle()) == kWindowTitle);
    }
    WIN_CHECK(std::wstring(kWindowTitle) == L"VeyraV1.1-windows");
}

WIN_TEST(setTextInsideTheDefaultHandlingKeepsItsText) {
    defaultProcedure = &nestingDefaultProcedure;
    defaultTexts.clear();
    const veyra::wintest::TestWindow window(&pinnedWindowProcedure);
    WIN_CHECK(SetWindowTextW(window.handle(), L"Outer"));
    // The nested change was not pinned (and did not recurse); the outer one finished last.
    WIN_CHECK((defaultTexts == std::vector<std::wstring>{kWindowTitle, L"Nested"}));
    WIN_CHECK(windowText(window.handle()) == kWindowTitle);

    // The flag is down again afterwards: the next change is pinned once more.
    defaultProcedure = &recordingDefaultProcedure;
    defaultTexts.clear();
    LRESULT result = 0;
    WIN_CHECK(handlePinnedTitle(window.handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Later"),
                                &result, &recordingDefaultProcedure));
    WIN_CHECK(result == 1234);
    WIN_CHECK((defaultTexts == std::vector<std::wstring>{kWindowTitle}));
    defaultProcedure = &DefWindowProcW;
}

WIN_TEST(setTextFlagBelongsToItsThread) {
    defaultTexts.clear();
    otherThreadTexts.clear();
    LRESULT result = 0;
    WIN_CHECK(handlePinnedTitle(nullptr, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Outer"), &result,
                                &defaultProcedureStartingAThread));
    WIN_CHECK((defaultTexts == std::vector<std::wstring>{kWindowTitle}));
    // While this thread was inside the pinned handling, the other thread's change was pinned.
    WIN_CHECK((otherThreadTexts == std::vector<std::wstring>{kWindowTitle}));
}

WIN_TEST(otherMessagesAreLeftToTheCaller) {
    defaultTexts.clear();
    for (const UINT message : {WM_GETTEXT, WM_GETTEXTLENGTH, WM_SETICON, WM_SIZE, WM_NCCREATE,
                               WM_SETFONT, WM_FONTCHANGE}) {
        LRESULT result = 77;
        WIN_CHECK(!handlePinnedTitle(nullptr, message, 0, reinterpret_cast<LPARAM>(L"x"), &result,
                                     &recordingDefaultProcedure));
        WIN_CHECK(result == 77);
    }
    WIN_CHECK(defaultTexts.empty());
}
