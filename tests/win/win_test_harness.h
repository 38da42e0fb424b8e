#pragma once

// A very small test harness for the Windows-only functions, built with the MinGW cross compiler
// where GoogleTest is not available. Each test is a function registered by WIN_TEST; a failed
// WIN_CHECK prints one line and marks its test failed; the run ends with "N passed, N failed".
// A test that needs another process starts this program again with "--child NAME", which runs
// the routine registered by WIN_CHILD(NAME) instead of the tests and exits with its result.

#include <string>

namespace veyra::wintest {

using TestFunction = void (*)();

using ChildFunction = int (*)();

struct Registration {
    Registration(const char* name, TestFunction function);
};

struct ChildRegistration {
    ChildRegistration(const char* name, ChildFunction function);
};

// The full path of this test program, for starting it again as a child.
std::wstring programPath();

void check(bool condition, const char* expression, const char* file, int line);

} // namespace veyra::wintest

#define WIN_TEST(name)                                                                             \
    static void name();                                                                            \
    static const ::veyra::wintest::Registration name##Registration(#name, &name);                  \
    static void name()

#define WIN_CHILD(name)                                                                            \
    static int name();                                                                             \
    static const ::veyra::wintest::ChildRegistration name##ChildRegistration(#name, &name);        \
    static int name()

#define WIN_CHECK(condition) ::veyra::wintest::check((condition), #condition, __FILE__, __LINE__)
