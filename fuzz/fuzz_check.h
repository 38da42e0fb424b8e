#pragma once

#include <cstdio>
#include <cstdlib>

// A property of the code under test that does not hold for the current input: reported, then
// turned into a crash, which libFuzzer records as an artifact and can minimise.
#define VEYRA_FUZZ_CHECK(condition, what)                                                          \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "property failed: %s (%s) at %s:%d\n", what, #condition,          \
                         __FILE__, __LINE__);                                                      \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

#include <pthread.h>
#include <utility>

// Runs `work` to its end on a thread whose stack is small: 512 KiB, half of what a Windows
// thread gets by default. Code whose stack grows with the nesting of its input then fails on
// inputs of a few kilobytes, which the fuzzer can reach, instead of only on the megabytes a
// server could send.
template <class Work> void onBoundedStack(Work work) {
    struct Call {
        static void* run(void* argument) {
            (*static_cast<Work*>(argument))();
            return nullptr;
        }
    };
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 512 * 1024);
    pthread_t thread;
    if (pthread_create(&thread, &attributes, &Call::run, &work) != 0) {
        std::abort();
    }
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}
