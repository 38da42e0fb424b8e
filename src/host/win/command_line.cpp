/*
 * Turns a UTF-16 command line into UTF-8 arguments: the system splits the line, then each piece
 * after the first is converted strictly.
 */
#include "host/win/command_line.h"

#include <climits>
#include <memory>

// windows.h must come before the other system headers.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

namespace veyra::win {

std::optional<std::string> utf8FromUtf16(std::wstring_view text) {
    // WideCharToMultiByte fails on a length of zero, so without this case empty text would be
    // reported as invalid.
    if (text.empty()) {
        return std::string();
    }
    if (text.size() > static_cast<std::size_t>(INT_MAX)) {
        return std::nullopt;
    }
    const int length = static_cast<int>(text.size());
    // This call only measures. Because the length is passed explicitly, no terminator is counted
    // and the size is exactly that of the string.
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length,
                                         nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        return std::nullopt;
    }
    std::string utf8(static_cast<std::size_t>(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, utf8.data(), size,
                            nullptr, nullptr) != size) {
        return std::nullopt;
    }
    return utf8;
}

std::vector<std::string> commandLineArguments(const wchar_t* commandLine) {
    std::vector<std::string> arguments;
    if (commandLine == nullptr) {
        return arguments;
    }
    int count = 0;
    // The pointers and their texts share one block, so a single LocalFree releases both, after the
    // loop has made its copies.
    const std::unique_ptr<LPWSTR, decltype(&LocalFree)> split(
        CommandLineToArgvW(commandLine, &count), &LocalFree);
    if (!split) {
        return arguments;
    }
    for (int i = 1; i < count; ++i) {
        arguments.push_back(utf8FromUtf16(split.get()[i]).value_or(std::string()));
    }
    return arguments;
}

std::vector<std::string> processCommandLineArguments() {
    return commandLineArguments(GetCommandLineW());
}

} // namespace veyra::win
