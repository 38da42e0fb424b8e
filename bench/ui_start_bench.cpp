// Start to first frame: the real window (host, application, services over an empty store)
// from construction until its first frame has been painted, against a bare Qt Widgets window of
// the same size built and painted in the same iteration; and the time until the login page is
// on screen. Run offscreen: QT_QPA_PLATFORM=offscreen veyra_ui_start_bench.

#include "host_window.h"
#include "mock_exam_app.h"
#include "services/app_context.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace veyra {
namespace {

// Notes when the first paint event of a widget inside `window` (the widget itself when
// `objectName` is empty, else the one with that name) has been delivered.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* window, QString objectName = {})
        : _window(window), _objectName(std::move(objectName)) {
        qApp->installEventFilter(this);
    }
    ~FirstPaint() override { qApp->removeEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->window() == _window &&
                (_objectName.isEmpty() || widget->objectName() == _objectName)) {
                painted = true;
            }
        }
        return false;
    }

private:
    QWidget* _window;
    QString _objectName;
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

double millisecondsUntil(QElapsedTimer& clock, const std::function<bool()>& done) {
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

double bareWindowFirstFrame() {
    QElapsedTimer clock;
    clock.start();
    QWidget window;
    window.setFixedSize(390, 844);
    FirstPaint paint(&window);
    window.show();
    const double elapsed = millisecondsUntil(clock, [&] { return paint.painted; });
    return elapsed;
}

void BM_StartToFirstFrame(benchmark::State& state) {
    double bareTotal = 0;
    double realTotal = 0;
    for (auto _ : state) {
        const double bare = bareWindowFirstFrame();
        QTemporaryDir folder;
        auto context = freshContext(folder);
        QElapsedTimer clock;
        clock.start();
        auto window = std::make_unique<HostWindow>(new MockExamApp);
        window->winId();
        window->centreOnPrimaryScreen();
        FirstPaint paint(window.get());
        context->frames().addPostFrameCallback([shown = window.get()] { shown->showReady(); });
        const double real = millisecondsUntil(clock, [&] { return paint.painted; });
        state.SetIterationTime(real / 1000);
        bareTotal += bare;
        realTotal += real;
        window.reset();
        QCoreApplication::processEvents();
        context.reset();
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
        FirstPaint loginPaint(window.get(), QStringLiteral("loginPage"));
        const double elapsed = millisecondsUntil(clock, [&] { return loginPaint.painted; });
        state.SetIterationTime(elapsed / 1000);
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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
