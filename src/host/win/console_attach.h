#pragma once

#include <cstdio>
#include <functional>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace veyra::win {

// The system and C runtime calls that attaching a console makes, replaceable so that every
// fallback can be exercised.
struct ConsoleCalls {
    std::function<BOOL(DWORD processId)> attachConsole;
    std::function<BOOL()> isDebuggerPresent;
    std::function<BOOL()> allocConsole;
    // Reopens the stream on the path with the mode; false when it could not.
    std::function<bool(const wchar_t* path, const wchar_t* mode, FILE* stream)> reopen;
    std::function<int(FILE* stream)> descriptorOf;
    // Makes descriptor `to` refer to what `from` refers to; 0 on success.
    std::function<int(int from, int to)> duplicateDescriptor;
    // Brings the C++ standard streams back in step with the reopened C files.
    std::function<void()> resynchroniseStreams;
};

// The real calls: AttachConsole, IsDebuggerPresent, AllocConsole, _wfreopen_s, _fileno, _dup2,
// and std::ios::sync_with_stdio with the standard streams' error states cleared.
ConsoleCalls systemConsoleCalls();

enum class ConsoleSource {
    None,      // no console was attached here (none to attach to, or the process had one)
    Parent,    // the console of the process that started this one, output reopened on it
    Allocated, // a new console, with the standard output and error reopened on it
};

// Gives a GUI program a console to write to: the parent process's console when it was started
// from one; otherwise, only when a debugger is attached, a new console. On either, the standard
// output and error are reopened ("CONOUT$"; when that fails, the standard output's descriptor
// is duplicated onto 1 or 2) and the C++ streams resynchronised. Started from Explorer without
// a debugger, no console is created.
ConsoleSource attachConsole(const ConsoleCalls& calls);
ConsoleSource attachConsole();

} // namespace veyra::win
