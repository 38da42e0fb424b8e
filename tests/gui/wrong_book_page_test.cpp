// The wrong-book page: its rule, the book of the active subject newest first with dates and
// counts, removing with an undo in the bottom message, the removed questions with how and when
// they left and the way back, the subject and scope filter, the empty views, the rows built 50
// at a time, the keyboard path and what a screen reader hears.

#include "host_window.h"
#include "mock_exam_app.h"
#include "pages/wrong_book_page.h"
#include "platform/preferences_journal.h"
#include "services/app_settings_service.h"
#include "services/practice_progress_service.h"
#include "services/question_bank_service.h"
#include "services/text_zoom_service.h"
#include "support/gui_app.h"
#include "support/gui_test_main.h"
#include "support/page_result.h"
#include "support/practice_bank.h"
#include "widgets/buttons.h"
#include "widgets/message_bar.h"
#include "widgets/navigator.h"
#include "widgets/wrong_book_row.h"

#include <QAccessible>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimeZone>
#include <functional>
#include <nlohmann/json.hpp>

using veyra::test::GuiApp;

namespace veyra {

namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

std::chrono::system_clock::time_point localTime(int month, int day, int hour = 9, int minute = 0) {
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(
        QDateTime(QDate(2027, month, day), QTime(hour, minute)).toMSecsSinceEpoch()));
}

Json single(const std::string& id, const std::string& stem) {
    return Json{{"question_id", id},
                {"question_type", "单选题"},
                {"content", stem},
                {"options_list", Json::array({"A. 甲", "B. 乙", "C. 丙", "D. 丁"})},
                {"correct_answer", "B"},
                {"analysis", "解析"}};
}

// Scope 16 with `count` legal single-choice questions "16_L1" … whose stems say their number;
// the first one's stem is too long for two lines.
Json manyQuestions(int count) {
    Json legal = Json::array();
    for (int number = 1; number <= count; ++number) {
        std::string stem = "第" + std::to_string(number) + "题";
        if (number == 1) {
            for (int repeat = 0; repeat < 12; ++repeat) {
                stem += "：司法鉴定人应当遵守法律法规和执业规范";
            }
        }
        legal.push_back(single("L" + std::to_string(number), stem));
    }
    return Json{{"legal_knowledge_questions", legal}, {"professional_questions", Json::array()}};
}

PracticeProgressService& progress() {
    return PracticeProgressService::instance();
}

struct WrongBookWindow {
    ExamClockReading clock{1h, localTime(1, 1)};
    GuiApp app;
    WrongBookPage* page = nullptr;

    WrongBookWindow() : app(options(clock)) {}

    static test::GuiAppOptions options(ExamClockReading& clock) {
        test::GuiAppOptions options;
        options.examClock = [&clock] { return clock; };
        return options;
    }

    bool open(const Json& payload = test::practiceScopePayload(),
              const QStringList& selection = {QStringLiteral("16")}) {
        return test::openExamTab(app, selection, payload);
    }

    // A wrong answer to `id` in sequential practice at that moment.
    void answerWrong(const char* id, std::chrono::system_clock::time_point when,
                     TrainingSubject subject = TrainingSubject::legal) {
        clock.wall = when;
        progress().recordAnswer(0, false, PracticeMode::sequential, QString::fromLatin1(id),
                                {QStringLiteral("A")}, subject);
    }

    bool openPage() {
        test::pushAndRecord(*app.app().navigator(), new WrongBookPage);
        page = app.waitForWidget<WrongBookPage>(QStringLiteral("wrongBookPage"));
        return page != nullptr;
    }

    MessageBar* bar() { return app.app().messageBar(); }

    // Each row as "stem|type|date line|count".
    QStringList rowTexts() const {
        QStringList texts;
        for (const WrongBookRow* row : page->rows()) {
            const WrongBookRowData& data = row->data();
            texts.append(QStringList{data.stem, data.typeLabel, data.dateText, data.countText}.join(
                QLatin1Char('|')));
        }
        return texts;
    }

    QStringList rowIds() const {
        QStringList ids;
        for (const WrongBookRow* row : page->rows()) {
            ids.append(row->data().questionId);
        }
        return ids;
    }

    QString text(const char* name) const {
        auto* label = app.find<QLabel>(QString::fromLatin1(name));
        return label ? label->text() : QString();
    }
};

// Four legal questions in the book, the last from before dates were kept, and one of each kind
// that the page must leave out: a professional one and one the bank does not hold.
void fillTheBook(WrongBookWindow& window) {
    window.answerWrong("16_P3", localTime(1, 2, 23, 50));
    window.answerWrong("16_P5", localTime(1, 3));
    // Half an hour after midnight, local time: still the 4th in any zone east of UTC.
    window.answerWrong("16_P1", localTime(1, 4, 0, 30));
    // Wrong again: counted, but the question keeps its date and place.
    window.answerWrong("16_P5", localTime(1, 5));
    window.answerWrong("16_Q1", localTime(1, 6), TrainingSubject::professional);
    window.answerWrong("16_gone", localTime(1, 6));
}

const QStringList filledRows = {
    QStringLiteral("第一道单选题|单选|加入于 2027-01-04|答错 1 次"),
    QStringLiteral("一道多选题|多选|加入于 2027-01-03|答错 2 次"),
    QStringLiteral("第三道单选题|单选|加入于 2027-01-02|答错 1 次"),
    QStringLiteral("一道判断题（对）|判断|加入时间未知|"),
};

QAccessible::State stateOf(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->state() : QAccessible::State();
}

} // namespace

class WrongBookPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Dates are local dates: in a zone far from UTC a date taken in UTC shows a day off.
        qputenv("TZ", "Asia/Shanghai");
        QVERIFY(QDateTime(QDate(2027, 1, 4), QTime(0, 30)).offsetFromUtc() == 8 * 3600);
    }

    void listsTheBookNewestFirstUnderItsRule() {
        WrongBookWindow window;
        // A question that entered the book before dates were kept: in the list, without a
        // record of its own.
        window.app.context()->preferences().setStringList(QStringLiteral("wrong_question_ids"),
                                                          {QStringLiteral("16_P7")});
        QVERIFY(window.open());
        fillTheBook(window);
        QVERIFY(window.openPage());

        auto* rule = window.app.find<QLabel>(QStringLiteral("wrongBookRuleText"));
        QVERIFY(rule);
        QCOMPARE(rule->text(), QStringLiteral("答错的题自动加入；在“我的错题”中答对一次即移出"));
        QCOMPARE(rule->font().pixelSize(), 13);
        QCOMPARE(rule->palette().color(QPalette::WindowText), QColor::fromRgb(0x757575));
        QCOMPARE(window.page->view(), WrongBookPage::View::inBook);

        QTRY_COMPARE(window.rowTexts(), filledRows);
        QCOMPARE(window.text("wrongBookCountText"), QStringLiteral("共 4 题"));
        QVERIFY(!window.app.find(QStringLiteral("wrongBookEmptyText")));
        QVERIFY(!window.app.find(QStringLiteral("wrongBookLoadMoreButton")));
        const QList<WrongBookRow*> rows = window.page->rows();
        for (int position = 0; position < rows.size(); ++position) {
            QCOMPARE(rows[position]->objectName(), QStringLiteral("wrongBookRow_%1").arg(position));
            QCOMPARE(rows[position]->actionButton()->objectName(),
                     QStringLiteral("removeFromWrongBook_%1").arg(position));
            QCOMPARE(rows[position]->actionButton()->text(), QStringLiteral("移出错题本"));
            QVERIFY(rows[position]->isVisible());
            if (position > 0) {
                QVERIFY(rows[position - 1]->geometry().bottom() < rows[position]->y());
            }
        }
        // A short stem takes one line; the row fits what it paints.
        QCOMPARE(rows[0]->stemLines(), QStringList{QStringLiteral("第一道单选题")});
        QCOMPARE(rows[0]->height(), rows[0]->heightForWidth(rows[0]->width()));
    }

    void whatAScreenReaderHears() {
        WrongBookWindow window;
        QVERIFY(window.open());
        window.answerWrong("16_P5", localTime(1, 3));
        window.answerWrong("16_P5", localTime(1, 4));
        QVERIFY(window.openPage());
        QTRY_COMPARE(window.page->rows().size(), 1);

        QAbstractButton* remove = window.page->rows().at(0)->actionButton();
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(remove);
        QVERIFY(button);
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->text(QAccessible::Name), QStringLiteral("移出错题本：一道多选题"));
        QCOMPARE(button->text(QAccessible::Description),
                 QStringLiteral("一道多选题。多选，加入于 2027-01-03，答错 2 次"));
        QVERIFY(button->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));

        for (const char* name : {"wrongBookInBookTab", "wrongBookRemovedTab"}) {
            auto* tab = window.app.find<QAbstractButton>(QString::fromLatin1(name));
            QVERIFY2(tab, name);
            QVERIFY(tab->focusPolicy() & Qt::TabFocus);
            QVERIFY(stateOf(tab).checkable);
        }
        auto* inBook = window.app.find<QAbstractButton>(QStringLiteral("wrongBookInBookTab"));
        auto* removed = window.app.find<QAbstractButton>(QStringLiteral("wrongBookRemovedTab"));
        QCOMPARE(inBook->accessibleName(), QStringLiteral("错题本"));
        QCOMPARE(removed->accessibleName(), QStringLiteral("已移出"));
        QVERIFY(stateOf(inBook).checked);
        QVERIFY(!stateOf(removed).checked);
        auto* back = window.app.find<QAbstractButton>(QStringLiteral("wrongBookBackButton"));
        QVERIFY(back);
        QCOMPARE(back->accessibleName(), QStringLiteral("返回"));

        // The screen reader's toggle on the second tab switches the view, as a click does.
        QAccessibleInterface* removedTab = QAccessible::queryAccessibleInterface(removed);
        removedTab->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QTRY_COMPARE(window.page->view(), WrongBookPage::View::removed);
        QVERIFY(stateOf(removed).checked);
        QVERIFY(!stateOf(inBook).checked);
        QCOMPARE(window.text("wrongBookEmptyText"), QStringLiteral("暂无移出的题目"));

        // A long stem: two lines, the second cut short; the button's name carries its start.
        WrongBookWindow many;
        QVERIFY(many.open(manyQuestions(1)));
        many.answerWrong("16_L1", localTime(1, 3));
        QVERIFY(many.openPage());
        QTRY_COMPARE(many.page->rows().size(), 1);
        const WrongBookRow* row = many.page->rows().at(0);
        QCOMPARE(row->stemLines().size(), 2);
        QVERIFY(row->stemLines().at(1).endsWith(QChar(0x2026)));
        QVERIFY(row->stemLines().at(0).startsWith(QStringLiteral("第1题：司法鉴定人")));
        QCOMPARE(row->actionButton()->accessibleName(),
                 QStringLiteral("移出错题本：第1题：司法鉴定人应当遵守法律法规和执业…"));
    }

    void removingIsImmediateAndTheMessageUndoesIt() {
        WrongBookWindow window;
        window.app.context()->preferences().setStringList(QStringLiteral("wrong_question_ids"),
                                                          {QStringLiteral("16_P7")});
        QVERIFY(window.open());
        fillTheBook(window);
        QVERIFY(window.openPage());
        QTRY_COMPARE(window.rowTexts(), filledRows);
        const QPointer<WrongBookRow> kept = window.page->rows().at(0);

        window.clock.wall = localTime(1, 8);
        GuiApp::click(window.app.find(QStringLiteral("removeFromWrongBook_1")));
        // Stored at once, no question asked.
        QVERIFY(!progress().wrongIds().contains(QStringLiteral("16_P5")));
        QCOMPARE(window.bar()->current()->text, QStringLiteral("已移出错题本"));
        QCOMPARE(window.bar()->current()->duration, 4000ms);
        QAbstractButton* undo = window.bar()->actionButton();
        QVERIFY(undo->isVisible());
        QCOMPARE(undo->objectName(), QStringLiteral("messageBarAction"));
        QCOMPARE(undo->text(), QStringLiteral("撤销"));
        QTRY_COMPARE(window.rowTexts(), (QStringList{filledRows[0], filledRows[2], filledRows[3]}));
        QCOMPARE(window.text("wrongBookCountText"), QStringLiteral("共 3 题"));
        // The rows that stay are the same widgets, renamed after their new places.
        QCOMPARE(window.page->rows().at(0), kept.data());
        QCOMPARE(window.page->rows().at(2)->actionButton()->objectName(),
                 QStringLiteral("removeFromWrongBook_2"));
        const QList<WrongBookRemovedEntry> removed = progress().removedFromWrongBook();
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed[0].questionId, QStringLiteral("16_P5"));
        QCOMPARE(removed[0].how, WrongBookRemoval::manual);

        GuiApp::click(undo);
        QVERIFY(!window.bar()->current());
        QVERIFY(!undo->isVisible());
        // Back in its old place, with its date and count.
        QTRY_COMPARE(window.rowTexts(), filledRows);
        QVERIFY(progress().removedFromWrongBook().isEmpty());

        // A second removal replaces the first one's message: only the latest can be undone.
        GuiApp::click(window.app.find(QStringLiteral("removeFromWrongBook_0")));
        QTRY_COMPARE(window.page->rows().size(), 3);
        GuiApp::click(window.app.find(QStringLiteral("removeFromWrongBook_0")));
        QCOMPARE(window.bar()->current()->text, QStringLiteral("已移出错题本"));
        QVERIFY(window.bar()->queued().isEmpty());
        QTRY_COMPARE(window.rowTexts(), (QStringList{filledRows[2], filledRows[3]}));
        GuiApp::click(window.bar()->actionButton());
        QTRY_COMPARE(window.rowTexts(), (QStringList{filledRows[1], filledRows[2], filledRows[3]}));
    }

    void theRemovedViewSaysHowAndWhenAndPutsBack() {
        WrongBookWindow window;
        QVERIFY(window.open());
        window.answerWrong("16_P1", localTime(1, 1));
        window.answerWrong("16_P2", localTime(1, 2));
        window.answerWrong("16_P3", localTime(1, 2, 10));
        // Right in the wrong-question book on the 3rd; taken out by hand on the 5th.
        window.clock.wall = localTime(1, 3);
        progress().recordAnswer(0, true, PracticeMode::wrongBook, QStringLiteral("16_P1"),
                                {QStringLiteral("B")}, TrainingSubject::legal);
        window.clock.wall = localTime(1, 5);
        progress().removeFromWrongBook(QStringLiteral("16_P2"));
        QVERIFY(window.openPage());
        QTRY_COMPARE(window.rowIds(), QStringList{QStringLiteral("16_P3")});

        QVERIFY(window.app.click(QStringLiteral("wrongBookRemovedTab")));
        QCOMPARE(window.page->view(), WrongBookPage::View::removed);
        QCOMPARE(
            window.rowTexts(),
            (QStringList{
                QStringLiteral("第二道单选题|单选|2027-01-05 手动移出|答错 1 次"),
                QStringLiteral("第一道单选题|单选|2027-01-03 在“我的错题”中答对后移出|答错 1 次"),
            }));
        QCOMPARE(window.text("wrongBookCountText"), QStringLiteral("共 2 题"));
        QAbstractButton* putBack = window.page->rows().at(1)->actionButton();
        QCOMPARE(putBack->objectName(), QStringLiteral("putBackIntoWrongBook_1"));
        QCOMPARE(putBack->text(), QStringLiteral("放回错题本"));
        QCOMPARE(putBack->accessibleName(), QStringLiteral("放回错题本：第一道单选题"));

        GuiApp::click(putBack);
        QVERIFY(progress().wrongIds().contains(QStringLiteral("16_P1")));
        QTRY_COMPARE(window.rowIds(), QStringList{QStringLiteral("16_P2")});

        // Back in the book with the date it first entered: the oldest, so the last row.
        QVERIFY(window.app.click(QStringLiteral("wrongBookInBookTab")));
        QCOMPARE(window.rowTexts(),
                 (QStringList{QStringLiteral("第三道单选题|单选|加入于 2027-01-02|答错 1 次"),
                              QStringLiteral("第一道单选题|单选|加入于 2027-01-01|答错 1 次")}));
        QCOMPARE(window.page->rows().at(0)->actionButton()->objectName(),
                 QStringLiteral("removeFromWrongBook_0"));
    }

    void listsOnlyTheActiveSubjectInTheSelectedScopes() {
        WrongBookWindow window;
        window.app.server()->writeDataFile(
            QStringLiteral("scopes/17.json"),
            Json{{"legal_knowledge_questions", Json::array({single("S1", "另一范围的法规题")})},
                 {"professional_questions", Json::array()}});
        QVERIFY(window.open(test::practiceScopePayload(),
                            {QStringLiteral("16"), QStringLiteral("17")}));
        window.answerWrong("16_P2", localTime(1, 1));
        window.answerWrong("17_S1", localTime(1, 2));
        window.answerWrong("16_Q2", localTime(1, 3), TrainingSubject::professional);
        window.answerWrong("16_Q1", localTime(1, 4), TrainingSubject::professional);
        QVERIFY(window.openPage());
        QTRY_COMPARE(window.rowIds(),
                     (QStringList{QStringLiteral("17_S1"), QStringLiteral("16_P2")}));

        // The other subject: the page follows the switch.
        progress().toggleTrainingSubject();
        QTRY_COMPARE(window.rowIds(),
                     (QStringList{QStringLiteral("16_Q1"), QStringLiteral("16_Q2")}));
        QCOMPARE(window.page->rows().at(0)->data().typeLabel, QStringLiteral("单选"));
        progress().toggleTrainingSubject();
        QTRY_COMPARE(window.page->rows().size(), 2);

        // A scope deselected: its question leaves the list while still in the book.
        AppSettingsService::instance().saveExamScope({QStringLiteral("16")});
        QTRY_COMPARE(window.rowIds(), QStringList{QStringLiteral("16_P2")});
        QVERIFY(progress().wrongIds().contains(QStringLiteral("17_S1")));
        QCOMPARE(window.text("wrongBookCountText"), QStringLiteral("共 1 题"));
        // The bank reloads for the new selection; the list stays as it is after.
        const QuestionBankService& bank = QuestionBankService::instance();
        QTRY_VERIFY(bank.loadedScopeIds() == QStringList{QStringLiteral("16")} &&
                    !bank.isLoading() && !bank.inFlightReload());
        QTRY_COMPARE(window.rowIds(), QStringList{QStringLiteral("16_P2")});
    }

    void saysWhenAViewHasNothing() {
        WrongBookWindow window;
        QVERIFY(window.open());
        // Only a professional question in the book: nothing for the legal subject.
        window.answerWrong("16_Q1", localTime(1, 1), TrainingSubject::professional);
        QVERIFY(window.openPage());
        const struct {
            const char* tab;
            QString empty;
        } views[] = {
            {"wrongBookRemovedTab", QStringLiteral("暂无移出的题目")},
            {"wrongBookInBookTab", QStringLiteral("错题本中暂无本科目的题目")},
        };
        QCOMPARE(window.text("wrongBookEmptyText"), QStringLiteral("错题本中暂无本科目的题目"));
        for (const auto& view : views) {
            QVERIFY(window.app.click(QString::fromLatin1(view.tab)));
            QCOMPARE(window.text("wrongBookEmptyText"), view.empty);
            QVERIFY(window.page->rows().isEmpty());
            QVERIFY(!window.app.find(QStringLiteral("wrongBookCountText")));
            QVERIFY(!window.app.find(QStringLiteral("wrongBookScroll")));
            QVERIFY(window.app.find(QStringLiteral("wrongBookRuleText")));
        }

        // The last question going empties the view at once.
        window.answerWrong("16_P4", localTime(1, 2));
        QTRY_COMPARE(window.page->rows().size(), 1);
        QVERIFY(!window.app.find(QStringLiteral("wrongBookEmptyText")));
        GuiApp::click(window.app.find(QStringLiteral("removeFromWrongBook_0")));
        QTRY_VERIFY(window.app.find(QStringLiteral("wrongBookEmptyText")));
        QVERIFY(window.page->rows().isEmpty());
    }

    void buildsALongBookFiftyRowsAtATime() {
        WrongBookWindow window;
        QVERIFY(window.open(manyQuestions(120)));
        for (int number = 1; number <= 120; ++number) {
            window.clock.wall = localTime(1, 1) + std::chrono::minutes(number);
            progress().recordAnswer(0, false, PracticeMode::sequential,
                                    QStringLiteral("16_L%1").arg(number), {QStringLiteral("A")},
                                    TrainingSubject::legal);
        }
        QVERIFY(window.openPage());
        QTRY_COMPARE(window.page->rows().size(), 50);
        QCOMPARE(window.page->listedCount(), 120);
        QCOMPARE(window.text("wrongBookCountText"), QStringLiteral("共 120 题"));
        QCOMPARE(window.page->rows().first()->data().questionId, QStringLiteral("16_L120"));
        QCOMPARE(window.page->rows().last()->data().questionId, QStringLiteral("16_L71"));

        auto* more = window.app.find<QAbstractButton>(QStringLiteral("wrongBookLoadMoreButton"));
        QVERIFY(more);
        QCOMPARE(more->accessibleName(), QStringLiteral("加载更多"));
        GuiApp::click(more);
        QCOMPARE(window.page->rows().size(), 100);
        QCOMPARE(window.page->rows().at(50)->data().questionId, QStringLiteral("16_L70"));
        // From the keyboard, the first new row's button takes over where the button was.
        more->setFocus(Qt::TabFocusReason);
        QTest::keyClick(more, Qt::Key_Return);
        QCOMPARE(window.page->rows().size(), 120);
        QVERIFY(window.page->rows().at(100)->actionButton()->hasFocus());
        QVERIFY(!window.app.find(QStringLiteral("wrongBookLoadMoreButton")));
        QCOMPARE(window.page->rows().last()->data().questionId, QStringLiteral("16_L1"));

        // A change rebuilds in place: what was loaded stays loaded, the rows stay the same
        // widgets, and one removed row makes room without a new batch.
        const QPointer<WrongBookRow> last = window.page->rows().last();
        progress().removeFromWrongBook(QStringLiteral("16_L60"));
        QTRY_COMPARE(window.page->rows().size(), 119);
        QCOMPARE(window.page->rows().last(), last.data());

        // The other view starts with a batch of its own again.
        for (int number = 1; number <= 60; ++number) {
            progress().removeFromWrongBook(QStringLiteral("16_L%1").arg(number));
        }
        QVERIFY(window.app.click(QStringLiteral("wrongBookRemovedTab")));
        QCOMPARE(window.page->rows().size(), 50);
        QCOMPARE(window.page->listedCount(), 60);
        QVERIFY(window.app.find(QStringLiteral("wrongBookLoadMoreButton")));
        // One read of the guarded pointer: GCC cannot tell that a second read is not null.
        const QWidget* const lastRow = last.data();
        QVERIFY(!lastRow || !lastRow->isVisible());
    }

    void theKeyboardRemovesUndoesAndSwitches() {
        WrongBookWindow window;
        window.app.context()->preferences().setStringList(QStringLiteral("wrong_question_ids"),
                                                          {QStringLiteral("16_P7")});
        QVERIFY(window.open());
        fillTheBook(window);
        QVERIFY(window.openPage());
        QTRY_COMPARE(window.rowTexts(), filledRows);

        // Reading order: back, the export, the chosen tab (the arrow keys choose the other, as in
        // any group of tabs), then each row's button.
        auto* back = window.app.find<QAbstractButton>(QStringLiteral("wrongBookBackButton"));
        auto* exportButton =
            window.app.find<QAbstractButton>(QStringLiteral("wrongBookExportButton"));
        auto* inBook = window.app.find<QAbstractButton>(QStringLiteral("wrongBookInBookTab"));
        auto* removedTab = window.app.find<QAbstractButton>(QStringLiteral("wrongBookRemovedTab"));
        back->setFocus(Qt::TabFocusReason);
        QTest::keyClick(back, Qt::Key_Tab);
        QVERIFY(exportButton->hasFocus());
        QTest::keyClick(exportButton, Qt::Key_Tab);
        QVERIFY(inBook->hasFocus());
        QTest::keyClick(inBook, Qt::Key_Tab);
        QVERIFY(window.page->rows().at(0)->actionButton()->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QAbstractButton* second = window.page->rows().at(1)->actionButton();
        QVERIFY(second->hasFocus());

        // Enter removes; the keyboard stays at that place in the list, and the next Tab
        // reaches 撤销, which Enter presses.
        QTest::keyClick(second, Qt::Key_Return);
        QTRY_COMPARE(window.page->rows().size(), 3);
        QAbstractButton* taking = window.page->rows().at(1)->actionButton();
        QVERIFY(taking->hasFocus());
        QCOMPARE(window.page->rows().at(1)->data().questionId, QStringLiteral("16_P3"));
        QTest::keyClick(taking, Qt::Key_Tab);
        QAbstractButton* undo = window.bar()->actionButton();
        QVERIFY(undo->hasFocus());
        QTest::keyClick(undo, Qt::Key_Return);
        QVERIFY(taking->hasFocus());
        QTRY_COMPARE(window.rowTexts(), filledRows);

        // The last row removed by Space: the row above takes the keyboard.
        QAbstractButton* last = window.page->rows().at(3)->actionButton();
        last->setFocus(Qt::TabFocusReason);
        QTest::keyClick(last, Qt::Key_Space);
        QTRY_COMPARE(window.page->rows().size(), 3);
        QVERIFY(window.page->rows().at(2)->actionButton()->hasFocus());

        // The right arrow on the tab chooses the other one, which takes the keyboard.
        window.bar()->dismissCurrent();
        inBook->setFocus(Qt::TabFocusReason);
        QTest::keyClick(inBook, Qt::Key_Right);
        QVERIFY(removedTab->hasFocus());
        QCOMPARE(window.page->view(), WrongBookPage::View::removed);
        QCOMPARE(window.rowIds(), QStringList{QStringLiteral("16_P7")});
        QTest::keyClick(removedTab, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window.page->rows().at(0)->actionButton());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Emptied from the keyboard: the tab takes the focus back.
        QTRY_VERIFY(window.page->rows().isEmpty());
        QVERIFY(removedTab->hasFocus());
    }

    void theRowsGrowWithTheTextSize() {
        WrongBookWindow window;
        QVERIFY(window.open(manyQuestions(2)));
        window.answerWrong("16_L1", localTime(1, 3));
        window.answerWrong("16_L2", localTime(1, 4));
        QVERIFY(window.openPage());
        QTRY_COMPARE(window.page->rows().size(), 2);
        const int before = window.page->rows().at(0)->height();
        for (int step = 0; step < 5; ++step) {
            QTest::keyClick(&window.app.window(), Qt::Key_Equal, Qt::ControlModifier);
        }
        QTRY_VERIFY(TextZoomService::instance().percent() > 100);
        QTRY_VERIFY(window.page->rows().at(0)->height() > before);
        for (const WrongBookRow* row : window.page->rows()) {
            QTRY_COMPARE(row->height(), row->heightForWidth(row->width()));
            QVERIFY(row->stemLines().size() <= 2);
            // The button stays whole inside its row, right of what is painted beside it.
            const QRect button = row->actionButton()->geometry();
            QVERIFY(row->rect().contains(button));
            QCOMPARE(button.size(), row->actionButton()->sizeHint());
        }
        TextZoomService::instance().reset();
    }

    void aWriteThatFailsSaysSoAndChangesNothing() {
        WrongBookWindow window;
        QVERIFY(window.open());
        window.answerWrong("16_P1", localTime(1, 1));
        window.answerWrong("16_P2", localTime(1, 2));
        QVERIFY(window.openPage());
        QTRY_COMPARE(window.page->rows().size(), 2);
        GuiApp::click(window.app.find(QStringLiteral("removeFromWrongBook_0")));
        QTRY_COMPARE(window.rowIds(), QStringList{QStringLiteral("16_P1")});
        QAbstractButton* undo = window.bar()->actionButton();
        QVERIFY(undo->isVisible());

        // A folder in the journal's place, and a rewrite due at the next write: it fails.
        const QString journal = window.app.context()->preferences().filePath();
        const QString keptJournal = journal + QStringLiteral(".kept");
        QVERIFY(QFile::rename(journal, keptJournal));
        QVERIFY(QDir().mkpath(journal));
        PreferencesJournal::setMaximumRecordsBetweenRewrites(1);
        const auto restore = qScopeGuard([&] {
            PreferencesJournal::setMaximumRecordsBetweenRewrites(0);
            QDir(journal).removeRecursively();
            QFile::rename(keptJournal, journal);
        });

        const struct {
            const char* what;
            std::function<void()> act;
        } attempts[] = {
            {"undo", [&] { GuiApp::click(undo); }},
            {"remove",
             [&] { GuiApp::click(window.app.find(QStringLiteral("removeFromWrongBook_0"))); }},
        };
        for (const auto& attempt : attempts) {
            attempt.act();
            QVERIFY2(window.bar()->current(), attempt.what);
            QCOMPARE(window.bar()->current()->text, QStringLiteral("操作未能保存，请重试"));
            QVERIFY(!window.bar()->current()->action);
            QVERIFY(GuiApp::waitForFrame());
            GuiApp::runQueuedCalls();
            QCOMPARE(progress().wrongIds(), QStringList{QStringLiteral("16_P1")});
            QCOMPARE(window.rowIds(), QStringList{QStringLiteral("16_P1")});
            window.bar()->dismissCurrent();
        }
    }
};

} // namespace veyra

VEYRA_GUI_TEST_MAIN(veyra::WrongBookPageTest)

#include "wrong_book_page_test.moc"
