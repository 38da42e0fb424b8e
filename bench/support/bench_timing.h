#pragma once

#include <benchmark/benchmark.h>
#include <vector>

namespace veyra::bench {

// The median, the 90th percentile and the maximum of per-iteration times, as counters.
void reportTimes(benchmark::State& state, const std::vector<double>& milliseconds);

// One synced append of a small record per iteration (an answer appends about this much: the
// changed part of one session and of the wrong set): the least any durable write of an answer
// costs on this disk.
void measureDurableAppendFloor(benchmark::State& state);

} // namespace veyra::bench
