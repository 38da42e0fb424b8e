/*
 * Runs one practice paper: questions are answered by mouse or keyboard, judged, flagged, annotated
 * and reached through an answer sheet. The session state object holds the position and the
 * answers; the page passes taps and keys to it and draws itself afresh when it reports a change.
 * Flags and notes live in their own services, whose notifications redraw only the star and the
 * note card. The answer sheet is a separate page above this one and calls back through guarded
 * pointers. A paper that is empty from the start leaves the question widgets unbuilt, so methods
 * test for that before using them.
 */
#include "pages/question_practice_page.h"

#include "export/question_export.h"
#include "services/answer_letters.h"
#include "services/export_questions.h"
#include "services/practice_progress_service.h"
#include "services/practice_session_state.h"
#include "services/question_bank_service.h"
#include "services/question_flag_service.h"
#include "services/question_note_service.h"
#include "theme.h"
#include "utils/detached_task.h"
#include "widgets/answer_sheet_scaffold.h"
#include "widgets/buttons.h"
#include "widgets/error_page.h"
#include "widgets/explanation_card.h"
#include "widgets/flag_star_button.h"
#include "widgets/message_bar.h"
#include "widgets/navigator.h"
#include "widgets/note_card.h"
#include "widgets/note_dialog.h"
#include "widgets/option_tile.h"
#include "widgets/practice_bottom_bar.h"
#include "widgets/question_card.h"
#include "widgets/result_card.h"
#include "widgets/title_bar.h"

#include <QApplication>
#include <QDebug>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace veyra {

namespace {

// Zero is left out because it opens the answer sheet. Qt's codes for these keys equal the
// characters 'A' to 'Z' and '1' to '9', which lets the caller turn the code straight into a QChar.
bool isAnsweringLetterOrDigit(int key) {
    return (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_1 && key <= Qt::Key_9);
}

} // namespace

// The list is moved into the session state, so from here on the count and the questions must be
// asked of _state, not of the parameter.
QuestionPracticePage::QuestionPracticePage(PracticeMode mode, TrainingSubject subject,
                                           QuestionList questions, QWidget* parent)
    : Page(parent),
      _state(std::make_unique<PracticeSessionState>(mode, subject, std::move(questions))),
      _titleBar(new TitleBar(practiceModeLabel(mode))) {
    setObjectName(QStringLiteral("questionPracticePage"));
    setAutoFillBackground(true);
    // The page must be able to hold the focus itself, since keyPressEvent() is where Enter and
    // Space answer.
    setFocusPolicy(Qt::StrongFocus);

    auto* back = new IconButton(Glyph::arrowBack, QStringLiteral("返回"));
    back->setObjectName(QStringLiteral("practiceBackButton"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (Navigator* navigator = Navigator::of(this)) {
            navigator->pop(this);
        }
    });
    _titleBar->setLeading(back);
    // A focused button receives key presses before the page does; watching it keeps the answering
    // keys working there.
    _watchKeys(back);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_titleBar);
    auto* empty = new QLabel(QStringLiteral("暂无题目"));
    empty->setObjectName(QStringLiteral("practiceEmptyText"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setFont(theme::font(15));
    empty->hide();
    _emptyText = empty;
    layout->addWidget(empty, 1);
    // Returning here leaves the scroll area, the bottom bar and the star unset and the session
    // state unconnected. Only the title bar with its back button and the text exist then.
    if (_state->questionCount() == 0) {
        // Callers never open an empty list; should one come, it says so and the way back stays.
        _showEmptyList();
        return;
    }

    _star = new FlagStarButton;
    _star->setObjectName(QStringLiteral("flagQuestionButton"));
    connect(_star, &QAbstractButton::clicked, this, &QuestionPracticePage::_toggleFlag);
    _watchKeys(_star);
    auto* redo = new IconButton(Glyph::refresh, QStringLiteral("重新答题"));
    redo->setObjectName(QStringLiteral("redoPracticeButton"));
    connect(redo, &QAbstractButton::clicked, this,
            [this] { startDetached(_onRefreshPractice(), QStringLiteral("practice redo")); });
    QList<QWidget*> actions{_star, redo};
    if (_state->mode() == PracticeMode::flagged) {
        auto* exportButton = new IconButton(Glyph::fileDownload, QStringLiteral("导出题目"));
        exportButton->setObjectName(QStringLiteral("flaggedExportButton"));
        exportButton->setToolTip(QStringLiteral("导出收藏的题目为 PDF 或 CSV"));
        connect(exportButton, &QAbstractButton::clicked, this,
                &QuestionPracticePage::_exportFlagged);
        _watchKeys(exportButton);
        // Flagged practice shows export, star, redo in this order; the other modes show star,
        // redo.
        actions.prepend(exportButton);
    }
    _titleBar->setActions(actions);
    _watchKeys(redo);

    _buildQuestionBody();
    layout->addWidget(_scroll, 1);
    _bottomBar = new PracticeBottomBar;
    layout->addWidget(_bottomBar);
    connect(_bottomBar, &PracticeBottomBar::nextClicked, this, [this] { _state->goNext(); });
    connect(_bottomBar, &PracticeBottomBar::sheetClicked, this, [this] { _showSheet(false); });
    _watchKeys(_bottomBar->nextButton());
    _watchKeys(_bottomBar->sheetButton());

    // The connections come before restoreSession(), so that what it reports already reaches the
    // page, and after the widgets are built, because _redraw() writes to all of them.
    PracticeSessionState* state = _state.get();
    connect(state, &PracticeSessionState::changed, this, &QuestionPracticePage::_redraw);
    connect(state, &PracticeSessionState::questionShown, this,
            &QuestionPracticePage::_onQuestionShown);
    connect(state, &PracticeSessionState::completionRequested, this, [this] { _showSheet(true); });
    connect(state, &PracticeSessionState::storageFailed, this, &QuestionPracticePage::_showMessage);
    // Closed with the page: no advance outlives it.
    connect(this, &Page::discarded, state, &PracticeSessionState::close);
    connect(&QuestionFlagService::instance(), &Observable::changed, this,
            &QuestionPracticePage::_onFlagsChanged);
    connect(&QuestionNoteService::instance(), &Observable::changed, this, [this] {
        if (isStillShown()) {
            _redrawAdditions();
        }
    });
    _state->restoreSession();
}

// Out of line: GCC 12 at -O3 takes the inlined read of the pointer for a possible null in every
// caller.
PracticeSessionState& QuestionPracticePage::state() const {
    return *_state;
}

// isHidden() tells whether the label itself was hidden, so the answer is also right before the
// page is on screen, when isVisible() would be false for everything.
bool QuestionPracticePage::showsEmptyList() const {
    return !_emptyText->isHidden();
}

// Called from the constructor, when no question widgets exist yet, and from _onFlagsChanged(),
// when they must be put away. Nothing hides the text again, so the page stays empty until it is
// closed.
void QuestionPracticePage::_showEmptyList() {
    if (_scroll) {
        _scroll->hide();
        _bottomBar->hide();
        // Nothing left to flag or to start over: the way back stays.
        _titleBar->setActions({});
        _star = nullptr;
        // The focus may have been on a widget that has just gone; the page takes it over.
        setFocus(Qt::OtherFocusReason);
    }
    _emptyText->show();
}

// In flagged practice the paper keeps its questions when one loses its flag. With three questions,
// removing two flags changes only the star; removing the third empties the page.
void QuestionPracticePage::_onFlagsChanged() {
    if (!isStillShown() || showsEmptyList()) {
        return;
    }
    if (_state->mode() == PracticeMode::flagged) {
        const QuestionFlagService& flags = QuestionFlagService::instance();
        const QStringList& ids = _state->paperIds();
        if (std::none_of(ids.cbegin(), ids.cend(),
                         [&flags](const QString& id) { return flags.isFlagged(id); })) {
            // An automatic advance still waiting must not move on behind the empty text.
            _state->cancelAutoNext();
            _showEmptyList();
            return;
        }
    }
    _redrawAdditions();
}

void QuestionPracticePage::_toggleFlag() {
    if (!isStillShown() || showsEmptyList() || !_state->isRestored()) {
        return;
    }
    // A toggle that throws leaves the star as it was, since the star is only ever set from what
    // the service reports.
    try {
        QuestionFlagService::instance().toggle(_state->currentQuestion().id());
    } catch (const std::exception& failure) {
        qWarning().noquote() << "Flagging a question failed:" << failure.what();
        _showMessage(QStringLiteral("收藏未能保存，请重试"));
        return;
    }
    // Shown at once; the notification after the frame redraws the rest.
    _redrawAdditions();
}

// The note card is visible only for a submitted question, and Ctrl+E must keep to the same rule
// because it does not go through the card.
void QuestionPracticePage::_editNote() {
    if (!isStillShown() || showsEmptyList() || !_state->isSubmitted()) {
        return;
    }
    startDetached(editQuestionNote(this, _state->currentQuestion().id()),
                  QStringLiteral("practice note"));
}

void QuestionPracticePage::_exportFlagged() {
    if (!isStillShown() || showsEmptyList()) {
        return;
    }
    // The subject's flagged questions as they are now, in flagging order.
    const QuestionList flagged = QuestionBankService::instance().flaggedQuestions(
        QuestionFlagService::instance().flaggedIds(), _state->subject());
    // The paper on screen may differ from this list: a question unflagged since the page opened
    // can still be practised but is not exported.
    startDetached(exportQuestions(this, QStringLiteral("我的收藏"),
                                  exportQuestionsOf(flagged, QuestionNoteService::instance())),
                  QStringLiteral("flagged export"));
}

// Redraws only what the flag and note services own. Before the session is restored there is no
// settled current question, so nothing is drawn.
void QuestionPracticePage::_redrawAdditions() {
    if (showsEmptyList() || !_state->isRestored()) {
        return;
    }
    const QString id = _state->currentQuestion().id();
    _star->setFlagged(QuestionFlagService::instance().isFlagged(id));
    _note->setVisible(_state->isSubmitted());
    _note->setNote(QuestionNoteService::instance().note(id));
}

// Ctrl must be the only modifier, so Ctrl+Shift+D is not taken. Repeats are refused because a held
// Ctrl+D would switch the flag on and off. Ctrl+D and Ctrl+E count as handled even when the page's
// state lets them do nothing.
bool QuestionPracticePage::_handleShortcut(QKeyEvent* event) {
    if (event->modifiers() != Qt::ControlModifier || event->isAutoRepeat()) {
        return false;
    }
    if (event->key() == Qt::Key_D) {
        _toggleFlag();
        return true;
    }
    if (event->key() == Qt::Key_E) {
        _editNote();
        return true;
    }
    return false;
}

// Also covers a page deleted without having been discarded. After a normal close this is the
// second call, so closing the state twice must stay harmless.
QuestionPracticePage::~QuestionPracticePage() {
    _state->close();
}

// Gives null when no sheet is open, and also when the page that was pushed is not an
// AnswerSheetScaffold.
AnswerSheetScaffold* QuestionPracticePage::openSheet() const {
    return qobject_cast<AnswerSheetScaffold*>(_sheet.data());
}

// Needs no page object, so the sheet's cell callback can use it without holding on to the page.
// Unanswered cells leave the switch and share the last return with any value outside the enum.
AnswerSheetCellData QuestionPracticePage::cellData(int index, AnswerCellState state) {
    switch (state) {
    case AnswerCellState::correct:
        return {index, theme::rgb(0xFFC8E6C9), theme::rgb(0xFF2E7D32), state};
    case AnswerCellState::wrong:
        return {index, theme::rgb(0xFFFFCDD2), theme::rgb(0xFFC62828), state};
    case AnswerCellState::current:
        return {index, theme::rgb(0x334A9FE8), theme::rgb(0xFF4A9FE8), state};
    case AnswerCellState::unanswered:
        break;
    }
    return {index, theme::rgb(0xFFEEEEEE), theme::rgb(0xDD000000), AnswerCellState::unanswered};
}

void QuestionPracticePage::_buildQuestionBody() {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("questionArea"));
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    // Cards keep 4 around their panel for the shadow: 16 to the window's edges.
    column->setContentsMargins(12, 12, 12, 16);
    column->setSpacing(12 - 4);
    _card = new QuestionCard;
    _card->setKeyFilter(this);
    connect(_card, &QuestionCard::optionTapped, this, &QuestionPracticePage::_onOptionTap);
    connect(_card, &QuestionCard::confirmClicked, this, &QuestionPracticePage::_onConfirm);
    column->addWidget(_card);

    _result = new ResultCard;
    _explanation = new ExplanationCard;
    _note = new NoteCard;
    connect(_note, &QAbstractButton::clicked, this, &QuestionPracticePage::_editNote);
    _watchKeys(_note);
    // The side margins of 4 bring these cards to the same 12 + 4 = 16 from the edge as the
    // question's panel.
    auto* below = new QVBoxLayout;
    below->setContentsMargins(4, 4, 4, 0);
    below->setSpacing(12);
    below->addWidget(_result);
    below->addWidget(_explanation);
    below->addWidget(_note);
    column->addLayout(below);
    // Keeps the cards at the top when they are shorter than the view.
    column->addStretch(1);

    _scroll = new QScrollArea;
    _scroll->setObjectName(QStringLiteral("questionScroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setFocusPolicy(Qt::NoFocus);
    _scroll->setWidget(content);
    _scroll->viewport()->setAutoFillBackground(false);
    // A key press that a focused child ignores climbs through the viewport and the scroll area.
    // They are watched so that Left and Right change the question before the scroll area can use
    // them for scrolling.
    _watchKeys(_scroll);
    _watchKeys(_scroll->viewport());
}

void QuestionPracticePage::_onQuestionShown() {
    // Every move is followed by a change, which redraws once for both.
    _newQuestion = true;
}

// Asks the state about each key instead of repeating its rule, so the hints agree with what
// _handleAnsweringKey() will do. If A and 1 both choose the first option, its entry becomes A, 1:
// letters are collected before digits.
void QuestionPracticePage::_updateKeyHints() {
    QList<QStringList> keys(_state->currentQuestion().options().size());
    const auto collect = [this, &keys](QChar first, QChar last) {
        for (char16_t key = first.unicode(); key <= last.unicode(); ++key) {
            if (const auto option = _state->optionForKey(QChar(key))) {
                keys[*option].append(QChar(key));
            }
        }
    };
    collect(u'A', u'Z');
    collect(u'1', u'9');
    _card->setKeyHints(keys);
}

// Draws everything from the session state and keeps no answers of its own, so it may run any
// number of times. The guards come first because the widgets and a current question exist only for
// a restored, non-empty paper.
void QuestionPracticePage::_redraw() {
    if (_state->questionCount() == 0 || !_state->isRestored() || showsEmptyList()) {
        return;
    }
    const Question question = _state->currentQuestion();
    const bool multi =
        question.type() == QuestionType::multiple || question.type() == QuestionType::indefinite;
    _card->setQuestion(questionTypeLabel(question.type()),
                       QString::number(question.number()) + QStringLiteral(". ") + question.stem(),
                       question.options(), multi);
    _card->setSelected(selectedOptionsOf(question, _state->selectedKeys()));
    const bool submitted = _state->isSubmitted();
    _card->setConfirm(_state->showsConfirm(), _state->confirmText(), _state->isConfirmEnabled());
    _card->setHintShown(submitted);

    const PracticeCounts counts = _state->counts();
    _result->setVisible(submitted);
    _explanation->setVisible(submitted);
    // The verdict and explanation are filled in only after submission; until then both cards are
    // hidden and may still hold an earlier question's text.
    if (submitted) {
        _result->setVerdict(_state->lastAnswerCorrect().value_or(false), _state->selectedLetters(),
                            _state->correctLetters(),
                            QStringLiteral("当前正确率：%1/%2（%3%）")
                                .arg(counts.correct)
                                .arg(counts.total)
                                .arg(counts.accuracyText()));
        _explanation->setExplanation(question.explanation());
    }
    _bottomBar->setNext(_state->nextText(), _state->isNextEnabled());
    _bottomBar->setCounts(counts.correct, counts.wrong);
    _redrawAdditions();

    // The mark is cleared as it is read. A redraw caused by tapping an option therefore leaves
    // scroll position and focus alone, and only the first redraw after a move resets them.
    if (std::exchange(_newQuestion, false)) {
        // Another question starts at the top, and a tile (or the note) the keyboard was on
        // stands for another question now: the focus goes back to the page.
        if (QWidget* focus = QApplication::focusWidget();
            focus && (qobject_cast<OptionTile*>(focus) || focus == _note) && isAncestorOf(focus)) {
            setFocus(Qt::OtherFocusReason);
        }
        _updateKeyHints();
        _scroll->verticalScrollBar()->setValue(0);
    }
}

void QuestionPracticePage::_onOptionTap(int optionIndex) {
    if (isStillShown()) {
        _state->tapOption(optionIndex);
    }
}

void QuestionPracticePage::_onConfirm() {
    // The check is repeated here because Enter and Space arrive without passing through the
    // button, which may be disabled.
    if (isStillShown() && _state->isConfirmEnabled()) {
        _state->submitAnswer();
    }
}

// While an unsubmitted answer still needs confirming, the second branch is not tried: with the
// confirm button disabled, Enter does nothing rather than skip the question.
void QuestionPracticePage::_onEnterOrSpace() {
    if (_state->questionCount() == 0) {
        return;
    }
    // What the button on screen for this moment does: confirm a changed or new multiple
    // answer, else move on from an answered question.
    if (_state->showsConfirm() && !_state->isSubmitted()) {
        _onConfirm();
    } else if (_state->isNextEnabled()) {
        _state->goNext();
    }
}

// Returns whether the key is used up, which includes letters and digits that stand for no option.
// Shift is not excluded, so Shift+A acts like A.
bool QuestionPracticePage::_handleAnsweringKey(QKeyEvent* event) {
    if (_state->questionCount() == 0 ||
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        return false;
    }
    const int key = event->key();
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        // Repeats are accepted here, so holding an arrow key steps on through the questions.
        _state->stepBy(key == Qt::Key_Left ? -1 : 1);
        return true;
    }
    if (key == Qt::Key_0) {
        if (!event->isAutoRepeat()) {
            _showSheet(false);
        }
        return true;
    }
    if (isAnsweringLetterOrDigit(key)) {
        // A held key would toggle an option on and off: only the first press counts.
        if (!event->isAutoRepeat()) {
            if (const auto option = _state->optionForKey(QChar(key))) {
                _onOptionTap(*option);
            }
        }
        return true;
    }
    return false;
}

void QuestionPracticePage::keyPressEvent(QKeyEvent* event) {
    if (_handleAnsweringKey(event) || _handleShortcut(event)) {
        event->accept();
        return;
    }
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        // A held Enter is swallowed, or a single long press could confirm an answer and then move
        // on past its result.
        if (!event->isAutoRepeat()) {
            _onEnterOrSpace();
        }
        event->accept();
        return;
    }
    Page::keyPressEvent(event);
}

bool QuestionPracticePage::eventFilter(QObject* watched, QEvent* event) {
    // The answering keys work wherever the focus is on the page; Enter and Space stay with a
    // focused button, which does what they would.
    if (event->type() == QEvent::KeyPress && isStillShown()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (_handleAnsweringKey(key) || _handleShortcut(key)) {
            key->accept();
            // Returning true keeps the key from the watched widget, so it is not handled twice.
            return true;
        }
    }
    return Page::eventFilter(watched, event);
}

void QuestionPracticePage::_watchKeys(QWidget* widget) {
    widget->installEventFilter(this);
}

// Focus already inside the page is left where it is. Having no focused widget at all counts as
// outside, so the page takes the focus then too.
void QuestionPracticePage::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    // The page itself holds the focus, so that Space and Enter answer rather than press
    // whichever button happens to come first.
    if (!isAncestorOf(QApplication::focusWidget())) {
        setFocus(Qt::OtherFocusReason);
    }
}

void QuestionPracticePage::_showSheet(bool fromCompletion) {
    startDetached(_showAnswerSheet(fromCompletion), QStringLiteral("answer sheet"));
}

// Copies the counts and answers, pushes the sheet and waits until it closes. Tapping a cell closes
// the sheet and jumps to that question; the finish action exists only when the sheet was opened by
// completing the paper.
QCoro::Task<> QuestionPracticePage::_showAnswerSheet(bool fromCompletion) {
    Navigator* navigator = Navigator::of(this);
    // One sheet at a time: a second request (Enter pressed as the completion opens) is the same.
    if (!navigator || !isStillShown() || _sheet || _state->questionCount() == 0) {
        co_return;
    }
    const PracticeCounts counts = _state->counts();
    // The sheet shows the list as it is now and does not change while it is open.
    const PracticeSessionData session =
        PracticeProgressService::instance().session(_state->mode(), _state->subject());
    const QStringList ids = _state->paperIds();
    const int shown = _state->currentIndex();

    AnswerSheetInputs inputs;
    inputs.title = practiceModeLabel(_state->mode());
    inputs.totalCount = counts.total;
    inputs.answeredCount = counts.answered;
    inputs.correctCount = counts.correct;
    inputs.wrongCount = counts.wrong;
    inputs.unansweredCount = counts.unanswered;
    inputs.accuracyText = QStringLiteral("%1 / %2（%3%）")
                              .arg(counts.correct)
                              .arg(counts.total)
                              .arg(counts.accuracyText());
    inputs.fromCompletion = fromCompletion;
    inputs.itemCount = counts.total;
    inputs.focusedCell = shown;
    // The answers come from the copied session, while the flag is read from the service at the
    // moment a cell is asked for.
    inputs.cellDataFor = [session, ids, shown](int index) {
        AnswerSheetCellData look = cellData(
            index, PracticeSessionState::cellState(session, ids.at(index), index == shown));
        look.flagged = QuestionFlagService::instance().isFlagged(ids.at(index));
        look.flagName = QStringLiteral("已收藏");
        return look;
    };
    const QPointer<QuestionPracticePage> self(this);
    // The callbacks are written before the sheet exists, so they share this holder, which is
    // filled once the sheet has been built.
    const auto sheetRef = std::make_shared<QPointer<Page>>();
    inputs.onCellTap = [self, sheetRef](int index) {
        if (!self) {
            return;
        }
        if (Navigator* stack = Navigator::of(self)) {
            stack->pop(*sheetRef);
        }
        // Closing the sheet runs other code, so the page is checked again before the jump.
        QuestionPracticePage* page = self.data();
        if (page && stillShown(self)) {
            page->_state->jumpTo(index);
        }
    };
    if (fromCompletion) {
        inputs.onFinish = [self, sheetRef] {
            if (!self) {
                return;
            }
            Navigator* stack = Navigator::of(self);
            if (!stack) {
                return;
            }
            // The sheet lies above the page and is closed first; the page follows only if it is
            // still there.
            stack->pop(*sheetRef);
            if (stillShown(self)) {
                stack->pop(self);
            }
        };
    }
    Page* sheet =
        buildPageOrShowError([&inputs] { return new AnswerSheetScaffold(std::move(inputs)); });
    *sheetRef = sheet;
    // Set before the wait begins, so that a second request made meanwhile finds the sheet open and
    // ends.
    _sheet = sheet;
    // Gone from the stack, the sheet no longer counts as open, even before this wait resumes.
    connect(sheet, &Page::discarded, this, [this] { _sheet = nullptr; });
    co_await navigator->push(sheet, fromCompletion ? Route::fullScreenDialog : Route::page);
    if (!stillShown(self)) {
        co_return;
    }
    // Brings the page up to date after the sheet; following a jump it merely draws the same
    // question again.
    _redraw();
}

// Three outcomes: no list means nothing happens, an empty list gives a message and keeps this
// page, and any other list opens in a new page that takes this one's place.
QCoro::Task<> QuestionPracticePage::_onRefreshPractice() {
    const std::optional<QuestionList> list = _state->redo();
    if (!list || !isStillShown()) {
        co_return;
    }
    if (list->isEmpty()) {
        _showMessage(QStringLiteral("暂无题目可练习"));
        co_return;
    }
    Navigator* navigator = Navigator::of(this);
    if (!navigator) {
        co_return;
    }
    // This page is gone once the new one is in its place; the wait ends when that one closes.
    co_await navigator->replace(this, buildPageOrShowError([this, &list] {
                                    // The new page is built before the replacement starts, because
                                    // it reads mode and subject from this page's state.
                                    return new QuestionPracticePage(_state->mode(),
                                                                    _state->subject(), *list);
                                }),
                                Route::page);
}

// Without a message bar around the page the text is dropped silently.
void QuestionPracticePage::_showMessage(const QString& text) {
    if (MessageBar* bar = MessageBar::of(this)) {
        bar->showMessage(text);
    }
}

} // namespace veyra
