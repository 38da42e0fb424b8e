// Start to first frame: the real window (host, application, services over an empty store)
// from construction until its first frame has been painted, against a bare Qt Widgets window of
// the same size built and painted in the same iteration; and the time until the login page is
// on screen. Run offscreen: QT_QPA_PLATFORM=offscreen veyra_ui_start_bench.

#include "host_window.h"
#include "mock_exam_app.h"
#include "services/app_context.h"
#include "support/error_counting_reporter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <optional>

namespace veyra {
namespace {

// How long a start may take before the benchmark gives up on it.
constexpr qint64 startTimeLimitMs = 30000;

// Notes when the first paint event of a widget inside `window` with one of `objectNames` (of
// the window itself when there are none) has been delivered, and whether a failure was painted
// before or with it: the start-up failure screen or the error display that stands in for a
// screen that could not be built. A failure on screen is no first frame of the application.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* window, QStringList objectNames = {})
        : _window(window), _objectNames(std::move(objectNames)) {
        qApp->installEventFilter(this);
    }
    ~FirstPaint() override { qApp->removeEventFilter(this); }
    bool painted = false;
    QString failure;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->window() != _window) {
                return false;
            }
            if (widget->objectName() == u"startupFailedScreen" ||
                widget->inherits("veyra::ErrorDisplay")) {
                failure = widget->objectName().isEmpty()
                              ? QString::fromLatin1(widget->metaObject()->className())
                              : widget->objectName();
            }
            if (_objectNames.isEmpty() ? widget == _window
                                       : _objectNames.contains(widget->objectName())) {
                painted = true;
            }
        }
        return false;
    }

private:
    QWidget* _window;
    QStringList _objectNames;
};

// A fresh, empty per-user store for each start, as on a first run.
std::unique_ptr<AppContext> freshContext(const QTemporaryDir& folder) {
    AppContextOptions options;
    options.dataDir = folder.filePath(QStringLiteral("data"));
    options.documentsDir = folder.filePath(QStringLiteral("documents"));
    options.serverBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
    auto context = std::make_unique<AppContext>(std::move(options));
    AppContext::setCurrent(context.get());
    return context;
}

// The milliseconds until `done` holds, or nothing when it has not within the time limit.
std::optional<double> millisecondsUntil(QElapsedTimer& clock, const std::function<bool()>& done) {
    while (!done()) {
        if (clock.elapsed() > startTimeLimitMs) {
            return std::nullopt;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// Whether the start painted what it was waited for, in time and without a failure; otherwise the
// run is marked failed.
bool startSucceeded(benchmark::State& state, const std::optional<double>& elapsed,
                    const FirstPaint& paint) {
    if (!paint.failure.isEmpty()) {
        state.SkipWithError(("a failure was painted: " + paint.failure.toStdString()).c_str());
        return false;
    }
    if (!elapsed) {
        state.SkipWithError("nothing was painted within the time limit");
        return false;
    }
    return true;
}

std::optional<double> bareWindowFirstFrame() {
    QElapsedTimer clock;
    clock.start();
    QWidget window;
    window.setFixedSize(390, 844);
    FirstPaint paint(&window);
    window.show();
    return millisecondsUntil(clock, [&] { return paint.painted; });
}

void BM_StartToFirstFrame(benchmark::State& state) {
    double bareTotal = 0;
    double realTotal = 0;
    for (auto _ : state) {
        const std::optional<double> bare = bareWindowFirstFrame();
        if (!bare) {
            state.SkipWithError("the bare window was not painted within the time limit");
            break;
        }
        QTemporaryDir folder;
        auto context = freshContext(folder);
        QElapsedTimer clock;
        clock.start();
        auto window = std::make_unique<HostWindow>(new MockExamApp);
        window->winId();
        window->centreOnPrimaryScreen();
        // The first frame of the application shows its starting screen (or, once started, the
        // login page), painted with the window.
        FirstPaint paint(window.get(),
                         {QStringLiteral("startingScreen"), QStringLiteral("loginPage")});
        context->frames().addPostFrameCallback([shown = window.get()] { shown->showReady(); });
        const std::optional<double> real =
            millisecondsUntil(clock, [&] { return paint.painted || !paint.failure.isEmpty(); });
        if (!startSucceeded(state, real, paint)) {
            break;
        }
        state.SetIterationTime(*real / 1000);
        bareTotal += *bare;
        realTotal += *real;
        window.reset();
        QCoreApplication::processEvents();
        context.reset();
    }
    if (bareTotal <= 0) {
        return;
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["bare_ms"] = bareTotal / iterations;
    state.counters["real_ms"] = realTotal / iterations;
    state.counters["ratio"] = realTotal / bareTotal;
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_StartToLoginPage(benchmark::State& state) {
    for (auto _ : state) {
        QTemporaryDir folder;
        auto context = freshContext(folder);
        QElapsedTimer clock;
        clock.start();
        auto* app = new MockExamApp;
        auto window = std::make_unique<HostWindow>(app);
        window->winId();
        context->frames().addPostFrameCallback([shown = window.get()] { shown->showReady(); });
        FirstPaint loginPaint(window.get(), {QStringLiteral("loginPage")});
        const std::optional<double> elapsed = millisecondsUntil(
            clock, [&] { return loginPaint.painted || !loginPaint.failure.isEmpty(); });
        if (!startSucceeded(state, elapsed, loginPaint)) {
            break;
        }
        state.SetIterationTime(*elapsed / 1000);
        window.reset();
        QCoreApplication::processEvents();
        context.reset();
    }
}
BENCHMARK(BM_StartToLoginPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace
} // namespace veyra

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    veyra::MockExamApp::prepare(application);
    benchmark::Initialize(&argc, argv);
    veyra::bench::ErrorCountingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.errors() == 0 ? 0 : 1;
}
