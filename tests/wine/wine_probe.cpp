// A small Windows program that the wine tests run beside veyra_app.exe to look at its windows
// and act as the candidate's keyboard and mouse would, through the system's own calls.
//
//   wine_probe window TITLE SECONDS   waits for a visible top-level window with the title; prints
//                                     "client W H", "outer W H", "position X Y", "dpi D" and
//                                     "screen W H"
//   wine_probe type TITLE KEYS...     brings the window forward and types each KEYS argument:
//                                     "{TAB}", "{ENTER}", "{WAIT}" (half a second) or text
//   wine_probe close TITLE            asks the window to close, as its close button does
//   wine_probe absent TITLE SECONDS   succeeds once no window with the title is left
//   wine_probe capture TITLE FILE     writes what the screen shows of the window's client area
//                                     to FILE as a 24-bit BMP
//
// Exit code 0 on success, 1 when the window is not found in time, 2 on wrong arguments.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>
#include <windows.h>

namespace {

struct Search {
    const wchar_t* title;
    HWND found;
};

BOOL CALLBACK matchTitle(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<Search*>(parameter);
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    if (IsWindowVisible(window) && std::wcscmp(text, search->title) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND visibleWindow(const wchar_t* title) {
    Search search{title, nullptr};
    EnumWindows(&matchTitle, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND waitForWindow(const wchar_t* title, double seconds) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
    for (;;) {
        if (HWND window = visibleWindow(title)) {
            return window;
        }
        if (GetTickCount64() >= end) {
            return nullptr;
        }
        Sleep(100);
    }
}

void sendKey(WORD virtualKey) {
    INPUT inputs[2] = {};
    inputs[0].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = virtualKey;
    inputs[1] = inputs[0];
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, inputs, sizeof(INPUT));
}

void sendText(const std::wstring& text) {
    for (const wchar_t character : text) {
        INPUT inputs[2] = {};
        inputs[0].type = INPUT_KEYBOARD;
        inputs[0].ki.wScan = character;
        inputs[0].ki.dwFlags = KEYEVENTF_UNICODE;
        inputs[1] = inputs[0];
        inputs[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
        SendInput(2, inputs, sizeof(INPUT));
        Sleep(20);
    }
}

int describe(HWND window) {
    RECT client = {};
    RECT outer = {};
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);
    std::printf("client %ld %ld\n", client.right - client.left, client.bottom - client.top);
    std::printf("outer %ld %ld\n", outer.right - outer.left, outer.bottom - outer.top);
    std::printf("position %ld %ld\n", outer.left, outer.top);
    const HDC screen = GetDC(nullptr);
    std::printf("dpi %d\n", GetDeviceCaps(screen, LOGPIXELSX));
    ReleaseDC(nullptr, screen);
    std::printf("screen %d %d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    return 0;
}

// The client area as the screen shows it, bottom-up rows of 24-bit pixels, as a BMP file.
int capture(HWND window, const wchar_t* path) {
    RECT client = {};
    GetClientRect(window, &client);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    if (width <= 0 || height <= 0) {
        return 1;
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    void* pixels = nullptr;
    const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    const bool copied =
        BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY | CAPTUREBLT);
    GdiFlush();
    const DWORD stride = ((static_cast<DWORD>(width) * 3 + 3) / 4) * 4;
    const DWORD imageSize = stride * static_cast<DWORD>(height);
    BITMAPFILEHEADER header = {};
    header.bfType = 0x4D42;
    header.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    header.bfSize = header.bfOffBits + imageSize;
    info.bmiHeader.biSizeImage = imageSize;
    bool written = false;
    FILE* file = nullptr;
    if (copied && _wfopen_s(&file, path, L"wb") == 0 && file != nullptr) {
        written = std::fwrite(&header, sizeof(header), 1, file) == 1 &&
                  std::fwrite(&info.bmiHeader, sizeof(BITMAPINFOHEADER), 1, file) == 1 &&
                  std::fwrite(pixels, imageSize, 1, file) == 1;
        written = std::fclose(file) == 0 && written;
    }
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return written ? 0 : 1;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    SetProcessDPIAware();
    if (argc < 3) {
        return 2;
    }
    const std::wstring command = argv[1];
    const wchar_t* title = argv[2];
    if (command == L"window" && argc == 4) {
        HWND window = waitForWindow(title, std::wcstod(argv[3], nullptr));
        return window ? describe(window) : 1;
    }
    if (command == L"absent" && argc == 4) {
        const ULONGLONG end =
            GetTickCount64() + static_cast<ULONGLONG>(std::wcstod(argv[3], nullptr) * 1000);
        while (visibleWindow(title) != nullptr) {
            if (GetTickCount64() >= end) {
                return 1;
            }
            Sleep(100);
        }
        return 0;
    }
    HWND window = waitForWindow(title, 10);
    if (window == nullptr) {
        return 1;
    }
    if (command == L"capture" && argc == 4) {
        return capture(window, argv[3]);
    }
    if (command == L"close") {
        PostMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    }
    if (command == L"type") {
        SetForegroundWindow(window);
        SetActiveWindow(window);
        Sleep(300);
        for (int index = 3; index < argc; ++index) {
            const std::wstring keys = argv[index];
            if (keys == L"{TAB}") {
                sendKey(VK_TAB);
            } else if (keys == L"{ENTER}") {
                sendKey(VK_RETURN);
            } else if (keys == L"{WAIT}") {
                Sleep(500);
            } else {
                sendText(keys);
            }
            Sleep(100);
        }
        return 0;
    }
    return 2;
}
