#pragma once

#include <benchmark/benchmark.h>
#include <vector>

namespace veyra::bench {

// The usual console table, counting the runs that ended with SkipWithError, so that the
// benchmark's main can fail when one did.
class ErrorCountingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            _errors += run.error_occurred ? 1 : 0;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    int errors() const { return _errors; }

private:
    int _errors = 0;
};

} // namespace veyra::bench
