// A whole bank reload through the real client against the stand-in server's synthetic bank of
// 100,000 questions in 40 practice scopes, against a baseline measured in the same run: only
// downloading and parsing the same 40 responses.
//
// Reported per run: seconds, the growth of resident memory kept by the loaded bank and of the
// heap it holds (resident memory also counts partly used pages), the peak resident memory of the
// process, and the total size of the raw JSON responses. Beside the elapsed time, the processor
// time of the whole client process (all its threads; the server is another process): on a
// machine whose cores other work keeps busy, the elapsed ratio mostly measures the waiting for a
// core, while the processor-time ratio still measures the work.
#include "data/exam_scope_tree.h"
#include "data/json_value.h"
#include "services/app_context.h"
#include "services/app_settings_service.h"
#include "services/auth_service.h"
#include "services/exam_scope_catalog.h"
#include "services/question_bank_by_scope_api.h"
#include "services/question_bank_service.h"
#include "support/error_counting_reporter.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>
#include <stdexcept>
#include <sys/resource.h>

using namespace veyra;

namespace {

const QString account = QStringLiteral("bench");
const QString password = QStringLiteral("bench-password");

// A status line of /proc/self/status in bytes ("VmRSS", "VmHWM").
qint64 statusBytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            return line.mid(prefix.size()).trimmed().split(' ').front().toLongLong() * 1024;
        }
    }
    return -1;
}

// Resident memory after returning freed heap to the system, so that only live data counts.
qint64 residentBytes() {
    malloc_trim(0);
    return statusBytes("VmRSS");
}

qint64 heapBytesInUse() {
    return static_cast<qint64>(mallinfo2().uordblks);
}

// User and system time of the whole process so far.
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double megabytes(qint64 bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

class SyntheticServer {
public:
    SyntheticServer() {
        if (!_folder.isValid()) {
            throw std::runtime_error("no temporary folder");
        }
        const QString data = _folder.filePath(QStringLiteral("data"));
        QProcess addAccount;
        addAccount.start(
            QStringLiteral(VEYRA_SERVER_BINARY),
            {QStringLiteral("--data"), data, QStringLiteral("--add-account"), account});
        addAccount.waitForStarted();
        addAccount.write(password.toUtf8() + '\n');
        addAccount.closeWriteChannel();
        if (!addAccount.waitForFinished(60000) || addAccount.exitCode() != 0) {
            throw std::runtime_error("veyra_server --add-account failed");
        }
        _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _process.start(QStringLiteral(VEYRA_SERVER_BINARY),
                       {QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                        QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                        data, QStringLiteral("--synthetic"), QStringLiteral("100000"),
                        QStringLiteral("--seed"), QStringLiteral("1")});
        while (!_process.canReadLine()) {
            if (!_process.waitForReadyRead(120000)) {
                throw std::runtime_error("veyra_server did not start");
            }
        }
        static const QRegularExpression pattern(QStringLiteral("^listening on (\\S+)$"));
        const auto match = pattern.match(QString::fromUtf8(_process.readLine()).trimmed());
        if (!match.hasMatch()) {
            throw std::runtime_error("unexpected first line from veyra_server");
        }
        _url = QUrl(match.captured(1));
        while (!_process.canReadLine()) {
            if (!_process.waitForReadyRead(60000)) {
                throw std::runtime_error("veyra_server did not say what its bank holds");
            }
        }
        static const QRegularExpression readable(
            QStringLiteral("^synthetic bank: (\\d+) questions a client can read$"));
        const auto counted = readable.match(QString::fromUtf8(_process.readLine()).trimmed());
        if (!counted.hasMatch()) {
            throw std::runtime_error("unexpected second line from veyra_server");
        }
        _readableQuestions = counted.captured(1).toLongLong();
    }
    ~SyntheticServer() {
        _process.terminate();
        _process.waitForFinished(10000);
    }
    QUrl url() const { return _url; }
    // What a reload of every scope must load: the server's count of its distinct questions that
    // a client can read.
    qint64 readableQuestions() const { return _readableQuestions; }

private:
    QTemporaryDir _folder;
    QProcess _process;
    QUrl _url;
    qint64 _readableQuestions = 0;
};

// A logged-in application context with all 40 practice scopes selected.
struct Session {
    SyntheticServer server;
    QTemporaryDir folders;
    std::unique_ptr<AppContext> context;
    QList<std::pair<qint64, QString>> scopes; // id and title, in selection order

    Session() {
        AppContextOptions options;
        options.dataDir = folders.filePath(QStringLiteral("data"));
        options.documentsDir = folders.filePath(QStringLiteral("documents"));
        options.serverBaseUrl = server.url();
        options.frameMode = FrameScheduler::Mode::Manual;
        context = std::make_unique<AppContext>(options);
        AppContext::setCurrent(context.get());
        QCoro::waitFor(context->service<AuthService>().login(account, password));
        QStringList ids;
        for (const ExamScopeNode& node : examScopeRoot().descendants()) {
            if (node.isLeaf()) {
                ids.append(node.id());
                scopes.append({node.id().toLongLong(), node.name()});
            }
        }
        context->service<AppSettingsService>().saveExamScope(ids);
        if (ids.size() != 40) {
            throw std::runtime_error("expected 40 practice scopes");
        }
    }
};

// Made in main and ended there, while the application object still exists.
std::unique_ptr<Session> sessionInstance;

Session& session() {
    return *sessionInstance;
}

struct Figures {
    double downloadSeconds = 0;
    double reloadSeconds = 0;
    double downloadCpuSeconds = 0;
    double reloadCpuSeconds = 0;
    qint64 rawJsonBytes = 0;
    qint64 bankResidentBytes = 0;
    qint64 bankHeapBytes = 0;
    qint64 questions = 0;
};
Figures figures;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_DownloadAndParseOnly(benchmark::State& state) {
    Session& s = session();
    for (auto _ : state) {
        // From the same state of the heap as a reload, which starts after returning freed heap
        // to the system: otherwise only the reload would pay for touching fresh pages again.
        malloc_trim(0);
        qint64 rawBytes = 0;
        double seconds = 0;
        double cpuSeconds = 0;
        for (const auto& [id, title] : s.scopes) {
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = processCpuSeconds();
            Json response;
            try {
                response = QCoro::waitFor(fetchQuestionBankByScope(account, password, id, title));
            } catch (const std::exception& refused) {
                state.SkipWithError(
                    (title.toStdString() + ": the answer was refused: " + refused.what()).c_str());
                return;
            }
            seconds += secondsSince(start);
            const Json* authorised = jsonMember(response, "authorized");
            if (authorised == nullptr || *authorised != true) {
                state.SkipWithError(
                    (title.toStdString() + ": the answer is not authorised").c_str());
                return;
            }
            cpuSeconds += processCpuSeconds() - cpuStart;
            rawBytes += static_cast<qint64>(response.dump().size());
        }
        state.SetIterationTime(seconds);
        figures.downloadSeconds = seconds;
        figures.downloadCpuSeconds = cpuSeconds;
        figures.rawJsonBytes = rawBytes;
    }
    state.counters["raw_json_MB"] = megabytes(figures.rawJsonBytes);
    state.counters["process_cpu_s"] = figures.downloadCpuSeconds;
}
BENCHMARK(BM_DownloadAndParseOnly)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

void BM_ReloadForCurrentScopes(benchmark::State& state) {
    Session& s = session();
    QuestionBankService& bank = s.context->service<QuestionBankService>();
    for (auto _ : state) {
        bank.clear();
        const qint64 before = residentBytes();
        const qint64 heapBefore = heapBytesInUse();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = processCpuSeconds();
        const std::optional<QString> message = QCoro::waitFor(bank.reloadForCurrentScopes());
        const double seconds = secondsSince(start);
        figures.reloadCpuSeconds = processCpuSeconds() - cpuStart;
        state.SetIterationTime(seconds);
        figures.reloadSeconds = seconds;
        figures.bankResidentBytes = residentBytes() - before;
        figures.bankHeapBytes = heapBytesInUse() - heapBefore;
        figures.questions = bank.questions().size();
        // The synthetic bank's unreadable questions are reported scope by scope; any other line
        // is a failure of the reload.
        for (const QString& line : message.value_or(QString()).split(u'\n', Qt::SkipEmptyParts)) {
            if (!line.contains(QStringLiteral("部分题目格式不兼容"))) {
                state.SkipWithError(("the reload failed: " + line.toStdString()).c_str());
                return;
            }
        }
        if (bank.loadedScopeIds().size() != s.scopes.size()) {
            state.SkipWithError("the reload did not load every scope");
            return;
        }
        if (figures.questions != s.server.readableQuestions()) {
            state.SkipWithError(("the reload loaded " + std::to_string(figures.questions) +
                                 " questions, the server's bank holds " +
                                 std::to_string(s.server.readableQuestions()) + " readable ones")
                                    .c_str());
            return;
        }
    }
    state.counters["questions"] = static_cast<double>(figures.questions);
    state.counters["bank_resident_MB"] = megabytes(figures.bankResidentBytes);
    state.counters["bank_heap_MB"] = megabytes(figures.bankHeapBytes);
    state.counters["peak_resident_MB"] = megabytes(statusBytes("VmHWM"));
    state.counters["process_cpu_s"] = figures.reloadCpuSeconds;
}
BENCHMARK(BM_ReloadForCurrentScopes)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    sessionInstance = std::make_unique<Session>();
    bench::ErrorCountingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("last run: reload %.3f s, download and parse %.3f s, ratio %.2f; "
                "processor time %.3f s against %.3f s, ratio %.2f; "
                "bank resident %.1f MB (heap %.1f MB) for %.1f MB of raw JSON (%lld questions); "
                "peak resident %.1f MB\n",
                figures.reloadSeconds, figures.downloadSeconds,
                figures.reloadSeconds / figures.downloadSeconds, figures.reloadCpuSeconds,
                figures.downloadCpuSeconds, figures.reloadCpuSeconds / figures.downloadCpuSeconds,
                megabytes(figures.bankResidentBytes), megabytes(figures.bankHeapBytes),
                megabytes(figures.rawJsonBytes), static_cast<long long>(figures.questions),
                megabytes(statusBytes("VmHWM")));
    AppContext::setCurrent(nullptr);
    sessionInstance.reset();
    return reporter.errors() == 0 ? 0 : 1;
}
