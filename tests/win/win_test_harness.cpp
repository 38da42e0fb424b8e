/*
 * Collects tests and child routines while static objects are constructed, then main runs them.
 * Without arguments the tests run one after another, and check reports into the shared name and
 * flag that main resets before each. With --child and a name, one routine runs instead and its
 * result becomes the exit code.
 */
#include "win_test_harness.h"

#include <cstdio>
#include <cstring>
#include <vector>
#include <windows.h>

namespace veyra::wintest {

namespace {

struct TestCase {
    const char* name;
    TestFunction function;
};

std::vector<TestCase>& registry() {
    // Built on first use, so registrations from other source files work whatever order their
    // static objects are constructed in.
    static std::vector<TestCase> tests;
    return tests;
}

struct ChildCase {
    const char* name;
    ChildFunction function;
};

std::vector<ChildCase>& childRegistry() {
    static std::vector<ChildCase> children;
    return children;
}

const char* runningTest = "";
bool runningTestFailed = false;

} // namespace

Registration::Registration(const char* name, TestFunction function) {
    registry().push_back({name, function});
}

ChildRegistration::ChildRegistration(const char* name, ChildFunction function) {
    childRegistry().push_back({name, function});
}

std::wstring programPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A truncated path returns the full buffer size, so only a smaller result is complete;
        // otherwise the buffer doubles, 260 to 520.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

void check(bool condition, const char* expression, const char* file, int line) {
    if (condition) {
        return;
    }
    // Set but not cleared here, so a later passing check cannot hide a failure.
    runningTestFailed = true;
    std::printf("FAILED %s: %s:%d: %s\n", runningTest, file, line, expression);
}

} // namespace veyra::wintest

int main(int argc, char** argv) {
    using namespace veyra::wintest;
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) {
        for (const ChildCase& child : childRegistry()) {
            if (std::strcmp(child.name, argv[2]) == 0) {
                return child.function();
            }
        }
        return 125;
    }
    int passed = 0;
    int failed = 0;
    for (const TestCase& test : registry()) {
        runningTest = test.name;
        runningTestFailed = false;
        try {
            test.function();
        } catch (...) {
            // An escaping exception counts as a failure of this test, and the remaining ones still
            // run.
            check(false, "no exception escapes the test", __FILE__, __LINE__);
        }
        ++(runningTestFailed ? failed : passed);
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    std::fflush(stdout);
    return failed == 0 ? 0 : 1;
}
