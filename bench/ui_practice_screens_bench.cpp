// The practice screens on a 100,000-question bank (the stand-in server's synthetic bank, every
// scope selected), offscreen, with the real window and services:
//   - one rebuild of the exam tab, widgets included, on a service notification, for 法律法规
//     (buttons with counts) and for 专业能力 (an open subfield menu);
//   - from a tap on an option to the verdict painted;
//   - from the automatic advance to the next question painted.
// "Painted" is the layout settled and the whole window painted again (window->repaint()), an
// upper bound of what the frame needs; BM_WindowRepaintFloor is that paint alone, the floor of
// every figure here. Recording an answer writes the progress durably (one synced append), so the
// tap's real time also contains one sync: BM_DurableAppendFloor measures one on the same disk.
// Figures are per iteration in milliseconds: median_ms, p90_ms, max_ms.
#include "host_window.h"
#include "mock_exam_app.h"
#include "pages/mock_training_page.h"
#include "pages/question_practice_page.h"
#include "platform/preferences_store.h"
#include "services/practice_progress_service.h"
#include "services/practice_session_state.h"
#include "services/question_bank_service.h"
#include "support/bench_timing.h"
#include "support/gui_app.h"
#include "support/practice_bank.h"
#include "widgets/expandable_practice_menu.h"
#include "widgets/navigator.h"
#include "widgets/option_tile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

namespace veyra {
namespace {

using test::GuiApp;
using Clock = std::chrono::steady_clock;

constexpr int bankSize = 100000;
// Answers already given in the practised session, as after weeks of practice.
constexpr int earlierAnswers = 5000;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Lets the layouts settle and paints the whole window now. A wrapped text's new height reaches
// the scrolling column in a few layout passes, each posted by the one before.
void paintNow(QWidget& window) {
    for (int pass = 0; pass < 4; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    window.repaint();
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
    // Closes the window and stops the server while the application object still exists.
    static void release() { holder().reset(); }

    bool ready() const { return _ready; }
    GuiApp& app() { return *_app; }
    QWidget& window() { return _app->window(); }
    Navigator& navigator() { return *_app->app().navigator(); }

    bool showExamTab(TrainingSubject subject) {
        navigator().popToHome();
        PracticeProgressService& progress = PracticeProgressService::instance();
        if (progress.trainingSubject() != subject) {
            progress.toggleTrainingSubject();
        }
        return GuiApp::waitFor([&] {
            MockTrainingPage* tab = test::examTab(*_app);
            return tab && tab->isVisible() &&
                   _app->find(subject == TrainingSubject::legal
                                  ? QStringLiteral("practiceEntry_sequential")
                                  : QStringLiteral("practiceMenu_sequential"));
        });
    }

    QuestionPracticePage* openSequentialPractice() {
        if (!showExamTab(TrainingSubject::legal) ||
            !_app->click(QStringLiteral("practiceEntry_sequential")) ||
            !GuiApp::waitFor([&] { return test::practicePage(*_app) != nullptr; })) {
            return nullptr;
        }
        QuestionPracticePage* page = test::practicePage(*_app);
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
        // The advance comes at the next pass of the event loop, so each one can be timed.
        options.limits.practiceAdvance = std::chrono::milliseconds(0);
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
        if (!GuiApp::waitFor(
                [&] { return bank.hasQuestions() && !bank.isLoading() && !bank.inFlightReload(); },
                180000)) {
            return;
        }
        _seedProgress();
        _ready = showExamTab(TrainingSubject::legal);
    }

    // Earlier answers to the first questions of the legal sequential list, and wrong ones
    // among them, stored as a previous run would have left them.
    void _seedProgress() {
        const QuestionList list =
            QuestionBankService::instance().questionsForSubject(TrainingSubject::legal);
        PracticeSessionData session;
        QStringList wrongIds;
        for (int index = 0; index < earlierAnswers && index < list.size(); ++index) {
            const bool correct = index % 4 != 0;
            const QString id = list.at(index).id();
            session.records.insert(id, QuestionAnswerRecord(correct, {QStringLiteral("A")}));
            if (!correct) {
                wrongIds.append(id);
            }
        }
        session.currentIndex = earlierAnswers - 1;
        PreferencesStore& store = AppContext::current().preferences();
        PreferencesStore::Batch batch(store);
        store.setString(QStringLiteral("practice_session_sequential_legal"), session.toJsonText());
        store.setStringList(QStringLiteral("wrong_question_ids"), wrongIds);
        batch.commit();
        PracticeProgressService::instance().init();
        PracticeProgressService::instance().notifyListenersNextFrame();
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

void BM_WindowRepaintFloor(benchmark::State& state) {
    if (!prepared(state) || !Screens::get().showExamTab(TrainingSubject::legal)) {
        return;
    }
    QWidget& window = Screens::get().window();
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = Clock::now();
        paintNow(window);
        milliseconds.push_back(millisecondsSince(start));
    }
    bench::reportTimes(state, milliseconds);
}
BENCHMARK(BM_WindowRepaintFloor)->Unit(benchmark::kMillisecond)->Iterations(100)->UseRealTime();

void examTabRebuild(benchmark::State& state, TrainingSubject subject) {
    Screens& screens = Screens::get();
    if (!prepared(state) || !screens.showExamTab(subject)) {
        state.SkipWithError("the exam tab did not show");
        return;
    }
    if (subject == TrainingSubject::professional) {
        auto* menu =
            screens.app().find<ExpandablePracticeMenu>(QStringLiteral("practiceMenu_mock"));
        if (menu && !menu->isExpanded()) {
            menu->header()->click();
        }
    }
    MockTrainingPage* tab = test::examTab(screens.app());
    PracticeProgressService& progress = PracticeProgressService::instance();
    paintNow(screens.window());
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const int before = tab->rebuildCount();
        const auto start = Clock::now();
        // What the deferred notification does when its frame comes.
        progress.notifyListeners();
        paintNow(screens.window());
        milliseconds.push_back(millisecondsSince(start));
        if (tab->rebuildCount() != before + 1) {
            state.SkipWithError("the notification did not rebuild the tab once");
            return;
        }
    }
    bench::reportTimes(state, milliseconds);
}

void BM_ExamTabRebuild_Legal(benchmark::State& state) {
    examTabRebuild(state, TrainingSubject::legal);
}
BENCHMARK(BM_ExamTabRebuild_Legal)->Unit(benchmark::kMillisecond)->Iterations(100)->UseRealTime();

void BM_ExamTabRebuild_ProfessionalMenuOpen(benchmark::State& state) {
    examTabRebuild(state, TrainingSubject::professional);
}
BENCHMARK(BM_ExamTabRebuild_ProfessionalMenuOpen)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100)
    ->UseRealTime();

// Taps an option of the shown (single-choice) question and times it until the verdict is
// painted; then, untimed, lets the advance move on.
void BM_TapToVerdictPainted(benchmark::State& state) {
    Screens& screens = Screens::get();
    if (!prepared(state)) {
        return;
    }
    QuestionPracticePage* page = screens.openSequentialPractice();
    if (!page) {
        state.SkipWithError("the practice page did not open");
        return;
    }
    PracticeSessionState& session = page->state();
    std::vector<double> milliseconds;
    int tap = 0;
    for (auto _ : state) {
        auto* tile = screens.app().find<OptionTile>(QStringLiteral("optionTile_%1").arg(tap % 2));
        // A multiple-choice question takes its verdict from the confirm button.
        QAbstractButton* trigger = tile;
        if (session.showsConfirm()) {
            state.PauseTiming();
            tile->click();
            paintNow(screens.window());
            trigger = screens.app().find<QAbstractButton>(QStringLiteral("confirmAnswerButton"));
            state.ResumeTiming();
        }
        const auto start = Clock::now();
        trigger->click();
        paintNow(screens.window());
        milliseconds.push_back(millisecondsSince(start));
        if (!session.isSubmitted() || !screens.app().find(QStringLiteral("resultCard"))) {
            state.SkipWithError("no verdict after the tap");
            return;
        }
        state.PauseTiming();
        const int index = session.currentIndex();
        GuiApp::waitFor([&] { return session.currentIndex() != index; });
        paintNow(screens.window());
        state.ResumeTiming();
        ++tap;
    }
    bench::reportTimes(state, milliseconds);
    state.counters["list_size"] = session.questionCount();
}
BENCHMARK(BM_TapToVerdictPainted)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();

// Answers the shown question untimed, then times the advance (due at once) until the next
// question is painted.
void BM_AdvanceToNextQuestionPainted(benchmark::State& state) {
    Screens& screens = Screens::get();
    if (!prepared(state)) {
        return;
    }
    QuestionPracticePage* page = screens.openSequentialPractice();
    if (!page) {
        state.SkipWithError("the practice page did not open");
        return;
    }
    PracticeSessionState& session = page->state();
    std::vector<double> milliseconds;
    for (auto _ : state) {
        state.PauseTiming();
        screens.app().find<OptionTile>(QStringLiteral("optionTile_0"))->click();
        if (session.showsConfirm()) {
            screens.app().find<QAbstractButton>(QStringLiteral("confirmAnswerButton"))->click();
        }
        paintNow(screens.window());
        const int index = session.currentIndex();
        state.ResumeTiming();
        const auto start = Clock::now();
        while (session.currentIndex() == index) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        paintNow(screens.window());
        milliseconds.push_back(millisecondsSince(start));
    }
    bench::reportTimes(state, milliseconds);
}
BENCHMARK(BM_AdvanceToNextQuestionPainted)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200)
    ->UseRealTime();

void BM_DurableAppendFloor(benchmark::State& state) {
    bench::measureDurableAppendFloor(state);
}
BENCHMARK(BM_DurableAppendFloor)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();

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
