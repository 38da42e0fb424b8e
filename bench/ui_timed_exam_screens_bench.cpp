// Handing in a timed paper of 100 questions drawn from a 100,000-question bank (the stand-in
// server's synthetic bank, every scope selected), offscreen, with the real window and services:
// from the tap on "交卷" in the confirmation to the result page painted. The hand-in stores the
// attempt, files its review and summary (two synced file replacements) and updates the
// wrong-question book, so BM_DurableAppendFloor, one synced append on the same disk, is the
// floor of a third of it. "Painted" is the layout settled and the whole window painted again.
// Figures are per iteration in milliseconds: median_ms, p90_ms, max_ms (the benchmark's own
// time also holds drawing and answering each paper, which is not measured).
#include "data/question_from_json.h"
#include "host_window.h"
#include "mock_exam_app.h"
#include "pages/timed_exam_result_page.h"
#include "services/question_bank_service.h"
#include "services/timed_exam_service.h"
#include "support/bench_timing.h"
#include "support/gui_app.h"
#include "widgets/navigator.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTest>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

namespace veyra {
namespace {

using test::GuiApp;
using Clock = std::chrono::steady_clock;

constexpr int bankSize = 100000;
constexpr int paperSize = 100;

void paintNow(QWidget& window) {
    for (int pass = 0; pass < 4; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    window.repaint();
}

// The window signed in over the synthetic bank, every scope selected, the bank loaded.
class Window {
public:
    static Window& get() {
        std::unique_ptr<Window>& window = holder();
        if (!window) {
            window.reset(new Window);
        }
        return *window;
    }
    // Closes the window and stops the server while the application object still exists.
    static void release() { holder().reset(); }

    bool ready() const { return _ready; }
    GuiApp& app() { return *_app; }

private:
    static std::unique_ptr<Window>& holder() {
        static std::unique_ptr<Window> window;
        return window;
    }

    Window() {
        test::GuiAppOptions options;
        options.server.synthetic = bankSize;
        options.limits.byScopeRequest = std::chrono::seconds(60);
        _app = std::make_unique<GuiApp>(options);
        QStringList scopes;
        for (int id = 1001; id <= 1040; ++id) {
            scopes.append(QString::number(id));
        }
        _app->storeSession(GuiApp::demoAccount, GuiApp::demoPassword, scopes);
        if (!_app->openWindow()) {
            return;
        }
        QuestionBankService& bank = QuestionBankService::instance();
        _ready = GuiApp::waitFor(
            [&] { return bank.hasQuestions() && !bank.isLoading() && !bank.inFlightReload(); },
            180000);
    }

    std::unique_ptr<GuiApp> _app;
    bool _ready = false;
};

// A fresh legal paper, answered throughout, on screen with the hand-in confirmation open.
bool openConfirmation(GuiApp& app) {
    TimedExamService& exams = TimedExamService::instance();
    app.app().navigator()->popToHome();
    TimedExamSetup setup;
    setup.subject = TrainingSubject::legal;
    if (!exams.start(setup) || exams.attempt().questionCount() != paperSize) {
        return false;
    }
    for (int index = 0; index < paperSize; ++index) {
        const QStringList options = exams.attemptQuestions().at(index).options();
        exams.tapOption(index, questionOptionKey(options.at(index % options.size())));
    }
    // The tools tab's entry opens the paper in progress.
    return app.click(QStringLiteral("navTab1")) &&
           app.click(QStringLiteral("toolEntry_timedExam")) &&
           app.click(QStringLiteral("timedExamHandInButton")) &&
           app.waitForWidget(QStringLiteral("timedExamConfirmHandIn")) != nullptr;
}

void BM_HandInToResultPainted(benchmark::State& state) {
    Window& window = Window::get();
    if (!window.ready()) {
        state.SkipWithError("the synthetic bank did not load");
        return;
    }
    GuiApp& app = window.app();
    std::vector<double> milliseconds;
    for (auto _ : state) {
        if (!openConfirmation(app)) {
            state.SkipWithError("no paper to hand in");
            return;
        }
        QWidget* confirm = app.find(QStringLiteral("timedExamConfirmHandIn"));
        paintNow(app.window());
        const Clock::time_point start = Clock::now();
        GuiApp::click(confirm);
        GuiApp::waitFor([&] {
            return qobject_cast<TimedExamResultPage*>(app.app().navigator()->top()) != nullptr;
        });
        paintNow(app.window());
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (TimedExamService::instance().hasAttempt()) {
            state.SkipWithError("the paper was not handed in");
            return;
        }
    }
    bench::reportTimes(state, milliseconds);
}
BENCHMARK(BM_HandInToResultPainted)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void BM_DurableAppendFloor(benchmark::State& state) {
    bench::measureDurableAppendFloor(state);
}
BENCHMARK(BM_DurableAppendFloor)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();

} // namespace
} // namespace veyra

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    veyra::MockExamApp::prepare(application);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    veyra::Window::release();
    return 0;
}
