/*
 * Times are gathered one per iteration and turned into three counters on the benchmark state. The
 * durable append measurement keeps its own clock readings, so its housekeeping between appends
 * stays out of the reported figures.
 */
#include "support/bench_timing.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <unistd.h>

namespace veyra::bench {

namespace {

// Takes a copy, so sorting leaves the caller's order alone. The index is rounded down: for 300
// values, 0.9 * 299 = 269.1 picks index 269. The values must not be empty, since size() - 1 would
// wrap around.
double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

} // namespace

void reportTimes(benchmark::State& state, const std::vector<double>& milliseconds) {
    if (milliseconds.empty()) {
        return;
    }
    state.counters["median_ms"] = percentile(milliseconds, 0.5);
    state.counters["p90_ms"] = percentile(milliseconds, 0.9);
    state.counters["max_ms"] = percentile(milliseconds, 1.0);
}

void measureDurableAppendFloor(benchmark::State& state) {
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("floor.bin")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        state.SkipWithError("cannot open the file");
        return;
    }
    const QByteArray bytes(256, 'x');
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        file.write(bytes);
        file.flush();
        ::fdatasync(file.handle());
        const auto stop = std::chrono::steady_clock::now();
        milliseconds.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
        // Past 1 MiB (4096 * 256 bytes) the file starts again from empty, outside the timed span.
        if (file.size() > 4096 * bytes.size()) {
            file.resize(0);
        }
    }
    reportTimes(state, milliseconds);
}

} // namespace veyra::bench
