/*
 * Runs the screen on which a timed paper is answered, over an attempt held by TimedExamService.
 * The page itself keeps little beyond the current index, the open sheet and a busy flag: taps,
 * keys and buttons change the service or the index, and _redraw() then reads everything back from
 * the attempt. The service's tick moves the clock, and its automatic hand-in leads to the result
 * just as the candidate's own does, both through _showResult(). Dialogs and pages are awaited in
 * coroutines, so after each await in which the page could have gone they check that it is still
 * shown before touching it.
 */
#include "pages/timed_exam_page.h"

#include "data/question_from_json.h"
#include "pages/timed_exam_result_page.h"
#include "pages/timed_exam_sheet_page.h"
#include "services/practice_session_state.h"
#include "services/timed_exam_service.h"
#include "theme.h"
#include "utils/detached_task.h"
#include "utils/duration_text.h"
#include "widgets/buttons.h"
#include "widgets/choice_dialog.h"
#include "widgets/dialog_answer.h"
#include "widgets/error_page.h"
#include "widgets/message_bar.h"
#include "widgets/navigator.h"
#include "widgets/option_tile.h"
#include "widgets/overlay_dialog.h"
#include "widgets/question_card.h"
#include "widgets/title_bar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace veyra {

namespace {

using namespace std::chrono_literals;

// Below this the clock turns red. The comparison is strict, so exactly five minutes left is still
// drawn in the normal colour.
constexpr auto lastMinutes = 5min;
constexpr QRgb flagOrange = 0xFFEF6C00;

// Answers of the leave dialog. Counting from 10 keeps them apart from QDialog::Rejected (0) and
// QDialog::Accepted (1), which travel through the same int.
enum LeaveChoice { leaveHandIn = 10, leaveLater, leaveAbandon };

// 0 is left out on purpose of the range: handlePageKey() uses it for the answer sheet.
bool isAnsweringLetterOrDigit(int key) {
    return (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_1 && key <= Qt::Key_9);
}

// The counts appear if either is above zero, so 3 unanswered and none flagged gives "还有 3 题未作答，0
// 题已标记。" before the question. With both at zero only the question remains.
QString handInText(int unanswered, int flagged) {
    QString text;
    if (unanswered > 0 || flagged > 0) {
        text = QStringLiteral("还有 %1 题未作答，%2 题已标记。").arg(unanswered).arg(flagged);
    }
    return text + QStringLiteral("交卷后不能再修改答案，确定交卷吗？");
}

// The remaining time is text fixed when the dialog opens; it doesn't count down with the title
// bar. The three buttons answer with LeaveChoice values, which _leave() tells apart.
OverlayDialog* leaveDialog(QWidget* window, const QString& remaining) {
    return choiceDialog(
        window, QStringLiteral("timedExamLeaveDialog"), QStringLiteral("离开考试"),
        QStringLiteral("考试计时不会暂停，剩余 %1。可以现在交卷，稍后继续作答，或放弃本次考试。")
            .arg(remaining),
        {{QStringLiteral("放弃"), QStringLiteral("timedExamAbandonButton"), leaveAbandon, false,
          theme::errorRed},
         {QStringLiteral("稍后继续"), QStringLiteral("timedExamLaterButton"), leaveLater, false,
          theme::accent},
         {QStringLiteral("交卷"), QStringLiteral("timedExamLeaveHandInButton"), leaveHandIn, true,
          theme::accent}});
}

OverlayDialog* handInDialog(QWidget* window, int unanswered, int flagged) {
    return choiceDialog(window, QStringLiteral("timedExamHandInDialog"), QStringLiteral("交卷"),
                        handInText(unanswered, flagged),
                        {{QStringLiteral("继续作答"), QStringLiteral("timedExamKeepAnswering"),
                          dialogDeclined, false, theme::accent},
                         {QStringLiteral("交卷"), QStringLiteral("timedExamConfirmHandIn"),
                          QDialog::Accepted, true, theme::accent}});
}

// The second question on the way to giving up, asked by _leave() after leaveAbandon; only Accepted
// discards the attempt.
OverlayDialog* abandonDialog(QWidget* window) {
    return choiceDialog(
        window, QStringLiteral("timedExamAbandonDialog"), QStringLiteral("放弃考试"),
        QStringLiteral("放弃后本次考试不记录成绩，已作答的内容将被丢弃。确定放弃吗？"),
        {{QStringLiteral("取消"), QStringLiteral("timedExamAbandonCancel"), dialogDeclined, false,
          theme::accent},
         {QStringLiteral("放弃"), QStringLiteral("timedExamConfirmAbandon"), QDialog::Accepted,
          true, theme::errorRed}});
}

} // namespace

// Builds one of two pages. With an attempt it is the full question view, connected to the service;
// without one it is the title bar and a line of text, and the constructor returns before any
// question widget or service connection is made. Methods that can run in both cases therefore
// check for the attempt or for _card first.
TimedExamPage::TimedExamPage(QWidget* parent)
    : KeyedPage(parent), _titleBar(new TitleBar(QString())) {
    setObjectName(QStringLiteral("timedExamPage"));
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    const TimedExamService& exams = TimedExamService::instance();

    auto* back = new IconButton(Glyph::arrowBack, QStringLiteral("离开考试"));
    back->setObjectName(QStringLiteral("timedExamBackButton"));
    connect(back, &QAbstractButton::clicked, this,
            [this] { startDetached(_leave(), QStringLiteral("timed exam leave")); });
    _titleBar->setLeading(back);
    // The buttons, the scroll area and its viewport are each handed to watchKeys(); the question
    // card gets this page as its key filter instead. A focusable control added here needs one of
    // the two as well.
    watchKeys(back);
    _titleBar->titleLabel()->setObjectName(QStringLiteral("timedExamClock"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_titleBar);
    if (!exams.hasAttempt()) {
        _titleBar->setTitle(QStringLiteral("限时模考"));
        auto* empty = new QLabel(QStringLiteral("没有进行中的考试"));
        empty->setObjectName(QStringLiteral("timedExamEmptyText"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setFont(theme::font(15));
        layout->addWidget(empty, 1);
        return;
    }

    _flagButton = new IconButton(Glyph::flag, QStringLiteral("标记本题"));
    _flagButton->setObjectName(QStringLiteral("timedExamFlagButton"));
    connect(_flagButton, &QAbstractButton::clicked, this, &TimedExamPage::_toggleFlag);
    _handInButton = new TextButton(QStringLiteral("交卷"), theme::rgb(theme::accent),
                                   theme::font(15, QFont::Medium));
    _handInButton->setObjectName(QStringLiteral("timedExamHandInButton"));
    _handInButton->setPadding(QMargins(8, 8, 14, 8));
    connect(_handInButton, &QAbstractButton::clicked, this,
            [this] { startDetached(_confirmHandIn(), QStringLiteral("timed exam hand-in")); });
    _titleBar->setActions({_flagButton, _handInButton});
    watchKeys(_flagButton);
    watchKeys(_handInButton);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("timedExamQuestionArea"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 16);
    column->setSpacing(8);
    _progress = new QLabel;
    _progress->setObjectName(QStringLiteral("timedExamProgress"));
    _progress->setFont(theme::font(13));
    _progress->setContentsMargins(4, 0, 4, 0);
    QPalette palette = _progress->palette();
    palette.setColor(QPalette::WindowText, theme::black(0.54));
    _progress->setPalette(palette);
    column->addWidget(_progress);
    _card = new QuestionCard;
    _card->setKeyFilter(this);
    connect(_card, &QuestionCard::optionTapped, this, &TimedExamPage::_onOptionTap);
    column->addWidget(_card);
    column->addStretch(1);
    _scroll = new QScrollArea;
    _scroll->setObjectName(QStringLiteral("timedExamScroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes no keyboard focus of its own, as the arrow keys are meant for changing
    // questions.
    _scroll->setFocusPolicy(Qt::NoFocus);
    _scroll->setWidget(content);
    _scroll->viewport()->setAutoFillBackground(false);
    watchKeys(_scroll);
    watchKeys(_scroll->viewport());
    layout->addWidget(_scroll, 1);
    layout->addWidget(_buildBottomBar());

    TimedExamService* service = &TimedExamService::instance();
    // With the page as context object, Qt ends both connections when the page is destroyed, while
    // the service lives on.
    connect(service, &TimedExamService::tick, this, [this] {
        if (isStillShown()) {
            _updateClock();
        }
    });
    connect(service, &TimedExamService::handedIn, this, [this](const QString& id, bool automatic) {
        // Only the automatic hand-in is handled here. For one the candidate asked for, _handIn()
        // opens the result itself, and reacting to both would open it twice.
        if (isStillShown() && automatic) {
            startDetached(_showResult(id, true), QStringLiteral("timed exam result"));
        }
    });
    // Where the candidate left off: the first question not answered yet.
    int first = 0;
    // Stops one short of the end, so a fully answered paper opens at its last question. With
    // questions 0 to 3 of 10 answered the loop ends at 4; with all ten answered it ends at 9.
    while (first < exams.attempt().questionCount() - 1 && exams.attempt().isAnswered(first)) {
        ++first;
    }
    showQuestion(first);
}

// Returns the bar without a parent; adding it to the page's layout gives it one.
QWidget* TimedExamPage::_buildBottomBar() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("timedExamBottomBar"));
    bar->setFixedHeight(64);
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, Qt::white);
    bar->setPalette(palette);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 10, 16, 10);
    row->setSpacing(8);
    _previous = new TextButton(QStringLiteral("上一题"), theme::rgb(theme::accent),
                               theme::font(15, QFont::Medium));
    _previous->setObjectName(QStringLiteral("timedExamPreviousButton"));
    _previous->setLeadingGlyph(Glyph::arrowBack, 18);
    // No range check is needed here or for the next button: showQuestion() ignores an index
    // outside the paper.
    connect(_previous, &QAbstractButton::clicked, this, [this] { showQuestion(_index - 1); });
    _sheetButton = new TextButton(QStringLiteral("答题卡"), theme::rgb(theme::accent),
                                  theme::font(15, QFont::Medium));
    _sheetButton->setObjectName(QStringLiteral("timedExamSheetButton"));
    _sheetButton->setLeadingGlyph(Glyph::gridView, 18);
    connect(_sheetButton, &QAbstractButton::clicked, this,
            [this] { startDetached(_openSheet(), QStringLiteral("timed exam sheet")); });
    _next = new FilledButton(QStringLiteral("下一题"), theme::rgb(theme::accent));
    _next->setObjectName(QStringLiteral("timedExamNextButton"));
    _next->setLabelFont(theme::font(15, QFont::Medium));
    _next->setCornerRadius(22);
    _next->setFixedSize(112, 44);
    connect(_next, &QAbstractButton::clicked, this, [this] { showQuestion(_index + 1); });
    row->addWidget(_previous);
    row->addStretch(1);
    row->addWidget(_sheetButton);
    row->addStretch(1);
    row->addWidget(_next);
    // The casts give the braced list one element type, without which the differing button classes
    // could not be deduced.
    for (QWidget* button : {static_cast<QWidget*>(_previous), static_cast<QWidget*>(_sheetButton),
                            static_cast<QWidget*>(_next)}) {
        watchKeys(button);
    }
    return bar;
}

// The one way to change the current question, used by the buttons, the arrow keys, the answer
// sheet and the constructor. An index out of range, or no attempt, leaves the page as it is.
void TimedExamPage::showQuestion(int index) {
    const TimedExamService& exams = TimedExamService::instance();
    if (!exams.hasAttempt() || index < 0 || index >= exams.attempt().questionCount()) {
        return;
    }
    // Compared before _index is overwritten. Showing the same question again redraws it but keeps
    // the focus and the scroll position.
    const bool moved = index != _index;
    _index = index;
    _redraw();
    if (moved) {
        // A tile the keyboard was on stands for another option now.
        if (QWidget* focus = QApplication::focusWidget();
            focus && qobject_cast<OptionTile*>(focus) && isAncestorOf(focus)) {
            setFocus(Qt::OtherFocusReason);
        }
        _scroll->verticalScrollBar()->setValue(0);
    }
}

// Shows the current question entirely from the service's state, so it can be called after any
// change, including a failed one. It relies on _index being valid, which showQuestion() sees to.
void TimedExamPage::_redraw() {
    const TimedExamService& exams = TimedExamService::instance();
    if (!exams.hasAttempt() || !_card) {
        return;
    }
    const TimedExamAttempt& attempt = exams.attempt();
    const Question& question = exams.attemptQuestions().at(_index);
    // Indefinite questions are shown as multiple choice, since they too may take several options.
    const bool multi =
        question.type() == QuestionType::multiple || question.type() == QuestionType::indefinite;
    _card->setQuestion(questionTypeLabel(question.type()),
                       QString::number(_index + 1) + QStringLiteral(". ") + question.stem(),
                       question.options(), multi);
    // Answers are held as option keys, not positions, so each option's key is looked up among the
    // chosen ones.
    const QStringList chosen = attempt.answerAt(_index);
    QList<bool> selected;
    QList<QStringList> keyHints;
    const QStringList options = question.options();
    for (const QString& option : options) {
        selected.append(chosen.contains(questionOptionKey(option)));
        // One empty entry per option, so the loop below can index the list by the option number it
        // gets.
        keyHints.append(QStringList());
    }
    // Asks the same function that handlePageKey() uses which option each letter picks, so the
    // hints agree with what a key press does. Digits are accepted as input but get no hint.
    for (char16_t key = u'A'; key <= u'Z'; ++key) {
        if (const auto option = PracticeSessionState::optionForKey(options, question.type(), key)) {
            keyHints[*option].append(QChar(key));
        }
    }
    _card->setSelected(selected);
    _card->setKeyHints(keyHints);
    // Each tap goes straight to the service, so this page has no separate confirming step.
    _card->setConfirm(false, QString(), false);
    _card->setHintShown(false);

    const bool flagged = attempt.isFlagged(_index);
    _flagButton->setGlyphColor(flagged ? theme::rgb(flagOrange) : theme::black(0.38));
    // The name tells what a press will do and the description what the state is now, so on a
    // flagged question the name offers to remove the flag.
    _flagButton->setAccessibleName(flagged ? QStringLiteral("取消标记")
                                           : QStringLiteral("标记本题"));
    _flagButton->setAccessibleDescription(flagged ? QStringLiteral("已标记") : QString());
    _progress->setText(QStringLiteral("第 %1 / %2 题　已答 %3 题%4")
                           .arg(_index + 1)
                           .arg(attempt.questionCount())
                           .arg(attempt.answeredCount())
                           .arg(flagged ? QStringLiteral("　已标记") : QString()));
    // Both buttons are off on a paper with a single question.
    _previous->setEnabled(_index > 0);
    _next->setEnabled(_index < attempt.questionCount() - 1);
    _updateClock();
}

// Runs on each tick and at the end of _redraw(), so the clock is right at once when the page
// appears and doesn't wait for the next tick. The colour is set each time, in either direction.
void TimedExamPage::_updateClock() {
    const TimedExamService& exams = TimedExamService::instance();
    if (!exams.hasAttempt()) {
        return;
    }
    const auto remaining = exams.remaining();
    _titleBar->setTitle(QStringLiteral("剩余 ") + countdownText(remaining));
    QPalette palette = _titleBar->titleLabel()->palette();
    palette.setColor(QPalette::WindowText,
                     remaining < lastMinutes ? theme::rgb(theme::errorRed) : theme::black(0.87));
    _titleBar->titleLabel()->setPalette(palette);
}

// Entry point for taps on a tile and for answering keys. The page passes on only which option was
// touched; what that does to the answer is the service's decision, and _redraw() shows the
// outcome.
void TimedExamPage::_onOptionTap(int optionIndex) {
    TimedExamService& exams = TimedExamService::instance();
    if (!isStillShown() || !exams.hasAttempt() || !exams.attempt().isInProgress()) {
        return;
    }
    const QStringList options = exams.attemptQuestions().at(_index).options();
    // Checked against the current question's options, since the index comes from outside this
    // method.
    if (optionIndex < 0 || optionIndex >= options.size()) {
        return;
    }
    try {
        exams.tapOption(_index, questionOptionKey(options.at(optionIndex)));
    } catch (const std::exception& failure) {
        _showMessage(QString::fromUtf8(failure.what()));
    }
    // Also reached after an exception, so the tiles go back to what the service really holds.
    _redraw();
}

// Reads the flag from the attempt and asks for the opposite, then redraws whether or not the
// service accepted it. Reached from the title bar button and from Ctrl+D.
void TimedExamPage::_toggleFlag() {
    TimedExamService& exams = TimedExamService::instance();
    if (!isStillShown() || !exams.hasAttempt()) {
        return;
    }
    try {
        exams.setFlagged(_index, !exams.attempt().isFlagged(_index));
    } catch (const std::exception& failure) {
        _showMessage(QString::fromUtf8(failure.what()));
    }
    _redraw();
}

// Handles the page's shortcuts and returns true for a key it has used up. Ctrl+D flags, Ctrl+Enter
// asks to hand in, the arrows change the question, 0 opens the sheet, and digits and letters
// answer.
bool TimedExamPage::handlePageKey(QKeyEvent* event) {
    if (!_card || !TimedExamService::instance().hasAttempt()) {
        return false;
    }
    const int key = event->key();
    // Keys on the number pad carry an extra modifier; removing it makes its digits and Enter work
    // like the main ones.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier) {
        // Repeats are refused, or holding the keys down would flip the flag back and forth.
        if (key == Qt::Key_D && !event->isAutoRepeat()) {
            _toggleFlag();
            return true;
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !event->isAutoRepeat()) {
            startDetached(_confirmHandIn(), QStringLiteral("timed exam hand-in"));
            return true;
        }
        return false;
    }
    // Any other modifier leaves the key unhandled, so Shift+A, for example, does not answer.
    if (modifiers != Qt::NoModifier) {
        return false;
    }
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        // Holding an arrow pages on through the questions. At either end showQuestion() ignores
        // the step, but the key still counts as handled.
        showQuestion(_index + (key == Qt::Key_Left ? -1 : 1));
        return true;
    }
    if (key == Qt::Key_0) {
        if (!event->isAutoRepeat()) {
            startDetached(_openSheet(), QStringLiteral("timed exam sheet"));
        }
        return true;
    }
    if (isAnsweringLetterOrDigit(key)) {
        // A held key would toggle an option on and off: only the first press counts.
        if (!event->isAutoRepeat()) {
            const Question& question = TimedExamService::instance().attemptQuestions().at(_index);
            // Qt's codes for these keys equal the characters '1' to '9' and 'A' to 'Z', so the
            // code converts directly to the uppercase letter, whatever the case typed.
            if (const auto option = PracticeSessionState::optionForKey(
                    question.options(), question.type(), QChar(key))) {
                _onOptionTap(*option);
            }
        }
        // Used up even when no option matches, such as F on a question with four options.
        return true;
    }
    return false;
}

void TimedExamPage::showEvent(QShowEvent* event) {
    KeyedPage::showEvent(event);
    // Back from the sheet, or the time ran on while the page was covered.
    if (isStillShown()) {
        _redraw();
    }
}

void TimedExamPage::_showMessage(const QString& text) {
    if (MessageBar* bar = MessageBar::of(this)) {
        bar->showMessage(text);
    }
}

// Opens the answer sheet over this page, waits until it closes and jumps to the question picked
// there, if there was one.
QCoro::Task<> TimedExamPage::_openSheet() {
    Navigator* navigator = Navigator::of(this);
    // _sheet being set means a sheet is already open, which stops a second one from being stacked
    // on it.
    if (!navigator || !isStillShown() || _sheet || !TimedExamService::instance().hasAttempt()) {
        co_return;
    }
    const QPointer<TimedExamPage> self(this);
    // Held as a plain Page because the builder need not return a TimedExamSheetPage: an error page
    // can take its place.
    Page* sheet = buildPageOrShowError([this] { return new TimedExamSheetPage(_index); });
    _sheet = sheet;
    // Clears the pointer when the page is discarded, so that the sheet can be opened again.
    connect(sheet, &Page::discarded, this, [this] { _sheet = nullptr; });
    const QVariant chosen = co_await navigator->push(sheet, Route::page);
    if (!stillShown(self)) {
        co_return;
    }
    // An invalid value means the sheet closed without a choice, and the current question stays.
    if (chosen.isValid()) {
        showQuestion(chosen.toInt());
    }
}

// Asks before handing in, with the numbers of unanswered and flagged questions as they are when
// the dialog opens.
QCoro::Task<> TimedExamPage::_confirmHandIn() {
    const TimedExamService& exams = TimedExamService::instance();
    if (_busy || !isStillShown() || !exams.hasAttempt()) {
        co_return;
    }
    // Shared with _leave(), so the two can't put up dialogs on top of each other. It is cleared
    // once the answer is in, before the answer is acted on.
    _busy = true;
    const QPointer<TimedExamPage> self(this);
    const TimedExamAttempt& attempt = exams.attempt();
    const std::optional<int> code = co_await askChoice(
        this, handInDialog(window(), attempt.questionCount() - attempt.answeredCount(),
                           attempt.flaggedCount()));
    // Comes before _busy is touched: if the time ran out during the dialog, this page may have
    // been replaced by the result and be gone.
    if (!stillShown(self)) {
        co_return;
    }
    _busy = false;
    if (code == QDialog::Accepted) {
        co_await _handIn();
    }
}

// Hands in without asking; the callers have already had the candidate's decision. If the service
// throws, the message is shown and the page stays, so it can be tried again.
QCoro::Task<> TimedExamPage::_handIn() {
    TimedExamService& exams = TimedExamService::instance();
    // Looked at again because the attempt may have ended while the dialog was open.
    if (!exams.hasAttempt()) {
        co_return;
    }
    try {
        // The local copy lives in this coroutine's frame until the await below ends, which keeps
        // the id passed by reference valid.
        const TimedExamRecord record = exams.handIn();
        co_await _showResult(record.summary.id, false);
    } catch (const std::exception& failure) {
        _showMessage(QString::fromUtf8(failure.what()));
    }
}

// Replaces the exam with its result, for both the automatic and the requested hand-in. The record
// is fetched by id before the first await, so recordId isn't needed after that.
QCoro::Task<> TimedExamPage::_showResult(const QString& recordId, bool automatic) {
    Navigator* navigator = Navigator::of(this);
    std::optional<TimedExamRecord> record = TimedExamService::instance().record(recordId);
    if (!navigator || !record || !isStillShown()) {
        co_return;
    }
    // An open sheet lies above this page and has to go first, before the page beneath it is
    // replaced.
    if (_sheet) {
        navigator->pop(_sheet);
    }
    if (automatic) {
        // Shown before the replacement, because the message bar is looked up from this page.
        _showMessage(QStringLiteral("考试时间到，已自动交卷"));
    }
    // Replacing, not pushing, means that going back from the result doesn't lead to the finished
    // paper.
    co_await navigator->replace(this, buildPageOrShowError([&record] {
                                    return new TimedExamResultPage(std::move(*record));
                                }),
                                Route::page);
}

// Behind the back button. Without an attempt there is nothing to decide and the page just closes;
// otherwise the candidate chooses between handing in, coming back later and giving up. Closing the
// dialog without a choice matches no branch and leaves the page open.
QCoro::Task<> TimedExamPage::_leave() {
    TimedExamService& exams = TimedExamService::instance();
    Navigator* navigator = Navigator::of(this);
    if (!navigator || _busy || !isStillShown()) {
        co_return;
    }
    if (!exams.hasAttempt()) {
        navigator->pop(this);
        co_return;
    }
    _busy = true;
    const QPointer<TimedExamPage> self(this);
    const std::optional<int> choice =
        co_await askChoice(this, leaveDialog(window(), countdownText(exams.remaining())));
    if (!stillShown(self)) {
        co_return;
    }
    _busy = false;
    if (choice == leaveHandIn) {
        co_await _handIn();
    } else if (choice == leaveLater) {
        // The attempt is left untouched in the service, so a new page picks it up at the first
        // unanswered question.
        navigator->pop(this);
    } else if (choice == leaveAbandon) {
        // Set again for the second dialog, as it was cleared after the first.
        _busy = true;
        const std::optional<int> sure = co_await askChoice(this, abandonDialog(window()));
        if (!stillShown(self)) {
            co_return;
        }
        _busy = false;
        if (sure != QDialog::Accepted) {
            co_return;
        }
        try {
            // The page closes only if abandon() returns; if it throws, the candidate stays in the
            // exam and sees the message.
            exams.abandon();
            navigator->pop(this);
        } catch (const std::exception& failure) {
            _showMessage(QString::fromUtf8(failure.what()));
        }
    }
}

} // namespace veyra
