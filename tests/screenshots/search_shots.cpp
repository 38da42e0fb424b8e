/*
 * Takes four pictures of the question search, driving one page mostly by key events. The steps
 * build on each other: the note is stored before the page opens, the three queries go into the
 * same field, and focus moves from field to list and back. Waits for focus or for a named widget
 * come before the pictures, and a wait that fails throws, which ends the sequence.
 */
#include "search_shots.h"

#include "host_window.h"
#include "mock_exam_app.h"
#include "pages/question_search_page.h"
#include "services/question_note_service.h"
#include "shooter.h"
#include "support/page_result.h"
#include "support/practice_bank.h"
#include "widgets/navigator.h"

#include <QLineEdit>
#include <QListView>
#include <QTest>

namespace veyra::shots {

namespace {

using test::GuiApp;

// Types `text` a character at a time, as an input method hands it over.
void typeText(QWidget* field, const QString& text) {
    for (const QChar character : text) {
        // The character travels as the event's text, so Chinese characters without a key of their
        // own still reach the field.
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(character),
                            Qt::NoModifier);
    }
}

} // namespace

void searchScreens(Shooter& shooter) {
    GuiApp app;
    expect(
        test::openExamTab(app, {QStringLiteral("16"), QStringLiteral("17"), QStringLiteral("11")}),
        "exam tab not loaded");
    clearMessages(app);
    // A note that makes a question a hit of its own: its stem holds only one of the words.
    QuestionNoteService::instance().setNote(QStringLiteral("16_L003"),
                                            QStringLiteral("易混：与鉴定意见应当注明的规定一起记"));
    test::pushAndRecord(*app.app().navigator(), new QuestionSearchPage);
    auto* field = need<QLineEdit>(app, QStringLiteral("searchField"));
    // Nothing here clicks the field, so this passes only if it receives focus as the page opens.
    expect(GuiApp::waitFor([field] { return field->hasFocus(); }), "the field has no focus");
    shootSettled(shooter, app.window(), QStringLiteral("search_01_empty"));

    // Two words split by a space; the note stored above holds 意见 but not 司法鉴定.
    typeText(field, QStringLiteral("司法鉴定 意见"));
    need<QListView>(app, QStringLiteral("searchResultList"));
    shootSettled(shooter, app.window(), QStringLiteral("search_02_hits"));

    field->clear();
    typeText(field, QStringLiteral("鉴定 时间"));
    auto* list = need<QListView>(app, QStringLiteral("searchResultList"));
    QTest::keyClick(field, Qt::Key_Tab);
    expect(GuiApp::waitFor([list] { return list->hasFocus(); }), "the list has no focus");
    QTest::keyClick(list, Qt::Key_Down);
    shootSettled(shooter, app.window(), QStringLiteral("search_03_row_focused"));

    QTest::keyClick(list, Qt::Key_Backtab);
    expect(GuiApp::waitFor([field] { return field->hasFocus(); }), "the field has no focus");
    field->clear();
    typeText(field, QStringLiteral("量子纠缠"));
    // Called only for its wait: the picture must not be taken while the former hits still show.
    need(app, QStringLiteral("searchNoHitText"));
    shootSettled(shooter, app.window(), QStringLiteral("search_04_no_hits"));
}

} // namespace veyra::shots
