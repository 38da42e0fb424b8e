// Timed exams on a 100,000-question bank: drawing a paper (the whole professional subject, and
// one subfield), storing one answer change while a paper is being answered, and handing in a
// 100-question paper (marking, filing its review, the wrong-question book). The stored figures
// are bounded below by one synced write; BM_DurableAppendFloor measures that floor on the same
// disk in the same run.
#include "services/app_context.h"
#include "services/practice_progress_service.h"
#include "services/timed_exam_draw.h"
#include "services/timed_exam_service.h"
#include "support/bench_timing.h"
#include "support/synthetic_bank.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

namespace veyra {
namespace {

constexpr int paperSize = 100;

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void BM_DrawWholeSubject(benchmark::State& state) {
    const bench::SyntheticBank& synthetic = bench::syntheticBank();
    TimedExamSetup setup;
    setup.subject = TrainingSubject::professional;
    qsizetype drawn = 0;
    for (auto _ : state) {
        drawn = drawTimedExam(synthetic.bank, synthetic.selection, setup).questions.size();
        benchmark::DoNotOptimize(drawn);
    }
    state.counters["questions"] = static_cast<double>(drawn);
}
BENCHMARK(BM_DrawWholeSubject)->Unit(benchmark::kMillisecond);

void BM_DrawOneSubfield(benchmark::State& state) {
    const bench::SyntheticBank& synthetic = bench::syntheticBank();
    TimedExamSetup setup;
    setup.subject = TrainingSubject::professional;
    setup.subfield = synthetic.subfields.at(3);
    qsizetype drawn = 0;
    for (auto _ : state) {
        drawn = drawTimedExam(synthetic.bank, synthetic.selection, setup).questions.size();
        benchmark::DoNotOptimize(drawn);
    }
    state.counters["questions"] = static_cast<double>(drawn);
}
BENCHMARK(BM_DrawOneSubfield)->Unit(benchmark::kMillisecond);

// A context over a temporary folder with the timed exam service running.
class ExamContext {
public:
    ExamContext() {
        AppContextOptions options;
        options.dataDir = _folder.path();
        options.documentsDir = _folder.path();
        options.frameMode = FrameScheduler::Mode::Manual;
        _context = std::make_unique<AppContext>(std::move(options));
        AppContext::setCurrent(_context.get());
        _context->service<PracticeProgressService>().init();
        exams().init();
    }
    ~ExamContext() { AppContext::setCurrent(nullptr); }

    TimedExamService& exams() { return _context->service<TimedExamService>(); }
    void flush() { _context->frames().flush(); }

    // A legal paper drawn from the synthetic bank: the full quota, paperSize questions.
    bool start() {
        const bench::SyntheticBank& synthetic = bench::syntheticBank();
        TimedExamSetup setup;
        setup.subject = TrainingSubject::legal;
        const DrawnTimedExam drawn = drawTimedExam(synthetic.bank, synthetic.selection, setup);
        return drawn.questions.size() == paperSize && exams().startPaper(drawn, {});
    }

private:
    QTemporaryDir _folder;
    std::unique_ptr<AppContext> _context;
};

void BM_AnswerChangeStored(benchmark::State& state) {
    ExamContext context;
    if (!context.start()) {
        state.SkipWithError("no full paper to answer");
        return;
    }
    TimedExamService& exams = context.exams();
    const QStringList keys = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                              QStringLiteral("D")};
    std::vector<double> milliseconds;
    int change = 0;
    for (auto _ : state) {
        const int index = change % paperSize;
        const auto start = std::chrono::steady_clock::now();
        exams.tapOption(index, keys.at((change / paperSize + index) % keys.size()));
        milliseconds.push_back(millisecondsSince(start));
        context.flush();
        ++change;
    }
    if (exams.attempt().answeredCount() != paperSize) {
        state.SkipWithError("not every answer was stored");
    }
    bench::reportTimes(state, milliseconds);
}
BENCHMARK(BM_AnswerChangeStored)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();

void BM_DurableAppendFloor(benchmark::State& state) {
    bench::measureDurableAppendFloor(state);
}
BENCHMARK(BM_DurableAppendFloor)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();

// Marking and filing: a fresh answered paper per iteration, handed in.
void BM_HandIn(benchmark::State& state) {
    ExamContext context;
    TimedExamService& exams = context.exams();
    std::vector<double> milliseconds;
    int correct = -1;
    for (auto _ : state) {
        state.PauseTiming();
        if (!context.start()) {
            state.SkipWithError("no full paper to answer");
            break;
        }
        for (int index = 0; index < paperSize; ++index) {
            exams.tapOption(index, index % 2 == 0 ? QStringLiteral("A") : QStringLiteral("B"));
        }
        context.flush();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        correct = exams.handIn().summary.overall.correct;
        milliseconds.push_back(millisecondsSince(start));
    }
    // Every correct option of the synthetic bank is A: the even questions are right.
    if (correct != paperSize / 2) {
        state.SkipWithError("the paper was not marked as answered");
    }
    bench::reportTimes(state, milliseconds);
}
BENCHMARK(BM_HandIn)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();

} // namespace
} // namespace veyra

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    veyra::bench::syntheticBank();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
