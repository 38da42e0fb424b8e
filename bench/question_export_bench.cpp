// Exporting 1,000 questions of the synthetic bank (every type, a note on every fourth) to PDF and
// to CSV, each to a fresh file through the same replace-when-complete writing the application
// uses. Targets: the PDF within 3 s, the CSV within 100 ms. BM_PlainWriteFloor writes the CSV's
// bytes alone the same way, so the CSV's ratio to it says what the table itself costs.
#include "export/question_pdf_writer.h"
#include "services/export_questions.h"
#include "services/question_csv_writer.h"
#include "support/synthetic_bank.h"

#include <QDate>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

namespace veyra {
namespace {

constexpr int exportSize = 1000;

const QList<ExportQuestion>& benchQuestions() {
    static const QList<ExportQuestion> questions = [] {
        const QList<Question>& bank = bench::syntheticBank().bank.questions();
        QList<ExportQuestion> picked;
        for (int index = 0; index < exportSize; ++index) {
            // Spread over the bank, so that every type and both subjects are in.
            const Question& question = bank.at(index * (bank.size() / exportSize));
            picked.append(exportQuestionOf(
                question, index + 1,
                index % 4 == 0 ? QStringLiteral("易错：注意期限从收到委托书之日起算，不含节假日。")
                               : QString()));
        }
        return picked;
    }();
    return questions;
}

const ExportProgress goOn = [](int) { return true; };

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ExportPdf(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("export.pdf"));
    const QList<ExportQuestion>& questions = benchQuestions();
    double slowest = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (QuestionPdfWriter::write(path, QStringLiteral("我的错题"), QDate(2027, 1, 4), questions,
                                     goOn) != ExportOutcome::written) {
            state.SkipWithError("the PDF was not written");
            return;
        }
        slowest = std::max(slowest, secondsSince(start));
    }
    state.counters["questions"] = exportSize;
    state.counters["bytes"] = static_cast<double>(QFileInfo(path).size());
    state.counters["slowest_s"] = slowest;
}
BENCHMARK(BM_ExportPdf)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_ExportCsv(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("export.csv"));
    const QList<ExportQuestion>& questions = benchQuestions();
    double slowest = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (QuestionCsvWriter::write(path, questions, goOn) != ExportOutcome::written) {
            state.SkipWithError("the CSV was not written");
            return;
        }
        slowest = std::max(slowest, secondsSince(start));
    }
    state.counters["questions"] = exportSize;
    state.counters["bytes"] = static_cast<double>(QFileInfo(path).size());
    state.counters["slowest_ms"] = slowest * 1000;
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();

void BM_PlainWriteFloor(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("plain.csv"));
    QByteArray bytes = QuestionCsvWriter::head();
    for (const ExportQuestion& question : benchQuestions()) {
        bytes += QuestionCsvWriter::row(question);
    }
    for (auto _ : state) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
            !file.commit()) {
            state.SkipWithError("the bytes were not written");
            return;
        }
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_PlainWriteFloor)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();

} // namespace
} // namespace veyra

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    // Fonts and text layout need a GUI application, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    veyra::benchQuestions();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
