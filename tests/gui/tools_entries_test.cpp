// The tools tab's entries for the search and the wrong-question book, the shell's Ctrl+F, and
// exporting from the pages that offer it, through the real window.

#include "export/export_file_chooser.h"
#include "pages/question_practice_page.h"
#include "pages/question_search_page.h"
#include "pages/wrong_book_page.h"
#include "services/practice_progress_service.h"
#include "services/practice_session_state.h"
#include "services/question_flag_service.h"
#include "support/gui_app.h"
#include "support/gui_test_main.h"
#include "support/practice_bank.h"
#include "widgets/tool_entry_card.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <nlohmann/json.hpp>

using veyra::test::GuiApp;

namespace veyra {

namespace {

// Drives the application window as a user would: a test loads a scope, opens the tools tab, clicks
// an entry card and checks the page that appears. openToolsTab() has to succeed first, since the
// cards are looked up by object name in the open window. Wrong questions and flags go straight
// into the shared services, and the cards are then expected to follow. Exports run through the
// page's own button, and the tests read the file that was written.
struct ToolsWindow {
    GuiApp app;

    bool openToolsTab() {
        return test::openExamTab(app, {QStringLiteral("16")}, test::practiceScopePayload()) &&
               app.click(QStringLiteral("navTab1")) &&
               app.waitForWidget(QStringLiteral("toolEntry_search")) != nullptr;
    }
    // Takes the part of the object name after the prefix: "wrongBook" finds toolEntry_wrongBook.
    ToolEntryCard* entry(const QString& name) {
        return app.find<ToolEntryCard>(QStringLiteral("toolEntry_") + name);
    }
    // Null while no search page is open, which the tests use to check that it closed or never
    // appeared.
    QuestionSearchPage* searchPage() {
        return app.find<QuestionSearchPage>(QStringLiteral("questionSearchPage"));
    }
};

// Exports through the page's export button to a CSV file and returns its bytes.
QByteArray exportToCsv(GuiApp& app, const QString& button, const QString& path) {
    // Set before the clicks, because they start the export that needs the path.
    ExportFileChooser::setNextPath(path);
    // The wait ends as soon as the path exists, so each call needs a path with no file there yet;
    // an older file would be read as the new export.
    if (!app.click(button) || !app.click(QStringLiteral("exportCsvButton")) ||
        !GuiApp::waitFor([&] { return QFile::exists(path); })) {
        // Every failure gives an empty array, which then fails the caller's checks on the content.
        return QByteArray();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    return file.readAll();
}

} // namespace

class ToolsEntriesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theSearchEntryAndCtrlFOpenTheSearchWithTheFieldFocused() {
        ToolsWindow window;
        QVERIFY(window.openToolsTab());
        ToolEntryCard* search = window.entry(QStringLiteral("search"));
        QVERIFY(search && search->isEnabled());
        QCOMPARE(search->accessibleName(), QStringLiteral("搜索题库"));
        GuiApp::click(search);
        QuestionSearchPage* page =
            window.app.waitForWidget<QuestionSearchPage>(QStringLiteral("questionSearchPage"));
        QVERIFY(page);
        // Focus may arrive after the page itself, so this retries instead of checking once.
        QTRY_VERIFY(page->field()->hasFocus());
        // Ctrl+F over the search itself opens no second one.
        QTest::keyClick(page->field(), Qt::Key_F, Qt::ControlModifier);
        // Lets an opening that was only queued happen before the pages are counted.
        GuiApp::runQueuedCalls();
        QCOMPARE(window.app.rootWidget()->findChildren<QuestionSearchPage*>().size(), 1);
        QVERIFY(window.app.click(QStringLiteral("questionSearchBackButton")));
        // The first page must be gone, or the last wait of this test would find it and pass
        // without the shortcut working.
        QTRY_VERIFY(!window.searchPage());

        // From the exam tab too, wherever the focus is in the shell.
        QVERIFY(window.app.click(QStringLiteral("navTab2")));
        QVERIFY(window.app.waitForWidget(QStringLiteral("practiceEntry_sequential")));
        // The key goes to whatever holds the focus, as a real key press would.
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(window.app.waitForWidget<QuestionSearchPage>(QStringLiteral("questionSearchPage")));
    }

    void ctrlFLeavesAPracticePageAlone() {
        ToolsWindow window;
        QVERIFY(window.openToolsTab());
        QVERIFY(window.app.click(QStringLiteral("navTab2")));
        QVERIFY(window.app.click(QStringLiteral("practiceEntry_sequential")));
        QuestionPracticePage* practice = nullptr;
        // The assignment inside the condition is intended: it ends the wait on a non-null page and
        // keeps the pointer for the comparison below.
        QVERIFY(GuiApp::waitFor([&] { return (practice = test::practicePage(window.app)); }));
        QTest::keyClick(practice, Qt::Key_F, Qt::ControlModifier);
        GuiApp::runQueuedCalls();
        QVERIFY(!window.searchPage());
        // The same pointer shows that the practice page was neither closed nor replaced.
        QCOMPARE(test::practicePage(window.app), practice);
    }

    void theWrongBookEntryCountsBothSubjectsAndExports() {
        ToolsWindow window;
        QVERIFY(window.openToolsTab());
        ToolEntryCard* wrongBook = window.entry(QStringLiteral("wrongBook"));
        QVERIFY(wrongBook);
        QCOMPARE(wrongBook->line(), QStringLiteral("法律法规 0 题 · 专业能力 0 题"));
        // No subject is passed here; the card has to sort the ids itself: P1 and P3 are legal, Q2
        // is professional, so 2 and 1.
        PracticeProgressService::instance().addWrongIds(
            {QStringLiteral("16_P1"), QStringLiteral("16_P3"), QStringLiteral("16_Q2")});
        QTRY_COMPARE(wrongBook->line(), QStringLiteral("法律法规 2 题 · 专业能力 1 题"));

        GuiApp::click(wrongBook);
        QVERIFY(window.app.waitForWidget<WrongBookPage>(QStringLiteral("wrongBookPage")));
        QTemporaryDir folder;
        const QByteArray bytes = exportToCsv(window.app, QStringLiteral("wrongBookExportButton"),
                                             folder.filePath(QStringLiteral("wrong.csv")));
        // A byte-order mark, a header and the two legal questions of the book, numbered from 1.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QString csv = QString::fromUtf8(bytes);
        QVERIFY(csv.contains(QStringLiteral("序号,")));
        // The line break in the pattern keeps the header, which is the first line, out of the
        // count.
        QCOMPARE(csv.count(QRegularExpression(QStringLiteral("\r\n[0-9]+,"))), 2);
        QVERIFY(csv.contains(QStringLiteral("法律法规")));
        QVERIFY(!csv.contains(QStringLiteral("专业能力,")));
    }

    void theFlaggedPracticeAndTheSearchExportTheirQuestions() {
        ToolsWindow window;
        QVERIFY(window.openToolsTab());
        // Flagged after the tab is open, so the card has to become enabled while it is showing.
        QuestionFlagService::instance().setFlagged(QStringLiteral("16_P2"), true);
        ToolEntryCard* flagged = window.entry(QStringLiteral("flagged"));
        QTRY_VERIFY(flagged && flagged->isEnabled());
        GuiApp::click(flagged);
        QVERIFY(GuiApp::waitFor([&] { return test::practicePage(window.app) != nullptr; }));
        QTemporaryDir folder;
        const QString flaggedCsv =
            QString::fromUtf8(exportToCsv(window.app, QStringLiteral("flaggedExportButton"),
                                          folder.filePath(QStringLiteral("flagged.csv"))));
        // Read before going back, while the practice page still exists.
        const QString stem = test::practicePage(window.app)->state().currentQuestion().stem();
        // Every string contains the empty one, so an empty stem would let the checks on both
        // exports pass.
        QVERIFY(!stem.isEmpty());
        QVERIFY(flaggedCsv.contains(stem.left(8)));
        QVERIFY(window.app.click(QStringLiteral("practiceBackButton")));
        QTRY_VERIFY(!test::practicePage(window.app));

        GuiApp::click(window.entry(QStringLiteral("search")));
        QuestionSearchPage* page =
            window.app.waitForWidget<QuestionSearchPage>(QStringLiteral("questionSearchPage"));
        QVERIFY(page);
        auto* exportButton = window.app.find(QStringLiteral("searchExportButton"));
        // With no search text there is nothing to export, so the button starts disabled.
        QVERIFY(exportButton && !exportButton->isEnabled());
        page->field()->setText(stem.left(6));
        // Results come some time after the text is set, and the export has to wait for them.
        QTRY_VERIFY(exportButton->isEnabled());
        const QString searchCsv =
            QString::fromUtf8(exportToCsv(window.app, QStringLiteral("searchExportButton"),
                                          folder.filePath(QStringLiteral("search.csv"))));
        QVERIFY(searchCsv.contains(stem.left(8)));
    }
};

} // namespace veyra

// The class has Q_OBJECT inside a .cpp file, so its moc output is included after the definition.
VEYRA_GUI_TEST_MAIN(veyra::ToolsEntriesTest)
#include "tools_entries_test.moc"
