// "导出题目" in the real window: the format dialog by keyboard and by click, the file dialog and
// its default name, the progress and its cancel (nothing left behind), the done and failure
// messages.

#include "export/export_file_chooser.h"
#include "export/export_progress_dialog.h"
#include "export/question_export.h"
#include "host_window.h"
#include "mock_exam_app.h"
#include "services/question_csv_writer.h"
#include "support/gui_app.h"
#include "support/gui_test_main.h"
#include "widgets/message_bar.h"
#include "widgets/page.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <qcoro/qcorotask.h>

using veyra::test::GuiApp;

namespace veyra {

namespace {

// 2027-01-04 10:00 local time: the day in the default file name.
ExamClockReading fixedClock() {
    ExamClockReading reading;
    // QDateTime takes the date and time as local, so the day reads 2027-01-04 in whatever time
    // zone the test runs.
    reading.wall = std::chrono::system_clock::time_point(
        std::chrono::milliseconds(QDateTime(QDate(2027, 1, 4), QTime(10, 0)).toMSecsSinceEpoch()));
    return reading;
}

// Builds the same list at each call: start() exports one copy and the CSV test works out the
// expected bytes from another.
QList<ExportQuestion> threeQuestions() {
    QList<ExportQuestion> questions;
    for (int number = 1; number <= 3; ++number) {
        ExportQuestion question;
        question.number = number;
        question.subjectLabel = QStringLiteral("专业能力");
        question.typeLabel = QStringLiteral("单选");
        question.stem = QStringLiteral("第%1题：鉴定人应当如何保管检材？").arg(number);
        question.options = {QStringLiteral("A. 随意"), QStringLiteral("B. 妥善")};
        question.answerLetters = QStringLiteral("B");
        questions.append(question);
    }
    // Only the third question has a note, so an export meets questions with and without one.
    questions[2].note = QStringLiteral("易错");
    return questions;
}

// One running application with the export under test. Call open() first, because start() hands its
// page to the export, then wait until finished() before looking at messages or files. Members are
// destroyed in reverse order, so the task goes before the page pointer and the application.
struct ExportWindow {
    GuiApp app{options()};
    QPointer<Page> page;
    QCoro::Task<> exporting;
    bool started = false;

    // Static because it runs while the first member is being initialised, before the rest of the
    // object exists.
    static test::GuiAppOptions options() {
        test::GuiAppOptions options;
        options.examClock = fixedClock;
        return options;
    }

    // False when either the window or the login page fails to appear; the login page serves merely
    // as a page to start the export from.
    bool open() {
        if (!app.openWindow()) {
            return false;
        }
        page = app.waitForWidget<Page>(QStringLiteral("loginPage"));
        return page != nullptr;
    }
    QString documents() { return app.context()->documentsDir(); }
    QString inDocuments(const QString& name) { return QDir(documents()).filePath(name); }

    // Returns while the export still waits for an answer to its format dialog. The task is kept in
    // a member so that finished() can ask about it later.
    void start(const QString& title = QStringLiteral("我的错题")) {
        exporting = exportQuestions(page, title, threeQuestions());
        started = true;
    }
    // Also true when nothing was started, so it says something about an export only after start().
    bool finished() const { return !started || exporting.isReady(); }

    MessageBar* bar() { return app.app().messageBar(); }
    // The message on screen or waiting for its turn.
    bool hasMessage(const QString& text) {
        const std::optional<BarMessage> current = bar()->current();
        if (current && current->text == text) {
            return true;
        }
        const QList<BarMessage> queued = bar()->queued();
        return std::any_of(queued.cbegin(), queued.cend(),
                           [&text](const BarMessage& message) { return message.text == text; });
    }
    // Looks at the queue as well, since a message waiting for its turn would otherwise go
    // unnoticed.
    bool noMessage() { return !bar()->current().has_value() && bar()->queued().isEmpty(); }
    // Hidden files count too, so a temporary file left under a dotted name shows up in the
    // comparisons.
    QStringList documentsFiles() { return QDir(documents()).entryList(QDir::Files | QDir::Hidden); }
};

// The name a screen reader would be given. A widget without an accessible interface yields an
// empty string, which fails against any of the expected labels.
QString accessibleName(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// Presses Tab until `name` has the focus; false when the chain does not reach it.
bool tabTo(const QString& name) {
    // The focus is looked at before each press, so a target that already has it needs none. The
    // bound ends the search when the Tab order goes round without meeting the name.
    for (int presses = 0; presses < 12; ++presses) {
        QWidget* focused = QApplication::focusWidget();
        if (focused && focused->objectName() == name) {
            return true;
        }
        // With no widget focused the key goes to the active window, which lets the chain start
        // from nothing.
        QTest::keyClick(focused ? focused : QApplication::activeWindow(), Qt::Key_Tab);
    }
    return false;
}

QFileDialog* fileDialog(GuiApp& app) {
    // Returns null until a dialog of that name is visible, so callers poll it; one that exists but
    // is hidden does not count.
    for (QFileDialog* dialog :
         app.window().findChildren<QFileDialog*>(QStringLiteral("exportFileDialog"))) {
        if (dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

} // namespace

// Each test opens its own ExportWindow, starts an export, answers the format dialog, waits for the
// end and then checks the message and the documents folder. A path given to ExportFileChooser
// beforehand stands in for the file dialog; the tests about that dialog leave it unset. That path
// is static state which outlives a window, so a test that does not use it up has to clear it.
class QuestionExportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theFormatDialogIsReachedByKeyboardAndExportsCsv() {
        ExportWindow window;
        QVERIFY(window.open());
        const QString path = window.inDocuments(QStringLiteral("错题.csv"));
        // Set before the export starts, so that the path is ready by the time a format is chosen
        // and no file dialog has to be answered.
        ExportFileChooser::setNextPath(path);
        window.start();
        QVERIFY(window.app.waitForWidget(QStringLiteral("exportFormatDialog")));
        QCOMPARE(window.app.find<QLabel>(QStringLiteral("exportFormatDialogTitle"))->text(),
                 QStringLiteral("导出题目"));
        QCOMPARE(window.app.find<QLabel>(QStringLiteral("exportFormatDialogText"))->text(),
                 QStringLiteral("共 3 题。PDF 适合打印和阅读，CSV 可用表格软件打开。"));
        const struct {
            const char* name;
            const char* accessible;
        } buttons[] = {{"exportFormatCancelButton", "取消"},
                       {"exportCsvButton", "导出 CSV"},
                       {"exportPdfButton", "导出 PDF"}};
        // The labels hold Chinese and are read as UTF-8, while the object names are plain ASCII.
        // Tab focus is checked on every button, although the test goes on to use just the CSV one.
        for (const auto& button : buttons) {
            auto* widget = window.app.find<QAbstractButton>(QString::fromLatin1(button.name));
            QVERIFY2(widget, button.name);
            QCOMPARE(accessibleName(widget), QString::fromUtf8(button.accessible));
            QVERIFY(widget->focusPolicy() & Qt::TabFocus);
        }
        QVERIFY(tabTo(QStringLiteral("exportCsvButton")));
        // Space presses the focused button, so the format is chosen without the mouse.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);

        // The retry keeps the event loop turning, which the export needs to go on; a blocking wait
        // would stall it.
        QTRY_VERIFY_WITH_TIMEOUT(window.finished(), 20000);
        QVERIFY(window.hasMessage(QStringLiteral("已导出到 错题.csv")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file must be the head followed by one row per question, in order and with nothing
        // between. The writer itself supplies the bytes, so what a row looks like is not judged
        // here.
        QByteArray expected = QuestionCsvWriter::head();
        for (const ExportQuestion& question : threeQuestions()) {
            expected += QuestionCsvWriter::row(question);
        }
        QCOMPARE(file.readAll(), expected);
        // The list must hold the exported file alone, which also rules out a temporary file beside
        // it.
        QCOMPARE(window.documentsFiles(), QStringList{QStringLiteral("错题.csv")});
    }

    void aClickOnPdfExportsAPdf() {
        ExportWindow window;
        QVERIFY(window.open());
        ExportFileChooser::setNextPath(window.inDocuments(QStringLiteral("收藏.pdf")));
        window.start(QStringLiteral("我的收藏"));
        QVERIFY(window.app.click(QStringLiteral("exportPdfButton")));
        QTRY_VERIFY_WITH_TIMEOUT(window.finished(), 30000);
        QVERIFY(window.hasMessage(QStringLiteral("已导出到 收藏.pdf")));
        QFile file(window.inDocuments(QStringLiteral("收藏.pdf")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Every PDF begins with this signature; what the pages say is left to the writer's own
        // test.
        QVERIFY(file.readAll().startsWith("%PDF-"));
        QCOMPARE(window.documentsFiles(), QStringList{QStringLiteral("收藏.pdf")});
    }

    void theFileDialogSuggestsTheTitleAndTheDayInDocuments() {
        struct Case {
            QString title;
            const char* format;
            QString suggested;
        };
        // The name is title, space, day and the suffix of the chosen format. In the second title
        // the slash and the question mark, which file names cannot hold everywhere, each become an
        // underscore, while the full-width colon stays: 搜索：a/b? gives 搜索：a_b_.
        const Case cases[] = {
            {QStringLiteral("我的错题"), "exportPdfButton",
             QStringLiteral("我的错题 2027-01-04.pdf")},
            {QStringLiteral("搜索：a/b?"), "exportCsvButton",
             QStringLiteral("搜索：a_b_ 2027-01-04.csv")},
        };
        for (const Case& c : cases) {
            // A new window for each case, so the second starts with no message or dialog from the
            // first.
            ExportWindow window;
            QVERIFY(window.open());
            window.start(c.title);
            QVERIFY(window.app.click(QString::fromLatin1(c.format)));
            QFileDialog* dialog = nullptr;
            // The dialog opens some time after the click, so the lookup is repeated, and the
            // assignment inside keeps the one that was found.
            QTRY_VERIFY((dialog = fileDialog(window.app)) != nullptr);
            QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
            QCOMPARE(dialog->selectedFiles().value(0), window.inDocuments(c.suggested));
            // The window goes on while the dialog is open.
            QVERIFY(!window.finished());
            // Giving up the file dialog ends the export silently: no progress dialog, no message,
            // no file.
            dialog->reject();
            QTRY_VERIFY(window.finished());
            QVERIFY(window.app.find(QStringLiteral("exportProgressDialog")) == nullptr);
            QVERIFY(window.noMessage());
            QVERIFY(window.documentsFiles().isEmpty());
        }
    }

    void aFileChosenInTheDialogIsWritten() {
        ExportWindow window;
        QVERIFY(window.open());
        window.start();
        QVERIFY(window.app.click(QStringLiteral("exportCsvButton")));
        QFileDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = fileDialog(window.app)) != nullptr);
        // Typed over the suggested name, without the suffix, as a candidate might.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // This is the object name Qt's own file dialog gives its line edit, so the test relies on
        // that dialog and not on the platform's.
        QVERIFY(name);
        name->setText(QStringLiteral("挑出来的"));
        // Return accepts the dialog. The name was typed bare, so the .csv in the message and in
        // the folder has been added from the chosen format.
        QTest::keyClick(name, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(window.finished(), 20000);
        QVERIFY(window.hasMessage(QStringLiteral("已导出到 挑出来的.csv")));
        QCOMPARE(window.documentsFiles(), QStringList{QStringLiteral("挑出来的.csv")});
    }

    void cancellingTheFormatDialogDoesNothing() {
        ExportWindow window;
        QVERIFY(window.open());
        // A path is ready on purpose: an export that went on in spite of the cancel would write
        // x.pdf, and the folder check below would see it.
        ExportFileChooser::setNextPath(window.inDocuments(QStringLiteral("x.pdf")));
        window.start();
        QVERIFY(window.app.click(QStringLiteral("exportFormatCancelButton")));
        QTRY_VERIFY(window.finished());
        QVERIFY(window.noMessage());
        QVERIFY(window.documentsFiles().isEmpty());
        // The path waits for the next export instead.
        ExportFileChooser::setNextPath(QString());
    }

    void progressShowsAndCancelLeavesNoFile_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("byKeyboard");
        // Held where the first written questions are reported: the CSV reports each row, the
        // PDF each page, and the three questions share one.
        QTest::addColumn<QString>("held");
        QTest::newRow("pdf, click")
            << QStringLiteral("exportPdfButton") << false << QStringLiteral("正在导出 3 / 3 题…");
        QTest::newRow("pdf, Escape")
            << QStringLiteral("exportPdfButton") << true << QStringLiteral("正在导出 3 / 3 题…");
        QTest::newRow("csv, click")
            << QStringLiteral("exportCsvButton") << false << QStringLiteral("正在导出 1 / 3 题…");
    }
    void progressShowsAndCancelLeavesNoFile() {
        QFETCH(QString, format);
        QFETCH(bool, byKeyboard);
        QFETCH(QString, held);
        ExportWindow window;
        QVERIFY(window.open());
        // No suffix, so the same path serves the PDF rows and the CSV row.
        ExportFileChooser::setNextPath(window.inDocuments(QStringLiteral("错题导出")));
        // Has to be set before the export starts. Three questions may be written faster than the
        // test can find and press the cancel button, and then there would be nothing left to
        // cancel.
        holdNextExportAfterFirstQuestion();
        window.start();
        QVERIFY(window.app.click(format));
        auto* progress =
            window.app.waitForWidget<ExportProgressDialog>(QStringLiteral("exportProgressDialog"));
        QVERIFY(progress);
        auto* text = window.app.find<QLabel>(QStringLiteral("exportProgressText"));
        // Waits for the held report. From here on questions count as written, so the cancel comes
        // in the middle of the work and not before it.
        QTRY_COMPARE(text->text(), held);
        auto* cancel = window.app.find<QAbstractButton>(QStringLiteral("exportCancelButton"));
        QVERIFY(cancel);
        QCOMPARE(accessibleName(cancel), QStringLiteral("取消"));
        // The cancel button has the focus from the start, so a keyboard user can stop the export
        // at once; Escape is sent to this same widget below.
        QCOMPARE(QApplication::focusWidget(), cancel);
        if (byKeyboard) {
            QTest::keyClick(cancel, Qt::Key_Escape);
        } else {
            GuiApp::click(cancel);
        }
        QTRY_VERIFY_WITH_TIMEOUT(window.finished(), 20000);
        QVERIFY(window.app.find(QStringLiteral("exportProgressDialog")) == nullptr);
        // A cancel during the writing is announced, unlike one in the format dialog or the file
        // dialog, which leaves no message.
        QVERIFY(window.hasMessage(QStringLiteral("已取消导出")));
        QVERIFY2(window.documentsFiles().isEmpty(),
                 qPrintable(window.documentsFiles().join(QLatin1Char(' '))));
    }

    void anUnwritablePlaceSaysWhy() {
        ExportWindow window;
        QVERIFY(window.open());
        // The folder in this path does not exist and the export does not create it, so opening the
        // file fails and the reason follows the colon in the message.
        ExportFileChooser::setNextPath(window.inDocuments(QStringLiteral("没有的文件夹/错题.csv")));
        window.start();
        QVERIFY(window.app.click(QStringLiteral("exportCsvButton")));
        QTRY_VERIFY_WITH_TIMEOUT(window.finished(), 20000);
        QVERIFY(window.hasMessage(QStringLiteral("导出失败：无法在该位置创建文件")));
        QVERIFY(window.documentsFiles().isEmpty());
    }
};

} // namespace veyra

VEYRA_GUI_TEST_MAIN(veyra::QuestionExportTest)
#include "question_export_test.moc"
