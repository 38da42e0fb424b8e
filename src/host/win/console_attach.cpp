#include "host/win/console_attach.h"

#include <io.h>
#include <iostream>

namespace veyra::win {

namespace {

constexpr wchar_t kConsoleOutput[] = L"CONOUT$";

void reopenOnConsole(const ConsoleCalls& calls, FILE* stream, int descriptor) {
    if (calls.reopen(kConsoleOutput, L"w", stream)) {
        return;
    }
    calls.duplicateDescriptor(calls.descriptorOf(stdout), descriptor);
}

void resynchroniseStandardStreams() {
    std::ios::sync_with_stdio(true);
    // A write to an unconnected stream before the console existed has left it failed.
    for (std::ostream* stream : {&std::cout, &std::cerr, &std::clog}) {
        stream->clear();
    }
    for (std::wostream* stream : {&std::wcout, &std::wcerr, &std::wclog}) {
        stream->clear();
    }
}

} // namespace

ConsoleCalls systemConsoleCalls() {
    ConsoleCalls calls;
    calls.attachConsole = [](DWORD processId) { return AttachConsole(processId); };
    calls.isDebuggerPresent = [] { return IsDebuggerPresent(); };
    calls.allocConsole = [] { return AllocConsole(); };
    calls.reopen = [](const wchar_t* path, const wchar_t* mode, FILE* stream) {
        FILE* reopened = nullptr;
        return _wfreopen_s(&reopened, path, mode, stream) == 0 && reopened != nullptr;
    };
    calls.descriptorOf = [](FILE* stream) { return _fileno(stream); };
    calls.duplicateDescriptor = [](int from, int to) { return _dup2(from, to); };
    calls.resynchroniseStreams = &resynchroniseStandardStreams;
    return calls;
}

ConsoleSource attachConsole(const ConsoleCalls& calls) {
    ConsoleSource source = ConsoleSource::Parent;
    if (!calls.attachConsole(ATTACH_PARENT_PROCESS)) {
        if (!calls.isDebuggerPresent() || !calls.allocConsole()) {
            return ConsoleSource::None;
        }
        source = ConsoleSource::Allocated;
    }
    // A GUI program's standard files were connected to nothing when it started; attaching a
    // console does not change that, so they are opened on it here, whichever console it is.
    reopenOnConsole(calls, stdout, 1);
    reopenOnConsole(calls, stderr, 2);
    calls.resynchroniseStreams();
    return source;
}

ConsoleSource attachConsole() {
    return attachConsole(systemConsoleCalls());
}

} // namespace veyra::win
