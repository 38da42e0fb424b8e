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
         {"attach parent", "reopen stdout on CONOUT$ for writing",
          "reopen stderr on CONOUT$ for writing", "resync"}},
        {"started from a command prompt, standard output cannot be reopened",
         {.parentConsole = true, .stdoutReopens = false},
         ConsoleSource::Parent,
         {"attach parent", "reopen stdout on CONOUT$ for writing", "descriptor of stdout",
          "dup 7 onto 1", "reopen stderr on CONOUT$ for writing", "resync"}},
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

namespace {

constexpr char kStdoutMarker[] = "veyra-printf-reaches-the-console";
constexpr char kStderrMarker[] = "veyra-stderr-reaches-the-console";
constexpr char kCoutMarker[] = "veyra-cout-reaches-the-console";

// What the console owner found, as bits of its exit code.
enum OwnerFinding : int {
    kWriterDidNotStart = 1,
    kWriterNotAttachedToParent = 2,
    kConsoleUnreadable = 4,
    kStdoutMissing = 8,
    kStderrMissing = 16,
    kCoutMissing = 32,
};

// Starts this program again as `child` with the creation flags and returns its exit code, or -1
// when it cannot be started or does not end within 30 s. Its standard files are connected to
// "NUL": wine's C runtime refuses to reopen a stream that started with no descriptor at all (as a
// GUI program's do on Windows), so the writer starts with them writing into nothing instead,
// from where attaching must move them onto the console.
int runChild(const wchar_t* child, DWORD creationFlags) {
    std::wstring commandLine = L"\"" + veyra::wintest::programPath() + L"\" --child " + child;
    SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
    const HANDLE nothing =
        CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inheritable, OPEN_EXISTING, 0, nullptr);
    if (nothing == INVALID_HANDLE_VALUE) {
        return -1;
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing;
    startup.hStdOutput = nothing;
    startup.hStdError = nothing;
    PROCESS_INFORMATION process = {};
    const bool started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                                        creationFlags, nullptr, nullptr, &startup, &process);
    CloseHandle(nothing);
    if (!started) {
        return -1;
    }
    CloseHandle(process.hThread);
    DWORD code = 0;
    const bool ended = WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0;
    if (!ended) {
        TerminateProcess(process.hProcess, 99);
    }
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    return ended ? static_cast<int>(code) : -1;
}

// Everything on this process's console screen, row after row.
bool readConsoleScreen(std::string& text) {
    const HANDLE screen =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (screen == INVALID_HANDLE_VALUE) {
        return false;
    }
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    bool read = false;
    if (GetConsoleScreenBufferInfo(screen, &info)) {
        const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
        std::vector<char> characters(cells);
        DWORD count = 0;
        read = ReadConsoleOutputCharacterA(screen, characters.data(), cells, COORD{0, 0}, &count);
        text.assign(characters.data(), count);
    }
    CloseHandle(screen);
    return read;
}

} // namespace

// Runs, as a child of the console owner, the way a GUI program started from a command prompt
// runs: no console of its own, its standard files not on the console. It attaches and writes.
WIN_CHILD(consoleWriter) {
    const ConsoleSource source = veyra::win::attachConsole();
    std::printf("%s\n", kStdoutMarker);
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", kStderrMarker);
    std::fflush(stderr);
    std::cout << kCoutMarker << std::endl;
    return source == ConsoleSource::Parent ? 0 : 3;
}

// Owns a console of its own, as a command prompt does, starts the writer from it and reads back
// what reached the screen.
WIN_CHILD(consoleOwner) {
    int findings = 0;
    const int writer = runChild(L"consoleWriter", DETACHED_PROCESS);
    if (writer < 0) {
        findings |= kWriterDidNotStart;
    } else if (writer != 0) {
        findings |= kWriterNotAttachedToParent;
    }
    std::string screen;
    if (!readConsoleScreen(screen)) {
        return findings | kConsoleUnreadable;
    }
    const auto missing = [&](const char* marker, int finding) {
        return screen.find(marker) == std::string::npos ? finding : 0;
    };
    findings |= missing(kStdoutMarker, kStdoutMissing);
    findings |= missing(kStderrMarker, kStderrMissing);
    findings |= missing(kCoutMarker, kCoutMissing);
    return findings;
}

WIN_TEST(outputOfAProgramStartedFromAConsoleReachesThatConsole) {
    const int findings = runChild(L"consoleOwner", CREATE_NEW_CONSOLE);
    WIN_CHECK(findings >= 0);
    WIN_CHECK((findings & kWriterDidNotStart) == 0);
    WIN_CHECK((findings & kWriterNotAttachedToParent) == 0);
    WIN_CHECK((findings & kConsoleUnreadable) == 0);
    WIN_CHECK((findings & kStdoutMissing) == 0);
    WIN_CHECK((findings & kStderrMissing) == 0);
    WIN_CHECK((findings & kCoutMissing) == 0);
}
