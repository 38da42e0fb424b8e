// The result page of a handed-in timed paper: the figures of a passed and of a failed paper,
// the tables by type and by subfield, an older record without its review, and the way into the
// review.

#include "mock_exam_app.h"
#include "pages/timed_exam_result_page.h"
#include "pages/timed_exam_review_page.h"
#include "support/gui_app.h"
#include "support/gui_test_main.h"
#include "support/page_result.h"
#include "support/timed_exam_records.h"
#include "widgets/buttons.h"
#include "widgets/navigator.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>

using veyra::test::GuiApp;

namespace veyra {

namespace {

using namespace std::chrono_literals;

// The pages here are built straight from a record in memory, so the app starts with its server
// switched off.
test::GuiAppOptions noServer() {
    test::GuiAppOptions options;
    options.withServer = false;
    return options;
}

// A label that is not on the page comes back as readable text instead of a null pointer, so the
// comparison fails with the missing name in its message: a page without the score label gives "<no
// timedExamScoreText>".
QString textOf(TimedExamResultPage* page, const char* name) {
    QLabel* label = page->label(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

// A missing label yields 0, which is fully transparent. The expected verdict colours are opaque
// (alpha FF), so an absent label cannot pass for a coloured one.
QRgb colourOf(TimedExamResultPage* page, const char* name) {
    QLabel* label = page->label(QString::fromLatin1(name));
    return label ? label->palette().color(QPalette::WindowText).rgba() : 0;
}

} // namespace

// The cases build a handed-in record with the support helpers, open the page on it through open(),
// and then read labels, rows and tables. They differ in the record alone: its settings, and
// whether it still carries a review.
class TimedExamResultPageTest : public QObject {
    Q_OBJECT

private:
    // A window with `record`'s result page open above the first page.
    static TimedExamResultPage* open(GuiApp& app, const TimedExamRecord& record) {
        // QVERIFY returns without a value and so cannot be used in a function that returns a
        // pointer. A failure is passed on as null instead, and the callers check it before they
        // touch the page.
        if (!app.openWindow()) {
            return nullptr;
        }
        // The page is looked up again by its object name instead of being kept from the `new`, so
        // the cases work on what the window really holds.
        test::pushAndRecord(*app.app().navigator(), new TimedExamResultPage(record));
        return app.waitForWidget<TimedExamResultPage>(QStringLiteral("timedExamResultPage"));
    }

private Q_SLOTS:
    // Qt Test calls this slot first and then runs the test of the same name once per row. Column
    // names and types must match the QFETCH lines there; the subject travels as an int and is cast
    // back to the enum.
    void showsTheFiguresOfAPassedAndAFailedPaper_data() {
        QTest::addColumn<int>("subject");
        QTest::addColumn<QString>("subfieldTitle");
        QTest::addColumn<int>("passPercent");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<uint>("verdictColour");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QStringList>("subfieldRows");

        // The rows add up to the paper's score: 2 + 0 + 1 right of 2 + 2 + 1 questions is 3 of 5.
        // Both professional rows share them, so a paper set on one subfield is still expected to
        // show the table.
        const QStringList bySubfield = {QStringLiteral("法医病理 2/2 100.0%"),
                                        QStringLiteral("法医临床 0/2 0.0%"),
                                        QStringLiteral("其他 1/1 100.0%")};
        // 3 of 5 is exactly the line of 60: passed.
        QTest::newRow("professional, passed at the line")
            << int(TrainingSubject::professional) << QString() << 60
            << qint64((3600 + 5 * 60 + 3) * 1000 + 999) << QStringLiteral("专业能力")
            << QStringLiteral("已通过") << uint(0xFF43A047)
            << QStringLiteral("用时 1小时05分03秒（限时 120 分钟）") << bySubfield;
        // The same 60.0% now fails, because the pass line is one percent higher. The 725 seconds
        // give 12 minutes and 05 seconds, with no hour part in front.
        QTest::newRow("one subfield, failed below the line")
            << int(TrainingSubject::professional) << QStringLiteral("法医病理") << 61
            << qint64((12 * 60 + 5) * 1000) << QStringLiteral("法医病理")
            << QStringLiteral("未通过") << uint(0xFFD32F2F)
            << QStringLiteral("用时 12分05秒（限时 120 分钟）") << bySubfield;
        // Below a minute the minutes stay as 00 while the hour part is left out. The empty list
        // stands for a table that must not exist, not for one without rows.
        QTest::newRow("legal, failed, no subfield table")
            << int(TrainingSubject::legal) << QString() << 75 << qint64(59 * 1000)
            << QStringLiteral("法律法规") << QStringLiteral("未通过") << uint(0xFFD32F2F)
            << QStringLiteral("用时 00分59秒（限时 120 分钟）") << QStringList();
    }

    void showsTheFiguresOfAPassedAndAFailedPaper() {
        QFETCH(int, subject);
        QFETCH(QString, subfieldTitle);
        QFETCH(int, passPercent);
        QFETCH(qint64, elapsedMs);
        QFETCH(QString, scope);
        QFETCH(QString, verdict);
        QFETCH(uint, verdictColour);
        QFETCH(QString, time);
        QFETCH(QStringList, subfieldRows);

        // Only these settings vary between the rows. The paper and its answers stay the same,
        // which is why the score and the percentage below are fixed texts while the verdict, the
        // pass line and the time come from the row.
        test::PaperSettings settings;
        settings.subject = static_cast<TrainingSubject>(subject);
        settings.subfieldTitle = subfieldTitle;
        settings.passPercent = passPercent;
        settings.elapsed = std::chrono::milliseconds(elapsedMs);
        const TimedExamRecord record = test::handedInRecord(test::fiveQuestionPaper(), settings);

        GuiApp app(noServer());
        TimedExamResultPage* page = open(app, record);
        QVERIFY(page);
        QCOMPARE(textOf(page, "timedExamScopeText"), scope);
        // The hand-in time is not among the settings made above, so the same text is expected in
        // every row.
        QCOMPARE(textOf(page, "timedExamHandInText"), QStringLiteral("交卷时间 2026-12-16 15:04"));
        QCOMPARE(textOf(page, "timedExamScoreText"), QStringLiteral("3 / 5"));
        QCOMPARE(textOf(page, "timedExamPercentText"), QStringLiteral("60.0%"));
        QCOMPARE(textOf(page, "timedExamVerdictText"), verdict);
        QCOMPARE(colourOf(page, "timedExamVerdictText"), QRgb(verdictColour));
        // Only %1 is replaced by arg(); the last % has no digit after it and stays as it is, so 60
        // gives "及格线 60%".
        QCOMPARE(textOf(page, "timedExamPassLineText"),
                 QStringLiteral("及格线 %1%").arg(passPercent));
        // Time is cut to whole seconds, not rounded: the first row's 3,903,999 ms are 1 hour, 5
        // minutes and 3.999 seconds and must read 03, not 04.
        QCOMPARE(textOf(page, "timedExamTimeText"), time);
        // The order of the types is part of the check. The counts again add up to the score: 2 + 1
        // + 0 + 0 right of 2 + 1 + 1 + 1.
        QCOMPARE(page->typeRows(),
                 (QStringList{QStringLiteral("单选 2/2 100.0%"), QStringLiteral("多选 1/1 100.0%"),
                              QStringLiteral("不定项 0/1 0.0%"), QStringLiteral("判断 0/1 0.0%")}));
        QCOMPARE(page->subfieldRows(), subfieldRows);
        // Both directions are checked at once: the table must be there when rows are expected and
        // must be absent when none are, as in the legal row.
        QCOMPARE(app.find(QStringLiteral("bySubfieldTable")) != nullptr, !subfieldRows.isEmpty());
        QVERIFY(app.find(QStringLiteral("byTypeTable")));
        QVERIFY(!app.find(QStringLiteral("timedExamReviewGoneText")));
        QVERIFY(app.find(QStringLiteral("timedExamReviewButton")));
    }

    void aRecordWithoutReviewShowsOnlyItsMarks() {
        test::PaperSettings settings;
        settings.subject = TrainingSubject::legal;
        settings.elapsed = 30min;
        TimedExamRecord record = test::handedInRecord(test::fiveQuestionPaper(), settings);
        // The review is dropped after the record is complete, so the marks stay in place. The page
        // then has to take 3 / 5 and 60.0% from the record itself, as there are no reviewed
        // questions left to count.
        record.review.reset();

        GuiApp app(noServer());
        TimedExamResultPage* page = open(app, record);
        QVERIFY(page);
        QCOMPARE(textOf(page, "timedExamScoreText"), QStringLiteral("3 / 5"));
        QCOMPARE(textOf(page, "timedExamPercentText"), QStringLiteral("60.0%"));
        QCOMPARE(textOf(page, "timedExamVerdictText"), QStringLiteral("已通过"));
        QCOMPARE(textOf(page, "timedExamTimeText"),
                 QStringLiteral("用时 30分00秒（限时 120 分钟）"));
        QCOMPARE(textOf(page, "timedExamReviewGoneText"),
                 QStringLiteral("较早的考试只保留成绩，解析已不再保存"));
        // Absence is checked twice, through the page's own accessors and by a search for the
        // object names, so a table or button that exists but is not reported would still be found.
        QVERIFY(page->typeRows().isEmpty());
        QVERIFY(page->subfieldRows().isEmpty());
        QVERIFY(!page->reviewButton());
        QVERIFY(!app.find(QStringLiteral("timedExamReviewButton")));
        QVERIFY(!app.find(QStringLiteral("byTypeTable")));
        QVERIFY(!app.find(QStringLiteral("bySubfieldTable")));
    }

    void theReviewButtonOpensTheReviewAndBackComesHere() {
        test::PaperSettings settings;
        settings.elapsed = 10min;
        GuiApp app(noServer());
        TimedExamResultPage* page =
            open(app, test::handedInRecord(test::fiveQuestionPaper(), settings));
        QVERIFY(page);
        auto* button = app.find<QAbstractButton>(QStringLiteral("timedExamReviewButton"));
        QVERIFY(button);
        QCOMPARE(button->accessibleName(), QStringLiteral("查看解析"));
        // Reached by the keyboard and pressed with Enter.
        QCOMPARE(button->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
        // The focus is given as the Tab key would give it, and Return is then sent to the button
        // itself. The review has to open without any mouse click.
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Return);
        auto* review =
            app.waitForWidget<TimedExamReviewPage>(QStringLiteral("timedExamReviewPage"));
        QVERIFY(review);
        QCOMPARE(review->questionCount(), 5);
        QVERIFY(app.click(QStringLiteral("timedExamReviewBackButton")));
        // The comparison is by pointer: going back must uncover the very page that opened the
        // review, not a new one built from the same record. It is polled because the change need
        // not be finished when the click returns.
        QVERIFY(GuiApp::waitFor([&] { return app.app().navigator()->top() == page; }));
        QVERIFY(app.click(QStringLiteral("timedExamResultBackButton")));
        // The page has to leave the window altogether, not just be covered. `page` must not be
        // used after this point.
        QVERIFY(GuiApp::waitFor([&] { return !app.find(QStringLiteral("timedExamResultPage")); }));
    }
};

} // namespace veyra

// A Q_OBJECT class defined in a .cpp file needs its moc output included in that same file, after
// the class. Without the include that follows, the class has no meta object and the test does not
// link.
VEYRA_GUI_TEST_MAIN(veyra::TimedExamResultPageTest)
#include "timed_exam_result_page_test.moc"
