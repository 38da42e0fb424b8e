// The practice page and the answer sheet on a bank whose answers are known: where a list
// resumes, answering by tap and by key, the verdict and the accuracy, the automatic advance and
// its cancels, the sheet and its jumps, starting over, screen readers, and a restart.

#include "mock_exam_app.h"
#include "pages/mock_training_page.h"
#include "pages/question_practice_page.h"
#include "services/practice_progress_service.h"
#include "services/practice_session_state.h"
#include "services/question_bank_service.h"
#include "support/gui_app.h"
#include "support/gui_test_main.h"
#include "support/page_result.h"
#include "support/practice_bank.h"
#include "utils/blocking_wait.h"
#include "widgets/answer_sheet_scaffold.h"
#include "widgets/buttons.h"
#include "widgets/message_bar.h"
#include "widgets/navigator.h"
#include "widgets/option_tile.h"
#include "widgets/wrapped_text.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <nlohmann/json.hpp>

using veyra::test::GuiApp;

namespace veyra {

namespace {

using namespace std::chrono_literals;
using test::openExamTab;
using test::practicePage;

// A window on the exam tab over the designed bank (scope 16), with the given advance.
struct PracticeWindow {
    // The services are singletons and the helpers find their widgets by object name on each call,
    // so this app is the only thing the struct holds. Nothing found is cached, and a helper keeps
    // working when one page replaces another.
    GuiApp app;

    // The default of five seconds is long beside the steps of a test, so the advance stays pending
    // while its cancels are checked. Tests that want to see it fire pass 100 to 300 ms.
    explicit PracticeWindow(std::chrono::milliseconds advance = 5s) : app(options(advance)) {}

    // Static because it runs in the initializer of app, before there is an app to call anything
    // on. The advance has to be in the options the app is built from.
    static test::GuiAppOptions options(std::chrono::milliseconds advance) {
        test::GuiAppOptions options;
        options.limits.practiceAdvance = advance;
        return options;
    }

    // Comes before practise(), since the entries are on the exam tab. It returns a bool and leaves
    // the QVERIFY to the test, because a failing QVERIFY only returns from the function it stands
    // in and a helper's caller would run on. Records written between open() and practise() are
    // there when the page opens.
    bool open() { return openExamTab(app, {QStringLiteral("16")}, test::practiceScopePayload()); }

    // Opens an entry of the exam tab and waits for its practice page.
    bool practise(const QString& entry = QStringLiteral("sequential")) {
        // The click is tested first: without the entry the result is false at once, with no wait
        // for a page that cannot come.
        return app.click(QStringLiteral("practiceEntry_") + entry) &&
               GuiApp::waitFor([this] { return practicePage(app) != nullptr; });
    }

    // Null while no practice page is open. After starting over it is a different object, so tests
    // that follow one certain page keep a QPointer to it.
    QuestionPracticePage* page() { return practicePage(app); }
    // Needs an open practice page, since page() is dereferenced as it is. Waits that may run while
    // no page is there test page() first, as waitForIndex() does.
    PracticeSessionState& state() { return page()->state(); }
    // Counts from zero in the order the options are shown: tile(0) is A, tile(1) is B.
    OptionTile* tile(int index) {
        return app.find<OptionTile>(QStringLiteral("optionTile_%1").arg(index));
    }
    // An absent label and an empty one both give an empty string. Where the difference matters the
    // test also looks the widget up with find().
    QString text(const QString& name) {
        auto* label = app.find<QLabel>(name);
        return label ? label->text() : QString();
    }
    QString stem() {
        auto* stem = app.find<WrappedText>(QStringLiteral("questionStem"));
        return stem ? stem->text() : QString();
    }
    bool verdictShown() { return app.find(QStringLiteral("resultCard")) != nullptr; }
    FilledButton* nextButton() {
        return app.find<FilledButton>(QStringLiteral("nextQuestionButton"));
    }
    FilledButton* confirmButton() {
        return app.find<FilledButton>(QStringLiteral("confirmAnswerButton"));
    }
    // Read from the service and not from the page, so it shows what was really stored. It is fixed
    // to the legal subject, the one these windows practise.
    PracticeSessionData session(PracticeMode mode = PracticeMode::sequential) {
        return PracticeProgressService::instance().session(mode, TrainingSubject::legal);
    }
    // Looked up by question id, because the place of a question in a mock paper need not be its
    // place in the bank.
    std::optional<QuestionAnswerRecord> record(const QString& id,
                                               PracticeMode mode = PracticeMode::sequential) {
        return session(mode).records.value(id);
    }
    // Takes a zero-based index, so the second question is waitForIndex(1). The page is looked up
    // on every try, which keeps the wait usable while pages change.
    bool waitForIndex(int index) {
        return GuiApp::waitFor([&] { return page() && state().currentIndex() == index; });
    }
    AnswerSheetScaffold* sheet() {
        return app.find<AnswerSheetScaffold>(QStringLiteral("answerSheet"));
    }
    // Without a target the key goes to whatever has the focus, so a test using it also checks that
    // the focus is where a user's keys would need it. A target gets the key directly.
    void key(int key, QWidget* target = nullptr) {
        QTest::keyClick(target ? target : QApplication::focusWidget(), Qt::Key(key));
    }
};

// Ids in the order of the bank, which the tests use as the order of the sequential list: ids[2]
// belongs to index 2. The bank has to be loaded, so open() comes first.
QStringList legalIds() {
    QStringList ids;
    for (const Question& question :
         QuestionBankService::instance().questionsForSubject(TrainingSubject::legal)) {
        ids.append(question.id());
    }
    return ids;
}

QColor rgba(QRgb value) {
    // fromRgba keeps the alpha byte. The QColor constructor that takes a QRgb ignores it, and the
    // see-through 0x334A9FE8 would then compare as an opaque blue.
    return QColor::fromRgba(value);
}

// `top` painted over the opaque `ground`.
QColor over(const QColor& top, const QColor& ground) {
    const double alpha = top.alphaF();
    // Each channel is a weighted mean, rounded. For 0x334A9FE8 on 0xFFF5F5F5 alpha is 51/255 =
    // 0.2, so red is 74 * 0.2 + 245 * 0.8 = 210.8, which gives 211; green gives 228 and blue 242.
    // An opaque top comes out unchanged.
    const auto mix = [alpha](int a, int b) {
        return static_cast<int>(std::lround(a * alpha + b * (1 - alpha)));
    };
    return QColor(mix(top.red(), ground.red()), mix(top.green(), ground.green()),
                  mix(top.blue(), ground.blue()));
}

// A wrong answer to the shown question, whatever its type.
void answerWrong(PracticeWindow& window) {
    PracticeSessionState& state = window.state();
    const QStringList correct = state.correctKeys();
    const QStringList keys = state.optionKeys();
    int wrong = 0;
    // Finds the first option outside the correct set: with keys A to D and A, B, C correct, it
    // stops at 3. The question must have such an option, as nothing else ends the loop.
    while (correct.contains(keys[wrong])) {
        ++wrong;
    }
    // The place of a key in optionKeys() is also the number of its tile.
    GuiApp::click(window.tile(wrong));
    // A question without a confirm button is already judged by the tap. One with it needs this
    // second click, and a set holding a single wrong option is wrong whatever else is in it.
    if (state.showsConfirm() && !state.isSubmitted()) {
        GuiApp::click(window.confirmButton());
    }
}

} // namespace

// Each test function builds an app of its own. Results are compared on several sides, the widgets,
// the state of the page and the progress service, so that a page which shows one thing and stores
// another is caught.
class QuestionPracticePageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with the slot of the same name without "_data" and runs that slot once
    // per row. A saved value of -1 means that no position is written at all.
    void aListResumesAtItsFirstUnansweredQuestion_data() {
        QTest::addColumn<int>("answered");
        QTest::addColumn<int>("saved");
        QTest::addColumn<int>("expected");
        QTest::newRow("nothing answered") << 0 << -1 << 0;
        QTest::newRow("first five answered") << 5 << -1 << 5;
        QTest::newRow("all answered, saved inside") << 8 << 2 << 2;
        // Position 9 does not exist in a list of eight, so the page has to fall back to the first
        // question and not run past the end.
        QTest::newRow("all answered, saved past the end") << 8 << 9 << 0;
    }

    void aListResumesAtItsFirstUnansweredQuestion() {
        QFETCH(int, answered);
        QFETCH(int, saved);
        QFETCH(int, expected);
        PracticeWindow window;
        QVERIFY(window.open());
        const QStringList ids = legalIds();
        // The rows are written for exactly eight questions: 8 answered has to mean all of them.
        QCOMPARE(ids.size(), 8);
        PracticeProgressService& progress = PracticeProgressService::instance();
        for (int index = 0; index < answered; ++index) {
            // Written straight to the service before the page exists, so the page can only learn
            // of them by reading the session when it opens. The verdict is passed in and not
            // worked out from the key, so one made-up key serves for all.
            progress.recordAnswer(index, true, PracticeMode::sequential, ids[index],
                                  {QStringLiteral("Z")}, TrainingSubject::legal);
        }
        // Saved after the answers, so that this position is the last one written.
        if (saved >= 0) {
            progress.saveCurrentIndex(saved, PracticeMode::sequential, TrainingSubject::legal);
        }
        QVERIFY(window.practise());
        QCOMPARE(window.state().currentIndex(), expected);
        // Indexes count from zero and the numbers in front of the stems from one: index 5 shows
        // "6. ".
        QVERIFY(window.stem().startsWith(QString::number(expected + 1) + QStringLiteral(". ")));
        // The loop answered the indexes below `answered`, so the shown question has a verdict
        // exactly if its index is among them. With five answered, 5 < 5 is false and no card is
        // shown; with eight answered and index 2 it is.
        QCOMPARE(window.verdictShown(), expected < answered);
    }

    void aSingleAnswerIsJudgedAtOnceAndMovesOnAfterTheDelay() {
        // 300 ms leaves room for the checks between the tap and the advance and still keeps the
        // wait short.
        PracticeWindow window(300ms);
        QVERIFY(window.open());
        QVERIFY(window.practise());
        QCOMPARE(window.stem(), QStringLiteral("1. 第一道单选题"));
        QCOMPARE(window.text(QStringLiteral("questionTypeTag")), QStringLiteral("单选"));
        // A single-choice question is judged by the tap, so it has no confirm button, and the next
        // button is off until there is an answer.
        QVERIFY(!window.confirmButton());
        QVERIFY(!window.nextButton()->isEnabled());

        GuiApp::click(window.tile(1));
        // Read without a wait: the tap has recorded the answer by the time the click returns, not
        // only when the advance fires.
        QCOMPARE(window.record(QStringLiteral("16_P1")),
                 QuestionAnswerRecord(true, {QStringLiteral("B")}));
        QVERIFY(window.verdictShown());
        QCOMPARE(window.text(QStringLiteral("verdictText")), QStringLiteral("正确"));
        QCOMPARE(window.text(QStringLiteral("selectedAnswerText")), QStringLiteral("您选择：B"));
        QCOMPARE(window.text(QStringLiteral("correctAnswerText")), QStringLiteral("正确答案：B"));
        // The share is taken of the eight questions in the list: 1/8 is 12.5%, where a share of
        // the one answered question would be 100%.
        QCOMPARE(window.text(QStringLiteral("accuracyText")),
                 QStringLiteral("当前正确率：1/8（12.5%）"));
        QCOMPARE(window.text(QStringLiteral("verdictText")).isEmpty(), false);
        QCOMPARE(window.app.find<QLabel>(QStringLiteral("verdictText"))
                     ->palette()
                     .color(QPalette::WindowText),
                 rgba(0xFF388E3C));
        QCOMPARE(window.app.find<WrappedText>(QStringLiteral("explanationText"))->text(),
                 QStringLiteral("解析：第一道单选题"));
        QCOMPARE(window.text(QStringLiteral("reviseHintText")),
                 QStringLiteral("可点击选项修改答案，修改后将按最新作答重新计分"));
        QCOMPARE(window.text(QStringLiteral("correctCountText")), QStringLiteral("1"));
        QCOMPARE(window.text(QStringLiteral("wrongCountText")), QStringLiteral("0"));
        QVERIFY2(!window.nextButton()->isEnabled(), "the next button waits for the advance");
        // Shows that the checks above saw the question that was answered and that the advance had
        // not yet fired.
        QCOMPARE(window.state().currentIndex(), 0);

        QVERIFY(window.waitForIndex(1));
        // The advance stores the new position as well as showing it, which is what a later resume
        // would read.
        QCOMPARE(window.session().currentIndex, 1);
        QCOMPARE(window.stem(), QStringLiteral("2. 第二道单选题"));
        QVERIFY(!window.verdictShown());
        QVERIFY(!window.nextButton()->isEnabled());
        QCOMPARE(window.nextButton()->text(), QStringLiteral("下一题"));

        // A wrong answer moves on as well, and is shown in red.
        GuiApp::click(window.tile(3));
        QCOMPARE(window.text(QStringLiteral("verdictText")), QStringLiteral("错误"));
        // The red is looked for on the line with the correct answer, the counterpart of the green
        // checked on the verdict line above.
        QCOMPARE(window.app.find<QLabel>(QStringLiteral("correctAnswerText"))
                     ->palette()
                     .color(QPalette::WindowText),
                 rgba(0xFFD32F2F));
        QVERIFY(window.waitForIndex(2));
    }

    void multipleAnswersAreSetsKeptInSelectionOrder() {
        PracticeWindow window;
        QVERIFY(window.open());
        QVERIFY(window.practise());
        // Jumps through the state, without answering the four questions before it. Index 4 is
        // 16_P5, a multiple-choice question whose correct set is A, B and C.
        window.state().jumpTo(4);
        QCOMPARE(window.text(QStringLiteral("questionTypeTag")), QStringLiteral("多选"));
        QVERIFY(window.confirmButton());
        QCOMPARE(window.confirmButton()->text(), QStringLiteral("确认答案"));
        // The confirm button is there from the start but off, since an empty selection cannot be
        // submitted.
        QVERIFY(!window.confirmButton()->isEnabled());

        // C is tapped before A on purpose: it makes the order of selection differ from the order
        // of the options, and the checks below tell the two apart.
        GuiApp::click(window.tile(2));
        GuiApp::click(window.tile(0));
        QVERIFY(!window.verdictShown());
        QVERIFY(window.tile(0)->isSelected() && window.tile(2)->isSelected());
        QVERIFY(!window.tile(1)->isSelected());
        QVERIFY(window.confirmButton()->isEnabled());
        GuiApp::click(window.confirmButton());
        // The record keeps C, A as tapped while the page shows them sorted as AC. Two of the three
        // correct options count as wrong; there is no partial score.
        QCOMPARE(window.record(QStringLiteral("16_P5")),
                 QuestionAnswerRecord(false, {QStringLiteral("C"), QStringLiteral("A")}));
        QCOMPARE(window.text(QStringLiteral("verdictText")), QStringLiteral("错误"));
        QCOMPARE(window.text(QStringLiteral("selectedAnswerText")), QStringLiteral("您选择：AC"));
        QCOMPARE(window.text(QStringLiteral("correctAnswerText")), QStringLiteral("正确答案：ABC"));

        // "确认修改" within the advance does nothing.
        QCOMPARE(window.confirmButton()->text(), QStringLiteral("确认修改"));
        QVERIFY(window.confirmButton()->isEnabled());
        // A restarted advance would be pending too, so the pending flag alone cannot show that
        // nothing happened. An unchanged generation rules the restart out.
        const quint64 generation = window.state().autoNextGeneration();
        GuiApp::click(window.confirmButton());
        QVERIFY(window.state().isAutoNextPending());
        QCOMPARE(window.state().autoNextGeneration(), generation);
        QCOMPARE(window.record(QStringLiteral("16_P5")),
                 QuestionAnswerRecord(false, {QStringLiteral("C"), QStringLiteral("A")}));

        // Changing an answered question withdraws its verdict until it is confirmed again.
        GuiApp::click(window.tile(1));
        QVERIFY(!window.verdictShown());
        QVERIFY(!window.state().isAutoNextPending());
        QCOMPARE(window.confirmButton()->text(), QStringLiteral("确认答案"));
        // The verdict is gone from the page but the old record still counts, since a tap on a
        // multiple-choice question only changes the selection. The counts change at the next
        // confirmation.
        QCOMPARE(window.text(QStringLiteral("wrongCountText")), QStringLiteral("1"));
        GuiApp::click(window.confirmButton());
        QCOMPARE(window.text(QStringLiteral("verdictText")), QStringLiteral("正确"));
        QCOMPARE(window.text(QStringLiteral("selectedAnswerText")), QStringLiteral("您选择：ABC"));
        // B was tapped last, so it stands last in the record. The answer is still right, because
        // C, A, B and A, B, C are the same set.
        QCOMPARE(window.record(QStringLiteral("16_P5")),
                 QuestionAnswerRecord(
                     true, {QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")}));
        // The new answer replaces the old one: wrong goes from 1 to 0 as correct goes from 0 to 1.
        // Added up instead, the question would count twice.
        QCOMPARE(window.text(QStringLiteral("correctCountText")), QStringLiteral("1"));
        QCOMPARE(window.text(QStringLiteral("wrongCountText")), QStringLiteral("0"));
    }

    void aTileTakesTheHeightItsWrappedTextNeeds() {
        PracticeWindow window;
        QVERIFY(window.open());
        QVERIFY(window.practise());
        // From one-line options to a question whose last option wraps, in the same tiles.
        window.state().jumpTo(5);
        // The pointer is kept across the jump back at the end, which works because the tiles are
        // reused and get new texts.
        OptionTile* longTile = window.tile(3);
        QVERIFY(longTile->text().startsWith(QStringLiteral("D. 丁项：")));
        // It wraps at its width, not at the width of its size hint (a height capped at the size
        // hint's would cut its second line).
        QVERIFY(longTile->heightForWidth(longTile->width()) >
                longTile->heightForWidth(longTile->sizeHint().width()));
        // The new height arrives with the layout, which runs in the event loop, so the first
        // comparison has to wait. Once it holds, the other tiles are compared directly.
        QVERIFY(GuiApp::waitFor(
            [&] { return longTile->height() == longTile->heightForWidth(longTile->width()); }));
        // The margin asks for a clearly taller tile, so a difference of a few pixels in padding
        // would not pass as a second line.
        QVERIFY(longTile->height() > window.tile(0)->height() + 15);
        // The short tiles are checked too: each has the height of its own text and is not
        // stretched to that of the longest.
        for (int index = 0; index < 4; ++index) {
            OptionTile* tile = window.tile(index);
            QCOMPARE(tile->height(), tile->heightForWidth(tile->width()));
        }
        // And back.
        window.state().jumpTo(0);
        // A height kept from the long text would leave this tile taller than its one-line
        // neighbour.
        QVERIFY(GuiApp::waitFor([&] { return longTile->height() == window.tile(0)->height(); }));
    }

    void theLastAnswerOpensTheCompletionSheet() {
        PracticeWindow window;
        QVERIFY(window.open());
        QVERIFY(window.practise());
        // Becomes null when the page is deleted, so the end of the test can wait for that without
        // touching a dead object.
        QPointer<QuestionPracticePage> page = window.page();
        window.state().jumpTo(7);
        // On the last of the eight questions the button offers to finish, since there is no next
        // one.
        QCOMPARE(window.nextButton()->text(), QStringLiteral("完成"));
        GuiApp::click(window.tile(0)); // √ against a false statement: wrong
        QVERIFY(window.app.waitForWidget(QStringLiteral("answerSheet")));
        Navigator* navigator = window.app.app().navigator();
        // The sheet opened by the last answer is a full-screen dialog. Opened with its button
        // during practice it is an ordinary page.
        QCOMPARE(navigator->routeOf(navigator->top()), Route::fullScreenDialog);
        // No advance may be left running under the sheet, and the index stays on the last
        // question.
        QVERIFY(!page->state().isAutoNextPending());
        QCOMPARE(page->state().currentIndex(), 7);
        // Only the last question was answered, so the completion sheet opens for answering that
        // one even with seven still open.
        QCOMPARE(window.text(QStringLiteral("unansweredText")), QStringLiteral("未作答：7 题"));
        auto* finish = window.app.find<FilledButton>(QStringLiteral("answerSheetFinishButton"));
        QVERIFY(finish);
        QCOMPARE(finish->text(), QStringLiteral("完成"));
        GuiApp::click(finish);
        // Depth 1 is the exam tab alone: finishing closes the sheet and the practice page beneath
        // it. The page is deleted separately, which is why that has its own wait.
        QVERIFY(GuiApp::waitFor([&] { return navigator->depth() == 1; }));
        QVERIFY(GuiApp::waitFor([&] { return page.isNull(); }));
    }

    void aCellOfTheSheetJumpsToItsQuestion() {
        PracticeWindow window;
        QVERIFY(window.open());
        QVERIFY(window.practise());
        GuiApp::click(window.tile(0)); // 16_P1: wrong
        window.state().jumpTo(1);
        GuiApp::click(window.tile(0)); // 16_P2: right
        // Asserted before the sheet opens, because the check that the jump cancels the advance
        // would prove nothing if none were running.
        QVERIFY(window.state().isAutoNextPending());

        QVERIFY(window.app.click(QStringLiteral("answerSheetButton")));
        AnswerSheetScaffold* sheet =
            window.app.waitForWidget<AnswerSheetScaffold>(QStringLiteral("answerSheet"));
        QVERIFY(sheet);
        QVERIFY(!sheet->isCompletion());
        // Opened halfway through, the sheet only offers a look and a jump, so it has no finish
        // button.
        QVERIFY(!window.app.find(QStringLiteral("answerSheetFinishButton")));
        QCOMPARE(window.app.app().navigator()->routeOf(sheet), Route::page);
        QCOMPARE(window.text(QStringLiteral("titleBarTitle")), QStringLiteral("答题卡"));
        QCOMPARE(window.text(QStringLiteral("answerSheetTitle")), QStringLiteral("顺序练习"));
        QCOMPARE(window.text(QStringLiteral("answeredValue")), QStringLiteral("2 / 8"));
        QCOMPARE(window.text(QStringLiteral("correctValue")), QStringLiteral("1"));
        QCOMPARE(window.text(QStringLiteral("wrongValue")), QStringLiteral("1"));
        QCOMPARE(window.text(QStringLiteral("answerSheetAccuracy")),
                 QStringLiteral("正确率：1 / 8（12.5%）"));
        QCOMPARE(window.text(QStringLiteral("unansweredText")), QStringLiteral("未作答：6 题"));
        AnswerSheetGrid* grid = sheet->grid();
        QCOMPARE(grid->itemCount(), 8);
        // The shown question keeps its green once answered.
        QCOMPARE(grid->cellData(0).background, rgba(0xFFFFCDD2));
        QCOMPARE(grid->cellData(0).foreground, rgba(0xFFC62828));
        QCOMPARE(grid->cellData(1).background, rgba(0xFFC8E6C9));
        QCOMPARE(grid->cellData(1).foreground, rgba(0xFF2E7D32));
        QCOMPARE(grid->cellData(2).background, rgba(0xFFEEEEEE));
        QCOMPARE(grid->cellData(2).foreground, rgba(0xDD000000));

        // The grid is a single widget that works out its cells, so a cell is clicked by a point
        // inside its rectangle and not as a widget of its own.
        QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->cellRect(0).center());
        // Depth 2 is the exam tab with the practice page: the jump closes the sheet and returns to
        // the same page.
        QVERIFY(GuiApp::waitFor([&] { return window.app.app().navigator()->depth() == 2; }));
        QCOMPARE(window.state().currentIndex(), 0);
        // The advance started by 16_P2 is dropped by the jump. Left running it would move the user
        // off the question just chosen.
        QVERIFY(!window.state().isAutoNextPending());
        // A jump saves its position like an advance does, so leaving now would keep index 0.
        QCOMPARE(window.session().currentIndex, 0);
        // The answer given before is restored from its record, with the verdict and the selected
        // tile.
        QVERIFY(window.verdictShown());
        QCOMPARE(window.text(QStringLiteral("verdictText")), QStringLiteral("错误"));
        QVERIFY(window.tile(0)->isSelected());
    }

    void theSheetColoursAndCountsFollowTheSession_data() {
        QTest::addColumn<QList<int>>("answers"); // per question: -1 none, 0 wrong, 1 right
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("accuracy");
        QTest::addColumn<QString>("unanswered");
        QTest::newRow("nothing answered")
            << QList<int>(8, -1) << 0 << QStringLiteral("正确率：0 / 8（0.0%）")
            << QStringLiteral("未作答：8 题");
        // Five of the eight entries are 1, and 5 / 8 is 62.5%. No position is saved by hand, and
        // the page is expected on index 7, the last one recorded. With nothing left to answer the
        // last text is expected to be missing.
        QTest::newRow("all answered") << QList<int>{1, 0, 1, 1, 0, 1, 1, 0} << 7
                                      << QStringLiteral("正确率：5 / 8（62.5%）") << QString();
    }

    void theSheetColoursAndCountsFollowTheSession() {
        QFETCH(QList<int>, answers);
        QFETCH(int, shown);
        QFETCH(QString, accuracy);
        QFETCH(QString, unanswered);
        PracticeWindow window;
        QVERIFY(window.open());
        const QStringList ids = legalIds();
        for (int index = 0; index < answers.size(); ++index) {
            // A -1 writes no record at all, which is different from a recorded wrong answer (0).
            if (answers[index] >= 0) {
                PracticeProgressService::instance().recordAnswer(
                    index, answers[index] == 1, PracticeMode::sequential, ids[index],
                    {QStringLiteral("A")}, TrainingSubject::legal);
            }
        }
        QVERIFY(window.practise());
        QCOMPARE(window.state().currentIndex(), shown);
        QVERIFY(window.app.click(QStringLiteral("answerSheetButton")));
        AnswerSheetScaffold* sheet =
            window.app.waitForWidget<AnswerSheetScaffold>(QStringLiteral("answerSheet"));
        QVERIFY(sheet);
        QCOMPARE(window.text(QStringLiteral("answerSheetAccuracy")), accuracy);
        QCOMPARE(window.text(QStringLiteral("unansweredText")), unanswered);
        // text() gives an empty string for a missing label too, so the line above would accept an
        // empty label left on the sheet. This one asks for the label itself to be gone.
        QCOMPARE(window.app.find(QStringLiteral("unansweredText")) != nullptr,
                 !unanswered.isEmpty());
        AnswerSheetGrid* grid = sheet->grid();
        for (int index = 0; index < answers.size(); ++index) {
            const AnswerSheetCellData cell = grid->cellData(index);
            QCOMPARE(cell.index, index);
            // A verdict takes precedence over the mark of the shown question. In the first row
            // cell 0 is unanswered and shown, so it is blue; in the second, cell 7 is shown but
            // answered wrong, so it stays red.
            QRgb background = 0xFFEEEEEE;
            QRgb foreground = 0xDD000000;
            if (answers[index] == 1) {
                background = 0xFFC8E6C9;
                foreground = 0xFF2E7D32;
            } else if (answers[index] == 0) {
                background = 0xFFFFCDD2;
                foreground = 0xFFC62828;
            } else if (index == shown) {
                // An alpha of 0x33 is 20%, so the page shows through this fill and the painted
                // colour differs from the reported one.
                background = 0x334A9FE8;
                foreground = 0xFF4A9FE8;
            }
            QCOMPARE(cell.background, rgba(background));
            QCOMPARE(cell.foreground, rgba(foreground));
        }
        // The grid paints what it reports (a see-through fill over the page's grey).
        const QImage picture = grid->grab().toImage();
        // On a scaled display the grabbed picture has more pixels than the widget has units, so
        // points have to be multiplied by this ratio before a pixel is read.
        const qreal ratio = picture.devicePixelRatio();
        for (int index = 0; index < answers.size(); ++index) {
            // Samples a point 5 units in from the left edge of the cell and 20 down from its top.
            // For a cell at (0, 0) and a ratio of 2 that is the pixel (10, 40).
            const QPoint inside = (grid->cellRect(index).topLeft() + QPoint(5, 20)) * ratio;
            const QColor expected = over(grid->cellData(index).background, rgba(0xFFF5F5F5));
            const QColor painted(picture.pixel(inside));
            // Two steps per channel allow for the painter rounding its blend differently from
            // over(). The colours of the states are much further apart than that, so a wrong state
            // still fails.
            QVERIFY2(std::abs(painted.red() - expected.red()) <= 2 &&
                         std::abs(painted.green() - expected.green()) <= 2 &&
                         std::abs(painted.blue() - expected.blue()) <= 2,
                     qPrintable(QStringLiteral("cell %1: %2 instead of %3")
                                    .arg(index)
                                    .arg(painted.name(), expected.name())));
        }
    }

    void aLongSheetOpensWithTheShownQuestionInView() {
        // Uses the app directly, since PracticeWindow opens only scope 16, and its eight legal
        // questions would fit on one screen.
        GuiApp app;
        // Every sample scope: over two hundred professional questions, several screens of cells.
        const QStringList scopes = {
            QStringLiteral("11"), QStringLiteral("16"), QStringLiteral("17"), QStringLiteral("21"),
            QStringLiteral("26"), QStringLiteral("27"), QStringLiteral("31"), QStringLiteral("33"),
            QStringLiteral("41"), QStringLiteral("42"), QStringLiteral("46"), QStringLiteral("61"),
            QStringLiteral("66"), QStringLiteral("72"), QStringLiteral("86")};
        QVERIFY(openExamTab(app, scopes));
        // Switches the exam tab to the professional subject, so that it agrees with the page
        // pushed below.
        PracticeProgressService::instance().toggleTrainingSubject();
        QuestionPracticePage* page = nullptr;
        QVERIFY(GuiApp::waitFor(
            [&] { return app.find(QStringLiteral("practiceMenu_sequential")) != nullptr; }));
        // Built and pushed by hand, which fixes the subject and the list without going through an
        // entry of the tab.
        page = new QuestionPracticePage(
            PracticeMode::sequential, TrainingSubject::professional,
            QuestionBankService::instance().questionsForSubject(TrainingSubject::professional));
        // The record tells whether the page was closed. It is read at the end to show that opening
        // the sheet left the practice page in place.
        const auto closed = test::pushAndRecord(*app.app().navigator(), page);
        const int last = page->state().questionCount() - 1;
        // The test says something only if the list is longer than the view, so the size of the
        // samples is checked before it is relied on.
        QVERIFY(last > 200);
        page->state().jumpTo(last);
        QVERIFY(app.click(QStringLiteral("answerSheetButton")));
        auto* sheet = app.waitForWidget<AnswerSheetScaffold>(QStringLiteral("answerSheet"));
        QVERIFY(sheet);
        AnswerSheetGrid* grid = sheet->grid();
        QCOMPARE(grid->focusedCell(), last);
        auto* scroll = app.find<QScrollArea>(QStringLiteral("answerSheetScroll"));
        QVERIFY(GuiApp::waitFor([&] {
            // The rectangle of the cell is in grid coordinates, which do not move with scrolling.
            // Mapped to the viewport it shows where the cell is seen, and contains() asks for the
            // whole cell, not just a strip of it.
            const QRect cell(grid->mapTo(scroll->viewport(), grid->cellRect(last).topLeft()),
                             grid->cellRect(last).size());
            return scroll->viewport()->rect().contains(cell);
        }));
        // In a window tall enough for all cells the check above would hold without scrolling. This
        // one makes sure the sheet really scrolled.
        QVERIFY(scroll->verticalScrollBar()->value() > 0);
        // The last cell is the last: its number is the list's length.
        QCOMPARE(QAccessible::queryAccessibleInterface(grid)->child(last)->text(QAccessible::Name),
                 QStringLiteral("第%1题 当前题").arg(last + 1));
        QVERIFY(!closed->closed);
    }

    void redoingAMockPaperDrawsAFreshOneAndKeepsTheWrongBook() {
        PracticeWindow window;
        QVERIFY(window.open());
        QVERIFY(window.practise(QStringLiteral("mock")));
        QPointer<QuestionPracticePage> first = window.page();
        // A mock paper is drawn, so its first question is not known beforehand. The id is kept for
        // the later checks, and answerWrong() copes with whatever type came up.
        const QString id = window.state().currentQuestion().id();
        answerWrong(window);
        QVERIFY(window.record(id, PracticeMode::mockExam).has_value());
        // A wrong answer goes to two places, the session of its mode and the wrong-question book.
        // Starting over clears only the first.
        QVERIFY(PracticeProgressService::instance().wrongIds().contains(id));

        auto* redo = window.app.find<QAbstractButton>(QStringLiteral("redoPracticeButton"));
        QVERIFY(redo);
        QCOMPARE(redo->toolTip(), QStringLiteral("重新答题"));
        GuiApp::click(redo);
        // The entry of the stack is swapped for a new page, so the wait asks for a page that is
        // there and is not the old one. The deletion of the old page is awaited on its own.
        QVERIFY(GuiApp::waitFor([&] { return window.page() && window.page() != first; }));
        QVERIFY(GuiApp::waitFor([&] { return first.isNull(); }));
        // Still two deep: the new paper replaces the old page and is not stacked on it, so going
        // back leads to the exam tab.
        QCOMPARE(window.app.app().navigator()->depth(), 2);
        QCOMPARE(window.state().mode(), PracticeMode::mockExam);
        QCOMPARE(window.state().questionCount(), 8);
        QCOMPARE(window.state().currentIndex(), 0);
        QCOMPARE(window.state().counts().answered, 0);
        QCOMPARE(window.text(QStringLiteral("correctCountText")), QStringLiteral("0"));
        QCOMPARE(window.text(QStringLiteral("wrongCountText")), QStringLiteral("0"));
        QVERIFY(!window.verdictShown());
        // The stored session is empty as well, so the zero counts are not just a page that has not
        // read its records.
        QVERIFY(window.session(PracticeMode::mockExam).records.isEmpty());
        QVERIFY(PracticeProgressService::instance().wrongIds().contains(id));
    }

    void aNewMockPaperShowsWhatEarlierPapersAnswered() {
        PracticeWindow window;
        QVERIFY(window.open());
        QVERIFY(window.practise(QStringLiteral("mock")));
        const QString answered = window.state().currentQuestion().id();
        answerWrong(window);
        // Leaves by the back button, which keeps the session, where starting over would have
        // emptied it.
        QVERIFY(window.app.click(QStringLiteral("practiceBackButton")));
        QVERIFY(GuiApp::waitFor([&] { return window.app.app().navigator()->depth() == 1; }));
        QVERIFY(window.practise(QStringLiteral("mock")));
        // The second paper may hold the question at another place, so it is searched by id. It has
        // to be found: the paper takes eight questions and the bank has eight legal ones.
        const int position = static_cast<int>(window.state().paperIds().indexOf(answered));
        QVERIFY(position >= 0);
        QVERIFY(window.state().recordAt(position).has_value());
        // It starts at the first question no paper has answered.
        QCOMPARE(window.state().currentIndex(), position == 0 ? 1 : 0);
        QCOMPARE(window.text(QStringLiteral("wrongCountText")), QStringLiteral("1"));
    }

    void theAccuracyIsAShareOfTheWholeList() {
        PracticeWindow window;
        QVERIFY(window.open());
        const QStringList ids = legalIds();
        PracticeProgressService& progress = PracticeProgressService::instance();
        // Two right answers and a wrong one are recorded before the page opens, so the page starts
        // on the fourth question with counts it did not collect itself.
        progress.recordAnswer(0, true, PracticeMode::sequential, ids[0], {QStringLiteral("B")},
                              TrainingSubject::legal);
        progress.recordAnswer(1, true, PracticeMode::sequential, ids[1], {QStringLiteral("A")},
                              TrainingSubject::legal);
        progress.recordAnswer(2, false, PracticeMode::sequential, ids[2], {QStringLiteral("A")},
                              TrainingSubject::legal);
        QVERIFY(window.practise());
        QCOMPARE(window.state().currentIndex(), 3);
        GuiApp::click(window.tile(3)); // 16_P4: D, right
        // Three right of eight is 37.5%. Taken of the four answered questions it would be 75%, so
        // the two readings cannot be confused.
        QCOMPARE(window.text(QStringLiteral("accuracyText")),
                 QStringLiteral("当前正确率：3/8（37.5%）"));
        QCOMPARE(window.text(QStringLiteral("correctCountText")), QStringLiteral("3"));
        QCOMPARE(window.text(QStringLiteral("wrongCountText")), QStringLiteral("1"));
    }

    void closingDuringAPendingAdvanceLeavesNoTimer() {
        PracticeWindow window(300ms);
        QVERIFY(window.open());
        QVERIFY(window.practise());
        QPointer<QuestionPracticePage> page = window.page();
        GuiApp::click(window.tile(1));
        // Makes sure there is an advance to cancel; without one the checks below would pass on
        // their own.
        QVERIFY(page->state().isAutoNextPending());
        QVERIFY(window.app.click(QStringLiteral("practiceBackButton")));
        QCOMPARE(window.app.app().navigator()->depth(), 1);
        // The navigator has dropped the page, but the object may live a little longer before it is
        // deleted. Its state is therefore checked only while it exists, and must already be closed
        // and without a timer then.
        if (page) {
            QVERIFY(!page->state().isOpen());
            QVERIFY(!page->state().hasAutoNextTimer());
            QVERIFY(!page->state().isAutoNextPending());
        }
        // With the page its state and any timer of it are gone.
        QVERIFY(GuiApp::waitFor([&] { return page.isNull(); }));
        // No advance saved a position.
        QCOMPARE(window.session().currentIndex, 0);
        QCOMPARE(window.session().records.size(), 1);
        QVERIFY(window.app.find(QStringLiteral("practicePanel")));
    }

    void keysDoWhatTapsAndButtonsDo() {
        // The test goes through many advances, so the delay is short. Every one is awaited with
        // waitForIndex(), because a key sent too early would go to the question before.
        PracticeWindow window(150ms);
        QVERIFY(window.open());
        QVERIFY(window.practise());
        // The page takes the focus when it opens. The keys below have no target and would miss it
        // otherwise.
        QCOMPARE(QApplication::focusWidget(), window.page());

        window.key(Qt::Key_B); // 16_P1, right
        QCOMPARE(window.record(QStringLiteral("16_P1")),
                 QuestionAnswerRecord(true, {QStringLiteral("B")}));
        window.key(Qt::Key_Return); // while the advance is pending: nothing
        QCOMPARE(window.state().currentIndex(), 0);
        QVERIFY(window.waitForIndex(1));
        // Going back with the arrow is allowed on an answered question and saves the position, as
        // the next two lines show.
        window.key(Qt::Key_Left);
        QCOMPARE(window.state().currentIndex(), 0);
        QCOMPARE(window.session().currentIndex, 0);
        window.key(Qt::Key_Right);
        QCOMPARE(window.state().currentIndex(), 1);
        window.key(Qt::Key_Return); // unanswered single question: nothing
        QCOMPARE(window.state().currentIndex(), 1);
        // A digit picks an option by its place and a letter by its key, so 1 and A are the same
        // tile here.
        window.key(Qt::Key_1); // 16_P2 by place: A, right
        QCOMPARE(window.record(QStringLiteral("16_P2")),
                 QuestionAnswerRecord(true, {QStringLiteral("A")}));
        QVERIFY(window.waitForIndex(2));

        // On a focused tile the answering keys still go by key; Space taps the tile itself.
        window.tile(3)->setFocus(Qt::TabFocusReason);
        // The focus is on D but the key is A, and A is recorded: a letter means its option
        // wherever the focus is.
        window.key(Qt::Key_A, window.tile(3)); // 16_P3: A, wrong
        QCOMPARE(window.record(QStringLiteral("16_P3")),
                 QuestionAnswerRecord(false, {QStringLiteral("A")}));
        // Comes while the advance of the wrong answer is pending. It replaces A by C in the
        // record, and the question still moves on once.
        window.key(Qt::Key_Space, window.tile(2)); // C, right
        QCOMPARE(window.record(QStringLiteral("16_P3")),
                 QuestionAnswerRecord(true, {QStringLiteral("C")}));
        QVERIFY(window.waitForIndex(3));
        // The tile would keep the focus and get the next keys, so it is handed back to the page.
        // Space below is then the page's confirm and not a tap on a tile.
        window.page()->setFocus(Qt::OtherFocusReason);

        window.key(Qt::Key_Right); // skip 16_P4
        QCOMPARE(window.state().currentIndex(), 4);
        window.key(Qt::Key_C); // 16_P5, multiple: toggles only
        window.key(Qt::Key_A);
        // Two keys have selected options but nothing is submitted: on a multiple-choice question
        // only Space or Enter confirms.
        QVERIFY(!window.state().isSubmitted());
        window.key(Qt::Key_Space); // confirms
        QCOMPARE(window.record(QStringLiteral("16_P5")),
                 QuestionAnswerRecord(false, {QStringLiteral("C"), QStringLiteral("A")}));
        QVERIFY(window.waitForIndex(5));
        // Mixes a letter and a digit in one answer: A by key and the fourth option, D, by place.
        // Key_Enter is the keypad's key, where the other steps send Key_Return.
        window.key(Qt::Key_A); // 16_P6, indefinite
        window.key(Qt::Key_4);
        window.key(Qt::Key_Enter);
        QCOMPARE(window.record(QStringLiteral("16_P6")),
                 QuestionAnswerRecord(true, {QStringLiteral("A"), QStringLiteral("D")}));
        QVERIFY(window.waitForIndex(6));
        window.key(Qt::Key_1); // 16_P7, judge: 1 is the true option
        QVERIFY(window.tile(0)->isSelected());
        QCOMPARE(window.record(QStringLiteral("16_P7"))->isCorrect(), true);
        QVERIFY(window.waitForIndex(7));
        window.key(Qt::Key_B); // 16_P8: B is the false option, right; the last question
        QCOMPARE(window.record(QStringLiteral("16_P8"))->isCorrect(), true);
        AnswerSheetScaffold* sheet =
            window.app.waitForWidget<AnswerSheetScaffold>(QStringLiteral("answerSheet"));
        // 16_P4 was skipped, yet the last answer still opens the sheet as a completion.
        QVERIFY(sheet && sheet->isCompletion());

        // In the sheet the arrows move between the cells and Enter jumps.
        QCOMPARE(QApplication::focusWidget(), sheet->grid());
        // The sheet starts on the cell of the question it was opened from. Home then goes to cell
        // 0, the right arrow to cell 1, and Return jumps to index 1.
        QCOMPARE(sheet->grid()->focusedCell(), 7);
        window.key(Qt::Key_Home);
        window.key(Qt::Key_Right);
        window.key(Qt::Key_Return);
        QVERIFY(GuiApp::waitFor([&] { return !window.sheet(); }));
        QCOMPARE(window.state().currentIndex(), 1);
        // Closing the sheet gives the focus back to the page, which the keys that follow depend
        // on.
        QCOMPARE(QApplication::focusWidget(), window.page());
        // An answered question: Enter moves on.
        window.key(Qt::Key_Return);
        QCOMPARE(window.state().currentIndex(), 2);
        window.key(Qt::Key_0);
        sheet = window.app.waitForWidget<AnswerSheetScaffold>(QStringLiteral("answerSheet"));
        // Key 0 opens the sheet as its button does, so it is not the completion one.
        QVERIFY(sheet && !sheet->isCompletion());
        QCOMPARE(sheet->grid()->focusedCell(), 2);
        // A key with no option here does nothing.
        QVERIFY(window.app.click(QStringLiteral("answerSheetBackButton")));
        QVERIFY(GuiApp::waitFor([&] { return !window.sheet(); }));
        window.key(Qt::Key_Z);
        window.key(Qt::Key_9);
        // Compares with the record from before: neither key may have replaced the answer C.
        QCOMPARE(window.record(QStringLiteral("16_P3")),
                 QuestionAnswerRecord(true, {QStringLiteral("C")}));

        // The tiles tell their keys.
        QCOMPARE(window.tile(1)->toolTip(), QStringLiteral("按键：B 或 2"));
    }

    void screenReadersReachTilesCellsAndTexts() {
        PracticeWindow window;
        QVERIFY(window.open());
        QVERIFY(window.practise());
        // Both interfaces are kept through the jump to a multiple-choice question, which works
        // because the same tiles are reused.
        QAccessibleInterface* tileA = QAccessible::queryAccessibleInterface(window.tile(0));
        QAccessibleInterface* tileB = QAccessible::queryAccessibleInterface(window.tile(1));
        QCOMPARE(tileA->role(), QAccessible::RadioButton);
        QCOMPARE(tileA->text(QAccessible::Name), QStringLiteral("A. 甲项"));
        QVERIFY(tileA->state().checkable);
        QVERIFY(!tileB->state().checked);
        // A press through the accessible action goes the whole way of a tap, record and verdict
        // included, and has done so when it returns.
        tileB->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(window.record(QStringLiteral("16_P1")),
                 QuestionAnswerRecord(true, {QStringLiteral("B")}));
        QVERIFY(tileB->state().checked);
        QVERIFY(!tileA->state().checked);
        QAccessibleInterface* verdict =
            QAccessible::queryAccessibleInterface(window.app.find(QStringLiteral("verdictText")));
        QCOMPARE(verdict->text(QAccessible::Name), QStringLiteral("正确"));
        QAccessibleInterface* accuracy =
            QAccessible::queryAccessibleInterface(window.app.find(QStringLiteral("accuracyText")));
        QCOMPARE(accuracy->text(QAccessible::Name), QStringLiteral("当前正确率：1/8（12.5%）"));

        // A multiple-choice tile is a check box; toggling it is one tap.
        window.state().jumpTo(4);
        // The role is asked again on the same interface: it follows the type of the shown question
        // and is not fixed when the tile is made.
        QCOMPARE(tileA->role(), QAccessible::CheckBox);
        QVERIFY(!tileA->state().checked);
        tileA->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(tileA->state().checked);
        // The toggle only selects. The answer is submitted by the confirm button, as with a mouse.
        QCOMPARE(window.state().selectedKeys(), QStringList{QStringLiteral("A")});
        QAccessibleInterface* confirm =
            QAccessible::queryAccessibleInterface(window.confirmButton());
        QCOMPARE(confirm->text(QAccessible::Name), QStringLiteral("确认答案"));
        confirm->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // Awaited, unlike the press on a tile: the press on a button need not have taken effect
        // when doAction returns.
        QVERIFY(GuiApp::waitFor([&] { return window.state().isSubmitted(); }));
        QCOMPARE(window.text(QStringLiteral("verdictText")), QStringLiteral("错误"));

        QAccessibleInterface* sheetButton = QAccessible::queryAccessibleInterface(
            window.app.find(QStringLiteral("answerSheetButton")));
        QCOMPARE(sheetButton->text(QAccessible::Name), QStringLiteral("答题卡"));
        sheetButton->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        AnswerSheetScaffold* sheet =
            window.app.waitForWidget<AnswerSheetScaffold>(QStringLiteral("answerSheet"));
        QVERIFY(sheet);
        QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(sheet->grid());
        QCOMPARE(grid->childCount(), 8);
        // Each name joins the number, counted from one, with the state in words, so what the
        // colours tell is also said.
        QCOMPARE(grid->child(0)->text(QAccessible::Name), QStringLiteral("第1题 正确"));
        QCOMPARE(grid->child(4)->text(QAccessible::Name), QStringLiteral("第5题 错误"));
        QCOMPARE(grid->child(2)->text(QAccessible::Name), QStringLiteral("第3题 未答"));
        // child() and indexOfChild() have to be inverses and the parent has to lead back to the
        // grid, since a reader moves through the tree in both directions.
        QCOMPARE(grid->indexOfChild(grid->child(2)), 2);
        QCOMPARE(grid->child(2)->parent(), grid);
        QAccessibleInterface* cell = grid->child(2);
        // Accessible rectangles are in screen coordinates, so the centre of the cell is mapped to
        // the screen before the two are compared.
        QVERIFY(
            cell->rect().contains(sheet->grid()->mapToGlobal(sheet->grid()->cellRect(2).center())));
        cell->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(GuiApp::waitFor([&] { return !window.sheet(); }));
        QCOMPARE(window.state().currentIndex(), 2);
        QCOMPARE(window.session().currentIndex, 2);
    }

    void aBankReloadLeavesTheOpenPaperAsItIsAndItsAnswersGoToItsSession() {
        PracticeWindow window;
        QVERIFY(window.open());
        QVERIFY(window.practise());
        GuiApp::click(window.tile(1)); // 16_P1: B, right
        QVERIFY(window.verdictShown());

        // The bank is fetched again while the page is open, and now holds no legal question.
        window.app.server()->writeDataFile(QStringLiteral("scopes/16.json"),
                                           test::professionalOnlyPayload());
        // The reload is asynchronous. Waiting for it makes sure the checks below run against the
        // new bank and not the old one.
        blockingWait(QuestionBankService::instance().reloadForCurrentScopes());
        QVERIFY(
            QuestionBankService::instance().questionsForSubject(TrainingSubject::legal).isEmpty());

        // The paper stays the one it opened with, its verdict and counts too.
        QCOMPARE(window.state().questionCount(), 8);
        QCOMPARE(window.stem(), QStringLiteral("1. 第一道单选题"));
        QVERIFY(window.verdictShown());
        QCOMPARE(window.text(QStringLiteral("correctCountText")), QStringLiteral("1"));
        // Its next answers go to its own session and to the wrong-question book as before.
        window.key(Qt::Key_Right);
        QVERIFY(window.waitForIndex(1));
        QCOMPARE(window.stem(), QStringLiteral("2. 第二道单选题"));
        GuiApp::click(window.tile(1)); // 16_P2: B, wrong
        QCOMPARE(window.record(QStringLiteral("16_P2")),
                 QuestionAnswerRecord(false, {QStringLiteral("B")}));
        QCOMPARE(window.record(QStringLiteral("16_P1")),
                 QuestionAnswerRecord(true, {QStringLiteral("B")}));
        // Comparing the whole list also shows that 16_P1, answered right, did not get into the
        // book.
        QCOMPARE(PracticeProgressService::instance().wrongIds(),
                 QStringList{QStringLiteral("16_P2")});
        QCOMPARE(window.text(QStringLiteral("wrongCountText")), QStringLiteral("1"));
    }

    void answersComeBackAfterARestart() {
        PracticeWindow window(100ms);
        QVERIFY(window.open());
        QVERIFY(window.practise());
        GuiApp::click(window.tile(1)); // 16_P1: B, right
        // Each wait has to end before the next tap: the tiles are the same for every question, so
        // an early tap would change the answer just given.
        QVERIFY(window.waitForIndex(1));
        GuiApp::click(window.tile(1)); // 16_P2: B, wrong
        QVERIFY(window.waitForIndex(2));
        GuiApp::click(window.tile(2)); // 16_P3: C, right
        QVERIFY(window.waitForIndex(3));

        // Everything found before this line belongs to the closed window. The helpers look their
        // widgets up anew, so they can be used again once the new window is open.
        window.app.closeWindowAndRestart();
        QVERIFY(window.app.openWindow());
        QVERIFY(window.app.waitForWidget(QStringLiteral("practicePanel")));
        // The panel can be there before the bank is. Practice needs the questions, so the test
        // waits for the loading to end and then for the entry and a filled bank.
        QVERIFY(GuiApp::waitFor([] { return !QuestionBankService::instance().isLoading(); }));
        QVERIFY(GuiApp::waitFor([&] {
            auto* wrong = window.app.find<QWidget>(QStringLiteral("practiceEntry_wrong"));
            return wrong && QuestionBankService::instance().hasQuestions();
        }));
        // Neither a scope nor an answer is given again after the restart, so the book and the
        // records below come from what was kept.
        QCOMPARE(PracticeProgressService::instance().wrongIds(),
                 QStringList{QStringLiteral("16_P2")});
        QVERIFY(window.practise());
        // The first three questions have records, so the list resumes at the fourth, with two
        // right and one wrong.
        QCOMPARE(window.state().currentIndex(), 3);
        QCOMPARE(window.text(QStringLiteral("correctCountText")), QStringLiteral("2"));
        QCOMPARE(window.text(QStringLiteral("wrongCountText")), QStringLiteral("1"));
        window.state().jumpTo(1);
        QVERIFY(window.verdictShown());
        QCOMPARE(window.text(QStringLiteral("verdictText")), QStringLiteral("错误"));
        QCOMPARE(window.text(QStringLiteral("selectedAnswerText")), QStringLiteral("您选择：B"));
        // The selection is restored from the stored key, not only the text of the verdict.
        QVERIFY(window.tile(1)->isSelected());
        window.state().jumpTo(0);
        QCOMPARE(window.text(QStringLiteral("verdictText")), QStringLiteral("正确"));
        QCOMPARE(window.record(QStringLiteral("16_P3")),
                 QuestionAnswerRecord(true, {QStringLiteral("C")}));
    }
};

} // namespace veyra

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included here,
// after the class. Without it the meta-object that Qt Test reads the slots from would be missing.
VEYRA_GUI_TEST_MAIN(veyra::QuestionPracticePageTest)
#include "question_practice_page_test.moc"
