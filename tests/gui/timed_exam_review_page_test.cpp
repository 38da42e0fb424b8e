// The review of a handed-in timed paper: the verdict and the letters of a right, a wrong and an
// unanswered question, moving by buttons and arrows, and the sheet with its wrong-only filter.

#include "mock_exam_app.h"
#include "pages/timed_exam_review_page.h"
#include "services/practice_session_state.h"
#include "services/question_flag_service.h"
#include "services/question_note_service.h"
#include "support/gui_app.h"
#include "support/gui_test_main.h"
#include "support/page_result.h"
#include "support/timed_exam_records.h"
#include "widgets/answer_sheet_grid.h"
#include "widgets/answer_sheet_scaffold.h"
#include "widgets/buttons.h"
#include "widgets/explanation_card.h"
#include "widgets/flag_star_button.h"
#include "widgets/navigator.h"
#include "widgets/note_card.h"
#include "widgets/option_tile.h"
#include "widgets/question_card.h"
#include "widgets/wrapped_text.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>

using veyra::test::GuiApp;

namespace veyra {

namespace {

using namespace std::chrono_literals;

// A missing label gives "<no verdictText>" instead of a null dereference, so the comparison that
// reads it fails and names the widget it could not find.
QString labelText(GuiApp& app, const char* name) {
    auto* label = app.find<QLabel>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

// One entry per visible tile, in the card's order. Without a question card the list is empty,
// which can't equal the four-entry lists the tests expect.
QList<bool> selectedTiles(GuiApp& app) {
    QList<bool> selected;
    if (auto* card = app.find<QuestionCard>(QStringLiteral("questionCard"))) {
        for (OptionTile* tile : card->visibleTiles()) {
            selected.append(tile->isSelected());
        }
    }
    return selected;
}

// The page is handed to the navigator, so `page` is a plain pointer that deletes nothing. It stays
// null until open() succeeds, and openSheet() uses it unchecked, so a test has to verify open()
// first.
struct ReviewWindow {
    GuiApp app;
    TimedExamReviewPage* page = nullptr;

    ReviewWindow() : app(options()) {}

    // Static, because the constructor calls it to initialise `app`, before the members exist. The
    // review is built from a record made in memory, so no server is asked for.
    static test::GuiAppOptions options() {
        test::GuiAppOptions options;
        options.withServer = false;
        return options;
    }

    // The window is opened only when it isn't open yet. A test may therefore open it first,
    // prepare the services, and then call this to push the review page. False means that the
    // window or the page did not appear.
    bool open() {
        if (!app.isOpen() && !app.openWindow()) {
            return false;
        }
        // The expectations below rest on this paper: of its five questions q1, q2 and q4 are
        // right, q3 is wrong and q5 is unanswered. A change to the paper changes the scores, cell
        // states and filter counts the tests compare.
        const TimedExamRecord record =
            test::handedInRecord(test::fiveQuestionPaper(), test::PaperSettings{});
        test::pushAndRecord(*app.app().navigator(), new TimedExamReviewPage(*record.review));
        page = app.waitForWidget<TimedExamReviewPage>(QStringLiteral("timedExamReviewPage"));
        return page != nullptr;
    }

    // Opens the sheet with the 0 key and polls until it is there and visible. The result of the
    // wait is not passed on: the caller gets the sheet pointer from the last poll, null if there
    // was none.
    AnswerSheetScaffold* openSheet() {
        QTest::keyClick(page, Qt::Key_0);
        AnswerSheetScaffold* sheet = nullptr;
        GuiApp::waitFor([&] { return (sheet = page->openSheet()) && sheet->isVisible(); });
        return sheet;
    }
};

} // namespace

// Each test opens its own ReviewWindow on the same five-question paper. The page starts on index
// 0, so a test that needs another question moves there itself.
class TimedExamReviewPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds this table by the `_data` suffix and runs the test of the same name once for
    // each row. The column names and types here have to match the QFETCH lines there.
    void eachQuestionShowsItsVerdictTheLettersAndThePapersScore_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("correct");
        QTest::addColumn<QList<bool>>("selected");
        QTest::addColumn<QString>("stem");

        // The index counts from 0 while the stem numbers from 1: index 1 is question q2, shown as
        // "2. 题干q2". A and C chosen out of four options gives true, false, true, false.
        QTest::newRow("right, keys kept in the order tapped")
            << 1 << QStringLiteral("正确") << QStringLiteral("您选择：AC")
            << QStringLiteral("正确答案：AC") << QList<bool>{true, false, true, false}
            << QStringLiteral("2. 题干q2");
        // A judge question, yet four tiles are expected, because the hand-made paper gives its
        // questions the options A to D. The wrongly chosen B is the second entry.
        QTest::newRow("wrong") << 2 << QStringLiteral("错误") << QStringLiteral("您选择：B")
                               << QStringLiteral("正确答案：A")
                               << QList<bool>{false, true, false, false}
                               << QStringLiteral("3. 题干q3");
        // With no keys chosen the verdict is still 错误, the chosen line says 未作答 instead of
        // letters, and no tile is selected. The correct letters are shown all the same.
        QTest::newRow("unanswered counts as wrong")
            << 4 << QStringLiteral("错误") << QStringLiteral("您选择：未作答")
            << QStringLiteral("正确答案：ABD") << QList<bool>{false, false, false, false}
            << QStringLiteral("5. 题干q5");
    }

    void eachQuestionShowsItsVerdictTheLettersAndThePapersScore() {
        QFETCH(int, index);
        QFETCH(QString, verdict);
        QFETCH(QString, chosen);
        QFETCH(QString, correct);
        QFETCH(QList<bool>, selected);
        QFETCH(QString, stem);

        ReviewWindow window;
        QVERIFY(window.open());
        window.page->showQuestion(index);
        QCOMPARE(window.page->currentIndex(), index);
        QCOMPARE(labelText(window.app, "verdictText"), verdict);
        QCOMPARE(labelText(window.app, "selectedAnswerText"), chosen);
        QCOMPARE(labelText(window.app, "correctAnswerText"), correct);
        // The score belongs to the paper and not to the question, so it is the same for every row:
        // 3 right of 5 is 60.0%.
        QCOMPARE(labelText(window.app, "accuracyText"), QStringLiteral("本次得分：3/5（60.0%）"));
        QCOMPARE(selectedTiles(window.app), selected);
        auto* explanation = window.app.find<ExplanationCard>(QStringLiteral("explanationCard"));
        QVERIFY(explanation);
        QCOMPARE(explanation->explanation(), QStringLiteral("解析q%1").arg(index + 1));
        // Read-only: no confirm, and a tap changes nothing.
        auto* card = window.app.find<QuestionCard>(QStringLiteral("questionCard"));
        QVERIFY(card && !card->confirmButton()->isVisible());
        // The last tile is D, which none of the three rows has chosen. If the tap were accepted,
        // the fourth entry would turn true and the chosen letters would change.
        GuiApp::click(card->visibleTiles().constLast());
        QCOMPARE(selectedTiles(window.app), selected);
        QCOMPARE(labelText(window.app, "selectedAnswerText"), chosen);
        auto* stemText = window.app.find<WrappedText>(QStringLiteral("questionStem"));
        QVERIFY(stemText);
        QCOMPARE(stemText->text(), stem);
    }

    // Moving stops at both ends of the paper. Left on the first question and Right on the last
    // leave the index alone, and the button for that direction is disabled there.
    void theButtonsAndTheArrowsMoveWithinThePaper() {
        ReviewWindow window;
        QVERIFY(window.open());
        TimedExamReviewPage* page = window.page;
        auto* previous = window.app.find<QAbstractButton>(QStringLiteral("reviewPreviousButton"));
        auto* next = window.app.find<QAbstractButton>(QStringLiteral("reviewNextButton"));
        QVERIFY(previous && next);
        QCOMPARE(page->currentIndex(), 0);
        QVERIFY(!previous->isEnabled());
        QCOMPARE(labelText(window.app, "reviewPositionText"), QStringLiteral("1 / 5"));

        QTest::keyClick(page, Qt::Key_Left);
        QCOMPARE(page->currentIndex(), 0);
        QTest::keyClick(page, Qt::Key_Right);
        QCOMPARE(page->currentIndex(), 1);
        QCOMPARE(labelText(window.app, "verdictText"), QStringLiteral("正确"));
        // The arrows work with the focus on a button too.
        next->setFocus(Qt::TabFocusReason);
        // The key is sent to the button itself, not to the page. It moves from index 1 to 2 only
        // if the page's handling still applies while a child holds the focus.
        QTest::keyClick(next, Qt::Key_Right);
        QCOMPARE(page->currentIndex(), 2);
        QCOMPARE(labelText(window.app, "verdictText"), QStringLiteral("错误"));
        // Two clicks go from index 2 to 4, the last of the five questions, where the button has to
        // be disabled.
        GuiApp::click(next);
        GuiApp::click(next);
        QCOMPARE(page->currentIndex(), 4);
        QVERIFY(!next->isEnabled());
        QCOMPARE(labelText(window.app, "reviewPositionText"), QStringLiteral("5 / 5"));
        QTest::keyClick(page, Qt::Key_Right);
        QCOMPARE(page->currentIndex(), 4);
        GuiApp::click(previous);
        QCOMPARE(page->currentIndex(), 3);
        QCOMPARE(labelText(window.app, "selectedAnswerText"), QStringLiteral("您选择：D"));

        // Tab reads the page in order: back, the export and the star, the four options, then the
        // bar (the question has no note).
        QWidget* focus = window.app.find(QStringLiteral("timedExamReviewBackButton"));
        QVERIFY(focus);
        QStringList chain;
        // Nine steps, one for each expected name: export, star, four options and the three buttons
        // of the bar. The walk starts after the back button, so that one is not in the list.
        for (int step = 0; step < 9; ++step) {
            focus = focus->nextInFocusChain();
            // Qt's focus chain also holds widgets that Tab would pass over. Those without a Tab
            // focus policy and the hidden ones are skipped here, which leaves the order a keyboard
            // user meets.
            while (!(focus->focusPolicy() & Qt::TabFocus) || !focus->isVisible()) {
                focus = focus->nextInFocusChain();
            }
            chain.append(focus->objectName());
        }
        QCOMPARE(
            chain,
            (QStringList{QStringLiteral("reviewExportButton"), QStringLiteral("reviewFlagButton"),
                         QStringLiteral("optionTile_0"), QStringLiteral("optionTile_1"),
                         QStringLiteral("optionTile_2"), QStringLiteral("optionTile_3"),
                         QStringLiteral("reviewPreviousButton"),
                         QStringLiteral("reviewSheetButton"), QStringLiteral("reviewNextButton")}));

        for (const char* name : {"reviewPreviousButton", "reviewNextButton", "reviewSheetButton",
                                 "timedExamReviewBackButton"}) {
            auto* button = window.app.find<QAbstractButton>(QString::fromLatin1(name));
            QVERIFY2(button && !button->accessibleName().isEmpty(), name);
            QVERIFY2(button->focusPolicy() & Qt::TabFocus, name);
        }
    }

    // The sheet is opened on index 1, a question answered right, so that its cell can show that
    // `current` takes precedence over `correct`.
    void theSheetColoursThePaperAndFiltersTheWrongQuestions() {
        ReviewWindow window;
        QVERIFY(window.open());
        window.page->showQuestion(1);
        AnswerSheetScaffold* sheet = window.openSheet();
        QVERIFY(sheet);
        AnswerSheetGrid* grid = sheet->grid();
        QCOMPARE(grid->itemCount(), 5);
        // The sheet keeps `wrong` and `unanswered` apart, although the page gives both the verdict
        // 错误. So the third cell is wrong and the fifth is unanswered.
        const AnswerCellState all[] = {AnswerCellState::correct, AnswerCellState::current,
                                       AnswerCellState::wrong, AnswerCellState::correct,
                                       AnswerCellState::unanswered};
        for (int index = 0; index < 5; ++index) {
            QCOMPARE(grid->cellData(index).state, all[index]);
            QCOMPARE(grid->cellData(index).index, index);
        }
        QCOMPARE(grid->cellData(0).background, QColor::fromRgba(0xFFC8E6C9));
        QCOMPARE(grid->cellData(2).background, QColor::fromRgba(0xFFFFCDD2));
        QCOMPARE(grid->cellName(4), QStringLiteral("第5题 未答"));
        auto* wrongCount = window.app.find<QLabel>(QStringLiteral("wrongValue"));
        QVERIFY(wrongCount);
        // Only q3 counts here. The unanswered q5 is left out of this number, yet the wrong-only
        // filter below lists it, so the filter shows two cells while the count says one.
        QCOMPARE(wrongCount->text(), QStringLiteral("1"));

        auto* filter = window.app.find<QAbstractButton>(QStringLiteral("wrongOnlyFilter"));
        QVERIFY(filter);
        QCOMPARE(filter->accessibleName(), QStringLiteral("只看错题"));
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(filter);
        QVERIFY(access);
        QVERIFY(access->state().checkable);
        QVERIFY(!access->state().checked);

        GuiApp::click(filter);
        QVERIFY(access->state().checked);
        // The grid is asked for again after a toggle, so the test does not depend on the filter
        // keeping the same widget. The question on show, q2, was answered right and drops out of
        // the list.
        grid = sheet->grid();
        QCOMPARE(grid->itemCount(), 2);
        // Still numbered by their place in the paper.
        QCOMPARE(grid->cellData(0).index, 2);
        QCOMPARE(grid->cellData(1).index, 4);
        QCOMPARE(grid->cellName(0), QStringLiteral("第3题 错误"));
        QCOMPARE(grid->cellName(1), QStringLiteral("第5题 未答"));

        // Off again by the screen reader's toggle: every question is back.
        QVERIFY(access->actionInterface());
        access->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(!filter->isChecked());
        QCOMPARE(sheet->grid()->itemCount(), 5);
        GuiApp::click(filter);
        grid = sheet->grid();
        QCOMPARE(grid->itemCount(), 2);

        // A tap on the second shown cell jumps to the fifth question and closes the sheet.
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(1).center());
        // The sheet may close a little after the tap, so the test waits for it to be gone before
        // it reads the index. The review page then has to be the navigator's top page again.
        QVERIFY(GuiApp::waitFor([&] { return !window.page->openSheet(); }));
        QCOMPARE(window.page->currentIndex(), 4);
        QCOMPARE(labelText(window.app, "selectedAnswerText"), QStringLiteral("您选择：未作答"));
        QVERIFY(
            GuiApp::waitFor([&] { return window.app.app().navigator()->top() == window.page; }));
    }

    void theStarFlagsAndANoteShowsUnderTheExplanation() {
        ReviewWindow window;
        // The window is opened before the note is stored, and the note is stored before the review
        // page is built. The later open() finds the window open and only pushes the page.
        QVERIFY(window.app.openWindow());
        QuestionNoteService::instance().setNote(QStringLiteral("q2"), QStringLiteral("AC 都要选"));
        QVERIFY(window.open());
        auto* star = window.app.find<FlagStarButton>(QStringLiteral("reviewFlagButton"));
        QVERIFY(star);
        QVERIFY(!star->isFlagged());
        // The first question has no note: no card.
        QVERIFY(!window.app.find(QStringLiteral("reviewNoteCard")));

        GuiApp::click(star);
        QVERIFY(QuestionFlagService::instance().isFlagged(QStringLiteral("q1")));
        QVERIFY(star->isFlagged());
        QTest::keyClick(window.page, Qt::Key_Right);
        // The star follows the question on show: q1 stays flagged, but moving to q2 clears the
        // star. Ctrl+D below then flags q2.
        QVERIFY(!star->isFlagged());
        auto* note = window.app.find<NoteCard>(QStringLiteral("reviewNoteCard"));
        QVERIFY(note);
        QCOMPARE(note->shownText(), QStringLiteral("AC 都要选"));
        QTest::keyClick(window.page, Qt::Key_D, Qt::ControlModifier);
        QVERIFY(QuestionFlagService::instance().isFlagged(QStringLiteral("q2")));

        // A note changed elsewhere shows at once; Ctrl+E opens it here.
        QuestionNoteService::instance().setNote(QStringLiteral("q2"), QStringLiteral("改过"));
        // `note` still points to the card found before the change, so that same card has to take
        // the new text. The comparison is retried because the update may arrive through the event
        // loop.
        QTRY_COMPARE(note->shownText(), QStringLiteral("改过"));
        QTest::keyClick(window.page, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(window.app.waitForWidget(QStringLiteral("noteDialog")));
    }

    void theSheetButtonOpensTheSheetOnTheShownQuestion() {
        ReviewWindow window;
        QVERIFY(window.open());
        window.page->showQuestion(3);
        QVERIFY(window.app.click(QStringLiteral("reviewSheetButton")));
        QVERIFY(GuiApp::waitFor([&] { return window.page->openSheet() != nullptr; }));
        AnswerSheetGrid* grid = window.page->openSheet()->grid();
        // The sheet puts the keyboard on the cell of the question it was opened from, index 3
        // here, so arrow keys start from where the reader was.
        QCOMPARE(grid->focusedCell(), 3);
        QCOMPARE(grid->cellData(3).state, AnswerCellState::current);
        // The keyboard taps the focused cell.
        QVERIFY(GuiApp::waitFor([&] { return grid->hasFocus(); }));
        QTest::keyClick(grid, Qt::Key_Left);
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(GuiApp::waitFor([&] { return !window.page->openSheet(); }));
        QCOMPARE(window.page->currentIndex(), 2);
    }
};

} // namespace veyra

// The macro stands outside the namespace, so the class name is qualified. The moc include after it
// is needed because the Q_OBJECT class is declared in this source file and not in a header.
VEYRA_GUI_TEST_MAIN(veyra::TimedExamReviewPageTest)
#include "timed_exam_review_page_test.moc"
