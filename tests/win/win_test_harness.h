#pragma once

// A very small test harness for the Windows-only functions, built with the MinGW cross compiler
// where GoogleTest is not available. Each test is a function registered by WIN_TEST; a failed
// WIN_CHECK prints one line and marks its test failed; the run ends with "N passed, N failed".

namespace veyra::wintest {

using TestFunction = void (*)();

struct Registration {
    Registration(const char* name, TestFunction function);
};

void check(bool condition, const char* expression, const char* file, int line);

} // namespace veyra::wintest

#define WIN_TEST(name)                                                                             \
    static void name();                                                                            \
    static const ::veyra::wintest::Registration name##Registration(#name, &name);                  \
    static void name()

#define WIN_CHECK(condition) ::veyra::wintest::check((condition), #condition, __FILE__, __LINE__)
