#include "host/win/console_attach.h"
#include "win_test_harness.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <iostream>
#include <string>
#include <vector>

using veyra::win::ConsoleCalls;
using veyra::win::ConsoleSource;

namespace {

// What the fake console environment answers.
struct Answers {
    bool parentConsole = false;
    bool debugger = false;
    bool allocates = false;
    bool stdoutReopens = true;
    bool stderrReopens = true;
};

// A console environment whose answers the test chooses; it writes down each call in order.
struct FakeConsole {
    Answers answers;
    std::vector<std::string> calls;

    static const char* nameOf(FILE* stream) {
        return stream == stdout ? "stdout" : (stream == stderr ? "stderr" : "other");
    }

    ConsoleCalls consoleCalls() {
        ConsoleCalls fake;
        fake.attachConsole = [this](DWORD processId) {
            calls.push_back(processId == ATTACH_PARENT_PROCESS ? "attach parent" : "attach other");
            return answers.parentConsole ? TRUE : FALSE;
        };
        fake.isDebuggerPresent = [this] {
            calls.push_back("debugger?");
            return answers.debugger ? TRUE : FALSE;
        };
        fake.allocConsole = [this] {
            calls.push_back("alloc");
            return answers.allocates ? TRUE : FALSE;
        };
        fake.reopen = [this](const wchar_t* path, const wchar_t* mode, FILE* stream) {
            const bool conout = std::wstring(path) == L"CONOUT$" && std::wstring(mode) == L"w";
            calls.push_back(std::string("reopen ") + nameOf(stream) +
                            (conout ? " on CONOUT$ for writing" : " elsewhere"));
            return stream == stdout ? answers.stdoutReopens : answers.stderrReopens;
        };
        // Distinct descriptors show whose descriptor is duplicated.
        fake.descriptorOf = [this](FILE* stream) {
            calls.push_back(std::string("descriptor of ") + nameOf(stream));
            return stream == stdout ? 7 : 8;
        };
        fake.duplicateDescriptor = [this](int from, int to) {
            calls.push_back("dup " + std::to_string(from) + " onto " + std::to_string(to));
            return 0;
        };
        fake.resynchroniseStreams = [this] { calls.push_back("resync"); };
        return fake;
    }
};

std::wstring temporaryPath(const wchar_t* name) {
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + name;
}

std::string fileContents(const std::wstring& path) {
    std::string contents;
    FILE* file = nullptr;
    if (_wfopen_s(&file, path.c_str(), L"rb") != 0 || file == nullptr) {
        return "<unreadable>";
    }
    char buffer[256];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
        contents.append(buffer, read);
    }
    std::fclose(file);
    return contents;
}

} // namespace

WIN_TEST(eachConsoleSituationTakesItsPath) {
    struct Case {
        const char* name;
        Answers answers;
        ConsoleSource source;
        std::vector<std::string> calls;
    };
    const std::vector<std::string> allocated = {"attach parent", "debugger?", "alloc"};
    const auto after = [&](std::vector<std::string> more) {
        std::vector<std::string> calls = allocated;
        calls.insert(calls.end(), more.begin(), more.end());
        return calls;
    };
    const std::vector<Case> cases = {
        {"started from a command prompt",
         {.parentConsole = true},
         ConsoleSource::Parent,
         {"attach parent"}},
        {"started from Explorer", {}, ConsoleSource::None, {"attach parent", "debugger?"}},
        {"debugger, but no console to be had",
         {.debugger = true},
         ConsoleSource::None,
         {"attach parent", "debugger?", "alloc"}},
        {"debugger, new console",
         {.debugger = true, .allocates = true},
         ConsoleSource::Allocated,
         after({"reopen stdout on CONOUT$ for writing", "reopen stderr on CONOUT$ for writing",
                "resync"})},
        {"standard output cannot be reopened",
         {.debugger = true, .allocates = true, .stdoutReopens = false},
         ConsoleSource::Allocated,
         after({"reopen stdout on CONOUT$ for writing", "descriptor of stdout", "dup 7 onto 1",
                "reopen stderr on CONOUT$ for writing", "resync"})},
        {"standard error cannot be reopened",
         {.debugger = true, .allocates = true, .stderrReopens = false},
         ConsoleSource::Allocated,
         after({"reopen stdout on CONOUT$ for writing", "reopen stderr on CONOUT$ for writing",
                "descriptor of stdout", "dup 7 onto 2", "resync"})},
        {"neither can be reopened",
         {.debugger = true, .allocates = true, .stdoutReopens = false, .stderrReopens = false},
         ConsoleSource::Allocated,
         after({"reopen stdout on CONOUT$ for writing", "descriptor of stdout", "dup 7 onto 1",
                "reopen stderr on CONOUT$ for writing", "descriptor of stdout", "dup 7 onto 2",
                "resync"})},
    };
    for (const Case& c : cases) {
        FakeConsole console{c.answers, {}};
        const ConsoleSource source = veyra::win::attachConsole(console.consoleCalls());
        WIN_CHECK(source == c.source);
        WIN_CHECK(console.calls == c.calls);
        if (source != c.source || console.calls != c.calls) {
            std::printf("  in case: %s\n", c.name);
        }
    }
}

WIN_TEST(realAttachLeavesAConsoleProgramWithItsConsole) {
    // This test program is a console program and already has wine's console: the system
    // refuses to attach it to its parent's, and without a debugger nothing is allocated, so
    // its output is left where it was.
    WIN_CHECK(!IsDebuggerPresent());
    WIN_CHECK(veyra::win::attachConsole() == ConsoleSource::None);
    WIN_CHECK(std::fflush(stdout) == 0);
    WIN_CHECK(std::cout.good());
}

WIN_TEST(systemCallsWorkOnRealFiles) {
    const ConsoleCalls calls = veyra::win::systemConsoleCalls();
    const std::wstring first = temporaryPath(L"veyra_console_first.txt");
    const std::wstring second = temporaryPath(L"veyra_console_second.txt");

    // Reopening moves the stream to the new file.
    FILE* stream = nullptr;
    WIN_CHECK(_wfopen_s(&stream, first.c_str(), L"w") == 0 && stream != nullptr);
    if (stream == nullptr) {
        return;
    }
    WIN_CHECK(calls.reopen(second.c_str(), L"w", stream));
    std::fputs("reopened", stream);
    std::fclose(stream);
    WIN_CHECK(fileContents(second) == "reopened");
    WIN_CHECK(fileContents(first).empty());

    // A path that cannot be opened is reported.
    stream = nullptr;
    WIN_CHECK(_wfopen_s(&stream, first.c_str(), L"w") == 0 && stream != nullptr);
    if (stream != nullptr) {
        WIN_CHECK(!calls.reopen(L"Z:\\veyra\\no such folder\\out.txt", L"w", stream));
    }

    // Duplicating makes the second descriptor write into the first one's file.
    const int target = _wopen(first.c_str(), _O_WRONLY | _O_TRUNC | _O_BINARY);
    const int other = _wopen(second.c_str(), _O_WRONLY | _O_TRUNC | _O_BINARY);
    WIN_CHECK(target >= 0 && other >= 0);
    WIN_CHECK(calls.duplicateDescriptor(target, other) == 0);
    WIN_CHECK(_write(other, "duplicated", 10) == 10);
    _close(other);
    _close(target);
    WIN_CHECK(fileContents(first) == "duplicated");
    WIN_CHECK(fileContents(second).empty());
    WIN_CHECK(calls.descriptorOf(stdout) == _fileno(stdout));

    DeleteFileW(first.c_str());
    DeleteFileW(second.c_str());
}

WIN_TEST(resynchronisingClearsTheStreamsErrors) {
    std::clog.setstate(std::ios::badbit);
    std::wcerr.setstate(std::ios::failbit);
    veyra::win::systemConsoleCalls().resynchroniseStreams();
    WIN_CHECK(std::clog.good());
    WIN_CHECK(std::wcerr.good());
    WIN_CHECK(std::cout.good());
}
