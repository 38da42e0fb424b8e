// The question search page on a 100,000-question bank (the stand-in server's synthetic bank,
// every scope selected), offscreen, with the real window and services:
//   - opening the page, pushed and painted: the first time with the search index built for the
//     bank (first_open_ms), then with the index kept by the search service (the figures);
//   - one keystroke in the search field until the list shows the new hits painted, for a query
//     typed a character at a time ("鉴定 正确的是", whose words most questions hold, and
//     "第4242题", which narrows to a few), each started again from an empty field.
// "Painted" is the layout settled and the whole window rendered again, every widget of it, into
// an image (QWidget::grab()), an upper bound of what the frame needs. (Offscreen,
// window->repaint() paints the children only where they were marked dirty, so after a change
// that marks little it would leave out most of the frame.) BM_WindowRepaintFloor is that
// rendering alone with the page showing hits, the floor of every figure here. Figures are per
// iteration in milliseconds: median_ms, p90_ms, max_ms.
#include "host_window.h"
#include "mock_exam_app.h"
#include "models/question_search_result.h"
#include "pages/question_search_page.h"
#include "services/question_bank_service.h"
#include "support/bench_timing.h"
#include "support/gui_app.h"
#include "support/page_result.h"
#include "widgets/navigator.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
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

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Lets the layouts settle and renders the whole window now.
void paintNow(QWidget& window) {
    for (int pass = 0; pass < 4; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    benchmark::DoNotOptimize(window.grab());
}

// The window signed in over the synthetic bank, every scope selected, the bank loaded.
class Screens {
public:
    static Screens& get() {
        std::unique_ptr<Screens>& screens = holder();
        if (!screens) {
            screens.reset(new Screens);
        }
        return *screens;
    }
    static void release() { holder().reset(); }

    bool ready() const { return _ready; }
    GuiApp& app() { return *_app; }
    QWidget& window() { return _app->window(); }
    Navigator& navigator() { return *_app->app().navigator(); }

    // The search page on top of the shell, pushed afresh.
    QuestionSearchPage* openPage() {
        navigator().popToHome();
        auto* page = new QuestionSearchPage;
        test::pushAndRecord(navigator(), page);
        paintNow(window());
        return page;
    }

private:
    static std::unique_ptr<Screens>& holder() {
        static std::unique_ptr<Screens> screens;
        return screens;
    }

    Screens() {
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

bool prepared(benchmark::State& state) {
    if (!Screens::get().ready()) {
        state.SkipWithError("the window over the synthetic bank did not come up");
        return false;
    }
    return true;
}

void typeCharacter(QWidget* field, QChar character) {
    QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(character), Qt::NoModifier);
}

void BM_OpenSearchPage(benchmark::State& state) {
    if (!prepared(state)) {
        return;
    }
    Screens& screens = Screens::get();
    std::vector<double> milliseconds;
    for (auto _ : state) {
        state.PauseTiming();
        screens.navigator().popToHome();
        paintNow(screens.window());
        state.ResumeTiming();
        const auto start = Clock::now();
        screens.openPage();
        milliseconds.push_back(millisecondsSince(start));
    }
    state.counters["first_open_ms"] = milliseconds.front();
    milliseconds.erase(milliseconds.begin());
    bench::reportTimes(state, milliseconds);
}
BENCHMARK(BM_OpenSearchPage)->Unit(benchmark::kMillisecond)->Iterations(11)->UseRealTime();

void BM_WindowRepaintFloor(benchmark::State& state) {
    if (!prepared(state)) {
        return;
    }
    Screens& screens = Screens::get();
    QuestionSearchPage* page = screens.openPage();
    for (const QChar character : QStringLiteral("鉴定")) {
        typeCharacter(page->field(), character);
    }
    paintNow(screens.window());
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = Clock::now();
        paintNow(screens.window());
        milliseconds.push_back(millisecondsSince(start));
    }
    bench::reportTimes(state, milliseconds);
}
BENCHMARK(BM_WindowRepaintFloor)->Unit(benchmark::kMillisecond)->Iterations(100)->UseRealTime();

// Types `query` a character per iteration, timing each until the window is painted; once the
// query is complete the field is cleared, untimed, and the query typed again.
void keystrokes(benchmark::State& state, const QString& query) {
    if (!prepared(state)) {
        return;
    }
    Screens& screens = Screens::get();
    QuestionSearchPage* page = screens.openPage();
    QLineEdit* field = page->field();
    std::vector<double> milliseconds;
    qsizetype typed = 0;
    qsizetype hits = 0;
    for (auto _ : state) {
        if (typed == query.size()) {
            state.PauseTiming();
            field->clear();
            paintNow(screens.window());
            typed = 0;
            state.ResumeTiming();
        }
        const auto start = Clock::now();
        typeCharacter(field, query.at(typed));
        paintNow(screens.window());
        milliseconds.push_back(millisecondsSince(start));
        ++typed;
        if (field->text() != query.left(typed)) {
            state.SkipWithError("the field did not take the character");
            return;
        }
        hits = page->result().size();
    }
    bench::reportTimes(state, milliseconds);
    state.counters["final_hits"] = static_cast<double>(hits);
    state.counters["bank"] =
        static_cast<double>(QuestionBankService::instance().questions().size());
}

void BM_KeystrokeToListPainted_ManyHits(benchmark::State& state) {
    keystrokes(state, QStringLiteral("鉴定 正确的是"));
}
BENCHMARK(BM_KeystrokeToListPainted_ManyHits)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(140)
    ->UseRealTime();

void BM_KeystrokeToListPainted_FewHits(benchmark::State& state) {
    keystrokes(state, QStringLiteral("第4242题"));
}
BENCHMARK(BM_KeystrokeToListPainted_FewHits)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(120)
    ->UseRealTime();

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
    veyra::Screens::release();
    return 0;
}
