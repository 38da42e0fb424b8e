// One exam-tab rebuild's worth of practice-set operations on a 100,000-question bank: both
// subjects' sequential lists, a mock paper, the wrong list (5,000 wrong ids), the statistics,
// and for 10 subfields the three counts.
#include "data/exam_scope_tree.h"
#include "services/question_bank_selection.h"
#include "support/synthetic_bank.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace veyra;

namespace {

// The fixture is fetched before the timed loop, so setting it up stays out of the figure. Each
// iteration then recomputes every list and count from the same constant bank.
void BM_ExamTabRebuild(benchmark::State& state) {
    const bench::SyntheticBank& f = bench::syntheticBank();
    // Handed to the statistics as a callback, so each title lookup made through it in the tree
    // under f.root is part of the measured time.
    const auto findTitle = [&f](const QString& id) { return findExamScopeTitle(f.root, id); };
    for (auto _ : state) {
        const TrainingSubject subject = TrainingSubject::professional;
        const QuestionList sequential = sequentialQuestions(f.bank, subject, f.selection);
        const QuestionList other = sequentialQuestions(f.bank, TrainingSubject::legal, f.selection);
        const QuestionList paper = mockExamPaper(f.bank, subject, f.selection);
        const QuestionList wrong = wrongQuestionList(f.bank, f.wrongIds, subject, f.selection);
        const QuestionBankStats stats = selectedScopeStats(f.bank, f.selection, findTitle);
        int counts = 0;
        for (const ExamScopeNode& subfield : f.subfields) {
            // The leaf ids take the place of the whole selection in the three counts below. They
            // are worked out once per subfield and shared, so this narrowing is timed once, not
            // three times.
            const QStringList allowed = selectedLeafIdsUnderSubfield(subfield, f.selection);
            counts += sequentialCount(f.bank, subject, allowed);
            counts += mockExamCount(f.bank, subject, allowed);
            counts += wrongQuestionCount(f.bank, f.wrongIds, subject, allowed);
        }
        // Adding up every size and count makes the sum depend on each result, which keeps the
        // compiler from dropping a call as unused.
        benchmark::DoNotOptimize(sequential.size() + other.size() + paper.size() + wrong.size() +
                                 stats.totalCount + counts);
    }
}
// No iteration count is fixed, so the library picks one; the unit only changes how times are
// shown.
BENCHMARK(BM_ExamTabRebuild)->Unit(benchmark::kMillisecond);

// The parts of a rebuild on their own, to see where the time goes.
void BM_SequentialList(benchmark::State& state) {
    const bench::SyntheticBank& f = bench::syntheticBank();
    for (auto _ : state) {
        // The list is a temporary, so destroying it is timed together with building it.
        benchmark::DoNotOptimize(
            sequentialQuestions(f.bank, TrainingSubject::professional, f.selection).size());
    }
}
BENCHMARK(BM_SequentialList)->Unit(benchmark::kMillisecond);

void BM_MockPaper(benchmark::State& state) {
    const bench::SyntheticBank& f = bench::syntheticBank();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            mockExamPaper(f.bank, TrainingSubject::professional, f.selection).size());
    }
}
BENCHMARK(BM_MockPaper)->Unit(benchmark::kMillisecond);

void BM_WrongList(benchmark::State& state) {
    const bench::SyntheticBank& f = bench::syntheticBank();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            wrongQuestionList(f.bank, f.wrongIds, TrainingSubject::professional, f.selection)
                .size());
    }
}
BENCHMARK(BM_WrongList)->Unit(benchmark::kMillisecond);

// Same loop as in the full rebuild, including the narrowing to each subfield. The legal list and
// the statistics have no benchmark of their own, so the four parts do not add up to a whole
// rebuild.
void BM_SubfieldCounts(benchmark::State& state) {
    const bench::SyntheticBank& f = bench::syntheticBank();
    for (auto _ : state) {
        int counts = 0;
        for (const ExamScopeNode& subfield : f.subfields) {
            const QStringList allowed = selectedLeafIdsUnderSubfield(subfield, f.selection);
            counts += sequentialCount(f.bank, TrainingSubject::professional, allowed);
            counts += mockExamCount(f.bank, TrainingSubject::professional, allowed);
            counts +=
                wrongQuestionCount(f.bank, f.wrongIds, TrainingSubject::professional, allowed);
        }
        benchmark::DoNotOptimize(counts);
    }
}
BENCHMARK(BM_SubfieldCounts)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The result is dropped: the call makes any first-use work happen before the first benchmark
    // starts.
    bench::syntheticBank();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
