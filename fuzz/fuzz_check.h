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

#include <condition_variable>
#include <functional>
#include <mutex>
#include <pthread.h>
#include <utility>

// Runs `work` to its end on a thread whose stack is small: 512 KiB, half of what a Windows
// thread gets by default. Code whose stack grows with the nesting of its input then fails on
// inputs of a few kilobytes, which the fuzzer can reach, instead of only on the megabytes a
// server could send. One such thread serves every input: starting a thread per input cost more
// than most inputs do.
template <class Work> void onBoundedStack(Work work) {
    struct Worker {
        std::mutex mutex;
        std::condition_variable changed;
        std::function<void()> job;
        bool done = false;

        static void* run(void* argument) {
            auto& worker = *static_cast<Worker*>(argument);
            for (;;) {
                std::unique_lock lock(worker.mutex);
                worker.changed.wait(lock, [&worker] { return bool(worker.job); });
                std::function<void()> job = std::move(worker.job);
                worker.job = nullptr;
                lock.unlock();
                job();
                lock.lock();
                worker.done = true;
                worker.changed.notify_all();
            }
        }
    };
    static Worker* const worker = [] {
        auto* created = new Worker;
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, 512 * 1024);
        pthread_t thread;
        if (pthread_create(&thread, &attributes, &Worker::run, created) != 0) {
            std::abort();
        }
        pthread_detach(thread);
        pthread_attr_destroy(&attributes);
        return created;
    }();
    std::unique_lock lock(worker->mutex);
    worker->done = false;
    worker->job = [&work] { work(); };
    worker->changed.notify_all();
    worker->changed.wait(lock, [] { return worker->done; });
}
