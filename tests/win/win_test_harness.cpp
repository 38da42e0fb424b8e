#include "win_test_harness.h"

#include <cstdio>
#include <vector>

namespace veyra::wintest {

namespace {

struct TestCase {
    const char* name;
    TestFunction function;
};

std::vector<TestCase>& registry() {
    static std::vector<TestCase> tests;
    return tests;
}

const char* runningTest = "";
bool runningTestFailed = false;

} // namespace

Registration::Registration(const char* name, TestFunction function) {
    registry().push_back({name, function});
}

void check(bool condition, const char* expression, const char* file, int line) {
    if (condition) {
        return;
    }
    runningTestFailed = true;
    std::printf("FAILED %s: %s:%d: %s\n", runningTest, file, line, expression);
}

} // namespace veyra::wintest

int main() {
    using namespace veyra::wintest;
    int passed = 0;
    int failed = 0;
    for (const TestCase& test : registry()) {
        runningTest = test.name;
        runningTestFailed = false;
        try {
            test.function();
        } catch (...) {
            check(false, "no exception escapes the test", __FILE__, __LINE__);
        }
        ++(runningTestFailed ? failed : passed);
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    std::fflush(stdout);
    return failed == 0 ? 0 : 1;
}
