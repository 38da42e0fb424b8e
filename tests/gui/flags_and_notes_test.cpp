// Flags and notes through the real window: the star on the practice page and its key, the
// sheet's marks, the note card and its dialog (counter, limit, keys), the flagged questions'
// practice from the tools tab down to its empty-list screen, and notes and flags after a
// restart.

#include "pages/question_practice_page.h"
#include "services/practice_progress_service.h"
#include "services/practice_session_state.h"
#include "services/question_flag_service.h"
#include "services/question_note_service.h"
#include "support/gui_app.h"
#include "support/gui_test_main.h"
#include "support/practice_bank.h"
#include "widgets/answer_sheet_grid.h"
#include "widgets/answer_sheet_scaffold.h"
#include "widgets/flag_star_button.h"
#include "widgets/note_card.h"
#include "widgets/note_dialog.h"
#include "widgets/option_tile.h"
#include "widgets/tool_entry_card.h"
#include "widgets/wrapped_text.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <nlohmann/json.hpp>

using veyra::test::GuiApp;

namespace veyra {

namespace {

using namespace std::chrono_literals;
using test::practicePage;

struct NotesWindow {
    GuiApp app{options()};

    static test::GuiAppOptions options() {
        test::GuiAppOptions options;
        // No advance during a test unless it waits for one.
        options.limits.practiceAdvance = 5s;
        return options;
    }

    bool openExamTab() {
        return test::openExamTab(app, {QStringLiteral("16")}, test::practiceScopePayload());
    }
    bool practiseSequential() {
        return app.click(QStringLiteral("practiceEntry_sequential")) &&
               GuiApp::waitFor([this] { return practicePage(app) != nullptr; });
    }
    bool openToolsTab() {
        return app.click(QStringLiteral("navTab1")) &&
               app.waitForWidget(QStringLiteral("toolEntry_flagged")) != nullptr;
    }
    QuestionPracticePage* page() { return practicePage(app); }
    PracticeSessionState& state() { return page()->state(); }
    FlagStarButton* star() {
        return app.find<FlagStarButton>(QStringLiteral("flagQuestionButton"));
    }
    NoteCard* noteCard() { return app.find<NoteCard>(QStringLiteral("noteCard")); }
    NoteDialog* noteDialog() { return app.find<NoteDialog>(QStringLiteral("noteDialog")); }
    QString currentId() { return state().currentQuestion().id(); }
    // Answers the shown question with its first option (confirmed where it takes several).
    void answerFirstOption() {
        GuiApp::click(app.find<OptionTile>(QStringLiteral("optionTile_0")));
        if (state().showsConfirm() && !state().isSubmitted()) {
            GuiApp::click(app.find(QStringLiteral("confirmAnswerButton")));
        }
    }
    QString noteCounter() {
        auto* counter = app.find<QLabel>(QStringLiteral("noteCounter"));
        return counter ? counter->text() : QString();
    }
};

// Types `text` into `widget` a character at a time, as a keyboard (or an input method) does;
// QTest::keyClicks takes Latin-1 only.
void typeText(QWidget* widget, const QString& text) {
    for (const QChar character : text) {
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character),
                            Qt::NoModifier);
    }
}

QuestionFlagService& flags() {
    return QuestionFlagService::instance();
}

QuestionNoteService& notes() {
    return QuestionNoteService::instance();
}

} // namespace

class FlagsAndNotesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theStarFlagsTheShownQuestionByClickAndByKey() {
        NotesWindow window;
        QVERIFY(window.openExamTab());
        QVERIFY(window.practiseSequential());
        FlagStarButton* star = window.star();
        QVERIFY(star);
        QCOMPARE(star->accessibleName(), QStringLiteral("收藏本题"));
        const QString first = window.currentId();

        GuiApp::click(star);
        QVERIFY(flags().isFlagged(first));
        QVERIFY(star->isFlagged());
        QCOMPARE(star->accessibleName(), QStringLiteral("取消收藏"));
        QCOMPARE(star->glyph(), Glyph::star);

        // Ctrl+D takes the flag off again from wherever the focus is on the page; the letters
        // stay the options' keys.
        QTest::keyClick(window.page(), Qt::Key_D, Qt::ControlModifier);
        QVERIFY(!flags().isFlagged(first));
        QVERIFY(!star->isFlagged());
        QVERIFY(!window.state().isSubmitted());

        // A screen reader's press is a click.
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(star);
        QVERIFY(access && access->actionInterface());
        access->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(flags().isFlagged(first));

        // The next question shows its own flag.
        QTest::keyClick(window.page(), Qt::Key_Right);
        QVERIFY(window.currentId() != first);
        QVERIFY(!star->isFlagged());
        QCOMPARE(flags().flaggedIds(), QStringList{first});
    }

    void theSheetMarksFlaggedCellsForEyesAndScreenReaders() {
        NotesWindow window;
        QVERIFY(window.openExamTab());
        QVERIFY(window.practiseSequential());
        const QStringList ids = window.state().paperIds();
        flags().setFlagged(ids.at(2), true);
        QTest::keyClick(window.page(), Qt::Key_0);
        auto* sheet = window.app.waitForWidget<AnswerSheetScaffold>(QStringLiteral("answerSheet"));
        QVERIFY(sheet);
        auto* grid = window.app.find<AnswerSheetGrid>(QStringLiteral("answerSheetGrid"));
        QVERIFY(grid);
        QVERIFY(grid->cellData(2).flagged);
        QVERIFY(!grid->cellData(1).flagged);
        QCOMPARE(grid->cellName(2), QStringLiteral("第3题 未答 已收藏"));
        QCOMPARE(grid->cellName(1), QStringLiteral("第2题 未答"));
    }

    void theNoteCardComesWithTheAnswerAndTheDialogKeepsTheNote() {
        NotesWindow window;
        QVERIFY(window.openExamTab());
        QVERIFY(window.practiseSequential());
        QVERIFY(!window.noteCard());
        // Ctrl+E does nothing before the question is answered.
        QTest::keyClick(window.page(), Qt::Key_E, Qt::ControlModifier);
        QVERIFY(!window.noteDialog());

        window.answerFirstOption();
        NoteCard* card = window.app.waitForWidget<NoteCard>(QStringLiteral("noteCard"));
        QVERIFY(card);
        QCOMPARE(card->shownText(), QStringLiteral("添加笔记"));
        QCOMPARE(card->accessibleName(), QStringLiteral("添加笔记"));

        GuiApp::click(card);
        NoteDialog* dialog = window.app.waitForWidget<NoteDialog>(QStringLiteral("noteDialog"));
        QVERIFY(dialog);
        QCOMPARE(window.noteCounter(), QStringLiteral("0/2000"));
        QTRY_VERIFY(dialog->editor()->hasFocus());
        // Letters typed into the note are the note's, not answers.
        typeText(dialog->editor(), QStringLiteral("B 选项混淆"));
        QCOMPARE(window.noteCounter(), QStringLiteral("6/2000"));
        QTest::keyClick(dialog->editor(), Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(!window.noteDialog());
        const QString id = window.currentId();
        // Kept once the dialog's answer has come back from the event loop.
        QTRY_COMPARE(notes().note(id), QStringLiteral("B 选项混淆"));
        QTRY_COMPARE(card->shownText(), QStringLiteral("B 选项混淆"));
        QCOMPARE(card->accessibleName(), QStringLiteral("编辑笔记"));
        QCOMPARE(window.state().selectedKeys(), QStringList{window.state().optionKeys().at(0)});

        // Escape leaves the note as it was.
        QTest::keyClick(window.page(), Qt::Key_E, Qt::ControlModifier);
        dialog = window.app.waitForWidget<NoteDialog>(QStringLiteral("noteDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->text(), QStringLiteral("B 选项混淆"));
        typeText(dialog->editor(), QStringLiteral("（作废）"));
        QTest::keyClick(dialog->editor(), Qt::Key_Escape);
        QTRY_VERIFY(!window.noteDialog());
        QCOMPARE(notes().note(id), QStringLiteral("B 选项混淆"));

        // Emptied and saved, the note is gone and the card invites one again.
        GuiApp::click(card);
        dialog = window.app.waitForWidget<NoteDialog>(QStringLiteral("noteDialog"));
        QVERIFY(dialog);
        dialog->editor()->clear();
        GuiApp::click(window.app.find(QStringLiteral("noteSaveButton")));
        QTRY_VERIFY(!notes().hasNote(id));
        QTRY_COMPARE(card->shownText(), QStringLiteral("添加笔记"));
    }

    void theNoteDialogTakesNoMoreThanTheLimit() {
        NotesWindow window;
        QVERIFY(window.openExamTab());
        QVERIFY(window.practiseSequential());
        window.answerFirstOption();
        QVERIFY(window.app.click(QStringLiteral("noteCard")));
        NoteDialog* dialog = window.app.waitForWidget<NoteDialog>(QStringLiteral("noteDialog"));
        QVERIFY(dialog);
        dialog->editor()->setPlainText(QString(1999, u'错'));
        dialog->editor()->moveCursor(QTextCursor::End);
        QCOMPARE(window.noteCounter(), QStringLiteral("1999/2000"));
        typeText(dialog->editor(), QStringLiteral("甲乙丙"));
        QCOMPARE(dialog->text().size(), 2000);
        QCOMPARE(window.noteCounter(), QStringLiteral("2000/2000"));
        QVERIFY(dialog->text().endsWith(u'甲'));
        GuiApp::click(window.app.find(QStringLiteral("noteSaveButton")));
        QTRY_COMPARE(notes().note(window.currentId()).size(), 2000);
    }

    void theFlaggedPracticeFollowsFlaggingOrderAndEmptiesWhenTheLastFlagGoes() {
        NotesWindow window;
        QVERIFY(window.openExamTab());
        QVERIFY(window.openToolsTab());
        auto* entry = window.app.find<ToolEntryCard>(QStringLiteral("toolEntry_flagged"));
        QVERIFY(entry);
        QVERIFY(!entry->isEnabled());

        // A professional flag does not count for the legal subject; an id the bank lacks
        // is kept but not counted.
        for (const QString& id : {QStringLiteral("16_P5"), QStringLiteral("16_Q1"),
                                  QStringLiteral("gone"), QStringLiteral("16_P2")}) {
            flags().setFlagged(id, true);
        }
        QTRY_VERIFY(entry->isEnabled());
        QCOMPARE(entry->status(), QStringLiteral("2 题"));

        GuiApp::click(entry);
        QVERIFY(GuiApp::waitFor([&] { return window.page() != nullptr; }));
        QCOMPARE(window.state().mode(), PracticeMode::flagged);
        QCOMPARE(window.state().paperIds(),
                 (QStringList{QStringLiteral("16_P5"), QStringLiteral("16_P2")}));
        auto* title = window.app.find<QLabel>(QStringLiteral("titleBarTitle"));
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("我的收藏"));

        // Answers go to the flagged questions' own session, never to the six of the exam tab.
        const QString shown = window.currentId();
        window.answerFirstOption();
        QTRY_VERIFY(window.state().isSubmitted());
        PracticeProgressService& progress = PracticeProgressService::instance();
        QVERIFY(progress.session(PracticeMode::flagged, TrainingSubject::legal)
                    .records.contains(shown));
        QVERIFY(!progress.session(PracticeMode::sequential, TrainingSubject::legal)
                     .records.contains(shown));

        QTest::keyClick(window.page(), Qt::Key_D, Qt::ControlModifier);
        QVERIFY(!window.page()->showsEmptyList());
        flags().setFlagged(QStringLiteral("16_P2"), false);
        flags().setFlagged(QStringLiteral("16_P5"), false);
        QTRY_VERIFY(window.page()->showsEmptyList());
        QVERIFY(window.app.find(QStringLiteral("practiceEmptyText")));
        QVERIFY(!window.star());
        // The way back stays.
        QVERIFY(window.app.click(QStringLiteral("practiceBackButton")));
        QTRY_VERIFY(!window.page());
        QTRY_VERIFY(!entry->isEnabled());
    }

    void flagsAndNotesComeBackAfterARestart() {
        NotesWindow window;
        QVERIFY(window.openExamTab());
        QVERIFY(window.practiseSequential());
        const QString id = window.currentId();
        GuiApp::click(window.star());
        window.answerFirstOption();
        QVERIFY(window.app.click(QStringLiteral("noteCard")));
        NoteDialog* dialog = window.app.waitForWidget<NoteDialog>(QStringLiteral("noteDialog"));
        QVERIFY(dialog);
        typeText(dialog->editor(), QStringLiteral("注意期限"));
        GuiApp::click(window.app.find(QStringLiteral("noteSaveButton")));
        QTRY_VERIFY(notes().hasNote(id));

        window.app.closeWindowAndRestart();
        QVERIFY(window.app.openSignedInWithBank({QStringLiteral("16")}));
        QVERIFY(flags().isFlagged(id));
        QCOMPARE(notes().note(id), QStringLiteral("注意期限"));
        // Resumed on the next question; back on the answered one, its star and note show.
        QVERIFY(window.practiseSequential());
        window.state().jumpTo(window.state().paperIds().indexOf(id));
        QTRY_VERIFY(window.star() && window.star()->isFlagged());
        QTRY_VERIFY(window.noteCard() && window.noteCard()->note() == QStringLiteral("注意期限"));
    }
};

} // namespace veyra

VEYRA_GUI_TEST_MAIN(veyra::FlagsAndNotesTest)
#include "flags_and_notes_test.moc"
