// The cost of recording one answer when the progress is large: six sessions of 5,000 answers and
// a wrong set of 5,000 ids already stored. Every answer writes the wrong set and the six session
// keys in one durable write, so the figure is bounded below by one synced write;
// BM_DurableAppendFloor measures that floor on the same disk in the same run. Compare CPU time
// and the real-time median: on a busy machine the sync dominates the real time.
// BM_RecordAnswerInALargeWrongBook takes questions out of the book and puts new ones in, without
// (/0) and with (/1) the wrong-question book's ledger stored too: a record for each of the 5,000
// questions in the book and the 1,000 removed ones kept; the ratio of the two is the ledger's cost.
#include "models/practice_records.h"
#include "models/wrong_book_record.h"
#include "platform/preferences_store.h"
#include "services/app_context.h"
#include "services/practice_progress_service.h"
#include "support/bench_timing.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

namespace veyra {
namespace {

constexpr int recordsPerSession = 5000;
constexpr int wrongIdCount = 5000;
constexpr qint64 firstEntryMs = 1767225600000;

QString questionId(int number) {
    return QStringLiteral("question-%1").arg(number, 6, 10, QLatin1Char('0'));
}

PracticeSessionData largeSession() {
    PracticeSessionData session{.currentIndex = recordsPerSession - 1, .records = {}};
    for (int number = 0; number < recordsPerSession; ++number) {
        session.records.insert(
            questionId(number),
            QuestionAnswerRecord(number % 3 != 0, {QStringLiteral("A"), QStringLiteral("C")}));
    }
    return session;
}

// A context over a temporary folder whose store already holds the large progress and, when asked,
// the ledger of its wrong-question book, with as many removed questions as are kept.
class LargeProgress {
public:
    explicit LargeProgress(bool withLedger = false) {
        AppContextOptions options;
        options.dataDir = _folder.path();
        options.documentsDir = _folder.path();
        options.frameMode = FrameScheduler::Mode::Manual;
        _context = std::make_unique<AppContext>(std::move(options));
        AppContext::setCurrent(_context.get());

        PreferencesStore& store = _context->preferences();
        PreferencesStore::Batch batch(store);
        QStringList wrongIds;
        for (int number = 0; number < wrongIdCount; ++number) {
            wrongIds.append(questionId(number * 3));
        }
        store.setStringList(QStringLiteral("wrong_question_ids"), wrongIds);
        const QString sessionText = largeSession().toJsonText();
        for (const char* mode : {"sequential", "mockExam", "wrongBook"}) {
            for (const char* subject : {"legal", "professional"}) {
                store.setString(QStringLiteral("practice_session_%1_%2")
                                    .arg(QLatin1String(mode), QLatin1String(subject)),
                                sessionText);
            }
        }
        if (withLedger) {
            const QString prefix = PracticeProgressService::wrongBookRecordKeyPrefix();
            for (int number = 0; number < wrongIdCount; ++number) {
                const WrongBookRecord record{firstEntryMs + number, 1 + number % 4, std::nullopt,
                                             WrongBookRemoval::answered};
                store.setString(prefix + wrongIds[number], record.toJsonText());
            }
            for (int number = 0; number < PracticeProgressService::removedRecordLimit; ++number) {
                const WrongBookRecord record{firstEntryMs, 2, firstEntryMs + wrongIdCount + number,
                                             number % 2 == 0 ? WrongBookRemoval::manual
                                                             : WrongBookRemoval::answered};
                store.setString(prefix + QStringLiteral("removed-%1").arg(number),
                                record.toJsonText());
            }
        }
        batch.commit();
    }

    AppContext& context() { return *_context; }
    QString folder() const { return _folder.path(); }

private:
    QTemporaryDir _folder;
    std::unique_ptr<AppContext> _context;
};

void BM_RecordAnswer(benchmark::State& state) {
    LargeProgress progress;
    PracticeProgressService& service = progress.context().service<PracticeProgressService>();
    service.init();
    std::vector<double> milliseconds;
    int answer = 0;
    for (auto _ : state) {
        // Mostly answers to questions already answered; every fourth a wrong answer to a
        // question outside the wrong set, so the set grows now and then as in practice.
        const int number =
            answer % 4 == 3 ? recordsPerSession + answer : answer % recordsPerSession;
        const bool isCorrect = answer % 4 != 3;
        const auto start = std::chrono::steady_clock::now();
        service.recordAnswer(answer % recordsPerSession, isCorrect, PracticeMode::sequential,
                             questionId(number), {QStringLiteral("B")}, TrainingSubject::legal);
        const auto stop = std::chrono::steady_clock::now();
        milliseconds.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
        progress.context().frames().flush();
        ++answer;
    }
    bench::reportTimes(state, milliseconds);
}
BENCHMARK(BM_RecordAnswer)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();

// Every other answer is right in the wrong-book mode and takes a question of the book out (with
// the ledger: its record rewritten, the oldest removed record dropped past the limit); the others
// are wrong answers to new questions, which enter the book, so that it keeps its size.
void BM_RecordAnswerInALargeWrongBook(benchmark::State& state) {
    const bool withLedger = state.range(0) != 0;
    LargeProgress progress(withLedger);
    PracticeProgressService& service = progress.context().service<PracticeProgressService>();
    service.init();
    const qsizetype removedAtStart = withLedger ? PracticeProgressService::removedRecordLimit : 0;
    if (service.wrongBookEntries().size() != wrongIdCount ||
        service.removedFromWrongBook().size() != removedAtStart) {
        state.SkipWithError("the ledger did not load whole");
        return;
    }
    std::vector<double> milliseconds;
    int answer = 0;
    for (auto _ : state) {
        const bool takesOut = answer % 2 == 0;
        const QStringList wrongIds = service.wrongIds();
        const QString id = takesOut ? wrongIds.at((answer * 7919) % wrongIds.size())
                                    : questionId(recordsPerSession + answer);
        const auto start = std::chrono::steady_clock::now();
        service.recordAnswer(answer % recordsPerSession, takesOut,
                             takesOut ? PracticeMode::wrongBook : PracticeMode::sequential, id,
                             {QStringLiteral("B")}, TrainingSubject::legal);
        const auto stop = std::chrono::steady_clock::now();
        milliseconds.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
        progress.context().frames().flush();
        ++answer;
    }
    const qsizetype removedAtEnd =
        withLedger ? PracticeProgressService::removedRecordLimit : (answer + 1) / 2;
    if (service.removedFromWrongBook().size() != removedAtEnd) {
        state.SkipWithError("the removed questions are not those expected");
    }
    bench::reportTimes(state, milliseconds);
}
BENCHMARK(BM_RecordAnswerInALargeWrongBook)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300)
    ->UseRealTime();

void BM_DurableAppendFloor(benchmark::State& state) {
    bench::measureDurableAppendFloor(state);
}
BENCHMARK(BM_DurableAppendFloor)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();

// The CPU part of an answer: encoding the changed session.
void BM_EncodeSession(benchmark::State& state) {
    const PracticeSessionData session = largeSession();
    for (auto _ : state) {
        benchmark::DoNotOptimize(session.toJsonText());
    }
}
BENCHMARK(BM_EncodeSession)->Unit(benchmark::kMillisecond);

// Start-up with the large progress, 30,000 stored answer records in six sessions: constructing
// the context, which loads the store, and the first read of the progress. The records read are
// counted, so that a start-up that silently read less cannot pass for a fast one.
void BM_InitLargeProgress(benchmark::State& state) {
    LargeProgress progress;
    qsizetype records = 0;
    for (auto _ : state) {
        AppContextOptions options = progress.context().options();
        AppContext fresh(options);
        PracticeProgressService& service = fresh.service<PracticeProgressService>();
        service.init();
        records = 0;
        for (PracticeMode mode : allPracticeModes) {
            for (TrainingSubject subject :
                 {TrainingSubject::legal, TrainingSubject::professional}) {
                records += service.session(mode, subject).records.size();
            }
        }
    }
    AppContext::setCurrent(&progress.context());
    constexpr qsizetype expected = qsizetype{6} * recordsPerSession;
    if (records != expected) {
        state.SkipWithError("the start-up did not read every stored record");
    }
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_InitLargeProgress)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
} // namespace veyra

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
