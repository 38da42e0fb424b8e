// The question search on the 100,000-question synthetic bank, every scope selected, with 200
// notes:
//   - building the search index (folding every stem, option and explanation into one buffer);
//   - one keystroke of a query typed character by character: the words split and folded and the
//     hits found, narrowing the last hits as the search service does, and the same searches
//     each done afresh. Three queries: one every question matches at every step ("鉴定意见 正
//     确"), one that narrows to a few questions ("第 4242 题"), one without hits ("dna 鉴定");
//   - BM_ScanFloor: one vectorised scan of a buffer of the index's size for a unit it does not
//     hold, the least a search that looks at every question costs on this machine.
// Keystroke figures are per keystroke in milliseconds: median_ms, p90_ms, max_ms; the floor's
// median is reported next to them as floor_ms, and each median as a multiple of it.
#include "services/question_search_index.h"
#include "support/bench_timing.h"
#include "support/synthetic_bank.h"
#include "utils/search_text_folding.h"

#include <QCoreApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

using namespace veyra;

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

const QuestionSearchIndex& index() {
    static const QuestionSearchIndex built(bench::syntheticBank().bank);
    return built;
}

const QHash<QString, QString>& notes() {
    static const QHash<QString, QString> made = [] {
        QHash<QString, QString> notes;
        const QList<Question>& questions = bench::syntheticBank().bank.questions();
        for (qsizetype at = 0; at < questions.size(); at += questions.size() / 200) {
            notes.insert(questions.at(at).id(), QStringLiteral("易错：注意鉴定意见的效力"));
        }
        return notes;
    }();
    return made;
}

// The median of BM_ScanFloor, measured once.
double scanFloor() {
    static const double floor = [] {
        const QString buffer(index().textSize(), QChar(u'鉴'));
        std::vector<double> times;
        for (int round = 0; round < 50; ++round) {
            const auto start = Clock::now();
            benchmark::DoNotOptimize(QStringView(buffer).indexOf(QChar(u'x')));
            times.push_back(millisecondsSince(start));
        }
        return median(times);
    }();
    return floor;
}

void BM_IndexBuild(benchmark::State& state) {
    const QuestionBank& bank = bench::syntheticBank().bank;
    std::vector<double> milliseconds;
    qsizetype units = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const QuestionSearchIndex built(bank);
        milliseconds.push_back(millisecondsSince(start));
        units = built.textSize();
    }
    bench::reportTimes(state, milliseconds);
    state.counters["questions"] = static_cast<double>(bank.size());
    state.counters["text_MiB"] = static_cast<double>(units) * 2 / (1024 * 1024);
}
BENCHMARK(BM_IndexBuild)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_ScanFloor(benchmark::State& state) {
    const QString buffer(index().textSize(), QChar(u'鉴'));
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(QStringView(buffer).indexOf(QChar(u'x')));
        milliseconds.push_back(millisecondsSince(start));
    }
    bench::reportTimes(state, milliseconds);
}
BENCHMARK(BM_ScanFloor)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();

// Types `query` one character at a time per iteration and times every keystroke.
void typing(benchmark::State& state, const QString& query, bool narrow) {
    const QuestionSearchIndex& searched = index();
    const QStringList& selection = bench::syntheticBank().selection;
    std::vector<double> milliseconds;
    qsizetype lastCount = 0;
    for (auto _ : state) {
        QuestionSearchIndex::EarlierHits last;
        for (qsizetype typed = 1; typed <= query.size(); ++typed) {
            const QString text = query.left(typed);
            const auto start = Clock::now();
            const QStringList words = searchQueryWords(text);
            QList<int> hits = searched.search(words, selection, notes(), narrow ? &last : nullptr);
            milliseconds.push_back(millisecondsSince(start));
            last = {words, std::move(hits)};
        }
        lastCount = last.positions.size();
    }
    bench::reportTimes(state, milliseconds);
    state.counters["floor_ms"] = scanFloor();
    state.counters["median_x_floor"] = median(milliseconds) / scanFloor();
    state.counters["final_hits"] = static_cast<double>(lastCount);
}

void BM_Keystroke_EveryQuestion(benchmark::State& state) {
    typing(state, QStringLiteral("鉴定意见 正确"), true);
}
BENCHMARK(BM_Keystroke_EveryQuestion)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void BM_Keystroke_EveryQuestion_Fresh(benchmark::State& state) {
    typing(state, QStringLiteral("鉴定意见 正确"), false);
}
BENCHMARK(BM_Keystroke_EveryQuestion_Fresh)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseRealTime();

void BM_Keystroke_FewQuestions(benchmark::State& state) {
    typing(state, QStringLiteral("第 4242 题"), true);
}
BENCHMARK(BM_Keystroke_FewQuestions)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void BM_Keystroke_FewQuestions_Fresh(benchmark::State& state) {
    typing(state, QStringLiteral("第 4242 题"), false);
}
BENCHMARK(BM_Keystroke_FewQuestions_Fresh)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseRealTime();

void BM_Keystroke_NoQuestion(benchmark::State& state) {
    typing(state, QStringLiteral("dna 鉴定"), true);
}
BENCHMARK(BM_Keystroke_NoQuestion)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    index();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
