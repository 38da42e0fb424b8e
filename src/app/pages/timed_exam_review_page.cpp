/*
 * Pages through one handed-in paper without changing it: the review and its score are fixed at
 * construction, and only _index moves. showQuestion is the way to another question, whether the
 * call comes from a button, an arrow key or a sheet cell, and it ends in _redraw, which fills the
 * whole view. The star and the note are live data from two services, so _redrawAdditions draws
 * them apart and can run alone. The answer sheet is a separate page pushed on the navigator; it
 * reads its cells back from this page through a guarded pointer.
 */
#include "pages/timed_exam_review_page.h"

#include "export/question_export.h"
#include "pages/question_practice_page.h"
#include "services/answer_judging.h"
#include "services/answer_letters.h"
#include "services/export_questions.h"
#include "services/question_flag_service.h"
#include "services/question_note_service.h"
#include "theme.h"
#include "utils/detached_task.h"
#include "widgets/answer_sheet_scaffold.h"
#include "widgets/buttons.h"
#include "widgets/error_page.h"
#include "widgets/explanation_card.h"
#include "widgets/filter_chip.h"
#include "widgets/flag_star_button.h"
#include "widgets/message_bar.h"
#include "widgets/navigator.h"
#include "widgets/note_card.h"
#include "widgets/note_dialog.h"
#include "widgets/option_tile.h"
#include "widgets/question_card.h"
#include "widgets/result_card.h"
#include "widgets/title_bar.h"

#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace veyra {

namespace {

// The sheet's look of a paper question, while the review is open; the cells outlive it by a
// moment as the sheet closes. One read of the guarded pointer: GCC cannot tell that a second
// read is not null.
AnswerSheetCellData cellOf(const QPointer<TimedExamReviewPage>& self, int index) {
    if (const TimedExamReviewPage* const page = self.data()) {
        return page->cellDataAt(index);
    }
    return QuestionPracticePage::cellData(index, AnswerCellState::unanswered);
}

} // namespace

// _score is computed from the member _review, not from the parameter, which has been moved from by
// then. This relies on _review being declared before _score in the class.
TimedExamReviewPage::TimedExamReviewPage(TimedExamReview review, QWidget* parent)
    : KeyedPage(parent), _review(std::move(review)), _score(_review.score()) {
    setObjectName(QStringLiteral("timedExamReviewPage"));
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);

    auto* titleBar = new TitleBar(QStringLiteral("试卷解析"));
    auto* back = new IconButton(Glyph::arrowBack, QStringLiteral("返回"));
    back->setObjectName(QStringLiteral("timedExamReviewBackButton"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (Navigator* navigator = Navigator::of(this)) {
            navigator->pop(this);
        }
    });
    titleBar->setLeading(back);
    watchKeys(back);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleBar);
    if (questionCount() == 0) {
        // A handed-in paper always has questions; should an empty one come, it says so.
        auto* empty = new QLabel(QStringLiteral("暂无题目"));
        empty->setObjectName(QStringLiteral("timedExamReviewEmptyText"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setFont(theme::font(15));
        layout->addWidget(empty, 1);
        // The controls, the service connections and the first _redraw are skipped, and their
        // pointers stay null. The handlers therefore test questionCount() before they touch a
        // question, and showQuestion finds every index out of range.
        return;
    }

    _star = new FlagStarButton;
    _star->setObjectName(QStringLiteral("reviewFlagButton"));
    connect(_star, &QAbstractButton::clicked, this, &TimedExamReviewPage::_toggleFlag);
    auto* exportButton = new IconButton(Glyph::fileDownload, QStringLiteral("导出题目"));
    exportButton->setObjectName(QStringLiteral("reviewExportButton"));
    exportButton->setToolTip(QStringLiteral("导出本卷题目为 PDF 或 CSV"));
    connect(exportButton, &QAbstractButton::clicked, this, &TimedExamReviewPage::_export);
    titleBar->setActions({exportButton, _star});
    _exportButton = exportButton;
    watchKeys(exportButton);
    watchKeys(_star);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("reviewQuestionArea"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 16);
    // The group below starts with a top margin of 4, so 8 + 4 gives the same gap of 12 under the
    // question card as between the cards below it. Its side margins of 4 set those cards in at 12
    // + 4 = 16.
    column->setSpacing(12 - 4);
    _card = new QuestionCard;
    // Read-only: the tiles show the answer given and take no taps.
    _card->setKeyFilter(this);
    column->addWidget(_card);
    _result = new ResultCard;
    _explanation = new ExplanationCard;
    auto* below = new QVBoxLayout;
    below->setContentsMargins(4, 4, 4, 0);
    below->setSpacing(12);
    _note = new NoteCard;
    _note->setObjectName(QStringLiteral("reviewNoteCard"));
    connect(_note, &QAbstractButton::clicked, this, &TimedExamReviewPage::_editNote);
    watchKeys(_note);
    below->addWidget(_result);
    below->addWidget(_explanation);
    below->addWidget(_note);
    column->addLayout(below);
    column->addStretch(1);

    _scroll = new QScrollArea;
    _scroll->setObjectName(QStringLiteral("reviewQuestionScroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setFocusPolicy(Qt::NoFocus);
    _scroll->setWidget(content);
    _scroll->viewport()->setAutoFillBackground(false);
    watchKeys(_scroll);
    watchKeys(_scroll->viewport());
    layout->addWidget(_scroll, 1);

    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("reviewBottomBar"));
    bar->setFixedHeight(64);
    bar->setAutoFillBackground(true);
    QPalette barPalette = bar->palette();
    barPalette.setColor(QPalette::Window, Qt::white);
    bar->setPalette(barPalette);
    _previous = new TextButton(QStringLiteral("上一题"), theme::rgb(theme::accent),
                               theme::font(15, QFont::Medium));
    _previous->setObjectName(QStringLiteral("reviewPreviousButton"));
    _previous->setAccessibleName(QStringLiteral("上一题"));
    _previous->setToolTip(QStringLiteral("← 上一题"));
    _sheetButton =
        new TextButton(QStringLiteral("答题卡"), theme::rgb(0xFF616161), theme::font(13));
    _sheetButton->setLeadingGlyph(Glyph::gridView, 20);
    _sheetButton->setObjectName(QStringLiteral("reviewSheetButton"));
    _sheetButton->setAccessibleName(QStringLiteral("答题卡"));
    _sheetButton->setToolTip(QStringLiteral("答题卡（按 0 打开）"));
    _position = new QLabel;
    _position->setObjectName(QStringLiteral("reviewPositionText"));
    _position->setFont(theme::font(13));
    _next = new FilledButton(QStringLiteral("下一题"), theme::rgb(0xFF43A047));
    _next->setObjectName(QStringLiteral("reviewNextButton"));
    _next->setAccessibleName(QStringLiteral("下一题"));
    _next->setToolTip(QStringLiteral("→ 下一题"));
    _next->setFixedSize(120, 44);
    _next->setCornerRadius(22);
    _next->setLabelFont(theme::font(16, QFont::Medium));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 16, 6);
    row->setSpacing(8);
    row->addWidget(_previous);
    row->addWidget(_sheetButton);
    row->addStretch(1);
    row->addWidget(_position);
    row->addSpacing(4);
    row->addWidget(_next);
    layout->addWidget(bar);
    for (QWidget* control : {static_cast<QWidget*>(_previous), static_cast<QWidget*>(_sheetButton),
                             static_cast<QWidget*>(_next)}) {
        watchKeys(control);
    }
    connect(_previous, &QAbstractButton::clicked, this, [this] { showQuestion(_index - 1); });
    connect(_next, &QAbstractButton::clicked, this, [this] { showQuestion(_index + 1); });
    connect(_sheetButton, &QAbstractButton::clicked, this, &TimedExamReviewPage::_showSheet);
    _back = back;
    // Only the bar's own order is fixed here; _redraw links the rest of the chain, because the
    // option tiles change with the question.
    setTabOrder(_previous, _sheetButton);
    setTabOrder(_sheetButton, _next);
    // The paper itself cannot change, so a notification redraws only the star and the note. This
    // is also how an edited note reaches the page, since _editNote redraws nothing itself.
    const auto redrawIfShown = [this] {
        if (isStillShown()) {
            _redrawAdditions();
        }
    };
    connect(&QuestionFlagService::instance(), &Observable::changed, this, redrawIfShown);
    connect(&QuestionNoteService::instance(), &Observable::changed, this, redrawIfShown);
    _redraw();
}

// The % after %3 is the sign itself and not a placeholder, which would need a digit after it.
QString TimedExamReviewPage::scoreLine() const {
    return QStringLiteral("本次得分：%1/%2（%3%）")
        .arg(_score.overall.correct)
        .arg(_score.overall.total)
        .arg(_score.overall.percentText());
}

// Goes by the verdicts and not by the answers, so a blank question is listed along with those
// answered wrongly: verdicts true, false, true, false give positions 1 and 3.
QList<int> TimedExamReviewPage::wrongIndexes() const {
    QList<int> wrong;
    for (int index = 0; index < _score.correctAt.size(); ++index) {
        if (!_score.correctAt.at(index)) {
            wrong.append(index);
        }
    }
    return wrong;
}

// Null when no sheet is open, and also when the page opened in its place is not a scaffold.
AnswerSheetScaffold* TimedExamReviewPage::openSheet() const {
    return qobject_cast<AnswerSheetScaffold*>(_sheet.data());
}

AnswerSheetCellData TimedExamReviewPage::cellDataAt(int index) const {
    // The order of the tests is the rule: the shown question is marked current whatever its
    // verdict, then comes correct, and only an answered question can be wrong. The default of
    // false covers an index beyond the verdicts.
    AnswerCellState state = AnswerCellState::unanswered;
    if (index == _index) {
        state = AnswerCellState::current;
    } else if (_score.correctAt.value(index, false)) {
        state = AnswerCellState::correct;
    } else if (_review.attempt.isAnswered(index)) {
        state = AnswerCellState::wrong;
    }
    return QuestionPracticePage::cellData(index, state);
}

void TimedExamReviewPage::showQuestion(int index) {
    // Stops a step past either end, so the buttons and arrow keys need no bounds test of their
    // own. The question already shown is left alone and keeps its scroll position.
    if (index < 0 || index >= questionCount() || index == _index) {
        return;
    }
    _index = index;
    // A focused tile now stands for another option: the keyboard goes back to the page.
    if (QWidget* focus = QApplication::focusWidget();
        focus && qobject_cast<OptionTile*>(focus) && isAncestorOf(focus)) {
        setFocus(Qt::OtherFocusReason);
    }
    _redraw();
    _scroll->verticalScrollBar()->setValue(0);
}

void TimedExamReviewPage::_redraw() {
    const Question& question = _review.questions.at(_index);
    const QStringList chosen = _review.attempt.answerAt(_index);
    const QStringList correctKeys = correctOptionKeys(question);
    _card->setQuestion(questionTypeLabel(question.type()),
                       QString::number(question.number()) + QStringLiteral(". ") + question.stem(),
                       question.options(),
                       question.type() == QuestionType::multiple ||
                           question.type() == QuestionType::indefinite);
    // The marks refer to the options just set, so they follow setQuestion. The confirm part and
    // the hint are turned off on each redraw, as a handed-in paper takes no more answers.
    _card->setSelected(selectedOptionsOf(question, chosen));
    _card->setConfirm(false, QString(), false);
    _card->setHintShown(false);
    // A blank answer has no letters to show, so words take their place. The verdict comes from the
    // stored score and is not judged again here.
    _result->setVerdict(_score.correctAt.value(_index, false),
                        chosen.isEmpty() ? QStringLiteral("未作答") : lettersFromKeys(chosen),
                        lettersFromKeys(correctKeys), scoreLine());
    _explanation->setExplanation(question.explanation());
    _redrawAdditions();
    // Reading order for Tab: the way back, the export and the star, the options (made as the
    // questions need them), the note, then the bar.
    setTabOrder(_back, _exportButton);
    setTabOrder(_exportButton, _star);
    QWidget* previousInChain = _star;
    // Each call links two neighbours, so the chain grows pair by pair: with tiles A and B it runs
    // star, A, B, note. Without tiles the star leads straight to the note.
    for (OptionTile* tile : _card->visibleTiles()) {
        setTabOrder(previousInChain, tile);
        previousInChain = tile;
    }
    setTabOrder(previousInChain, _note);
    setTabOrder(_note, _previous);

    _previous->setEnabled(_index > 0);
    _next->setEnabled(_index < questionCount() - 1);
    // _index counts from 0 and the text from 1: index 4 of 25 questions shows "5 / 25".
    _position->setText(QStringLiteral("%1 / %2").arg(_index + 1).arg(questionCount()));
    _position->setAccessibleName(
        QStringLiteral("第%1题，共%2题").arg(_index + 1).arg(questionCount()));
}

void TimedExamReviewPage::_redrawAdditions() {
    const QString id = _review.questions.at(_index).id();
    _star->setFlagged(QuestionFlagService::instance().isFlagged(id));
    const QString note = QuestionNoteService::instance().note(id);
    _note->setNote(note);
    // An empty note counts as none, and its card is hidden. A first note can still be written with
    // Ctrl+E, which does not need the card.
    _note->setVisible(!note.isEmpty());
}

void TimedExamReviewPage::_toggleFlag() {
    if (!isStillShown() || questionCount() == 0) {
        return;
    }
    // A failure ends here with a log line and a message, because an exception must not leave a
    // slot that Qt calls.
    try {
        QuestionFlagService::instance().toggle(_review.questions.at(_index).id());
    } catch (const std::exception& failure) {
        qWarning().noquote() << "Flagging a question failed:" << failure.what();
        if (MessageBar* bar = MessageBar::of(this)) {
            bar->showMessage(QStringLiteral("收藏未能保存，请重试"));
        }
        return;
    }
    // Reads the flag back from the service instead of inverting the star, so the star shows what
    // the service holds.
    _redrawAdditions();
}

void TimedExamReviewPage::_editNote() {
    if (isStillShown() && questionCount() > 0) {
        startDetached(editQuestionNote(this, _review.questions.at(_index).id()),
                      QStringLiteral("review note"));
    }
}

// Takes the whole paper, not just the shown question, with the notes as the service holds them
// now.
void TimedExamReviewPage::_export() {
    if (isStillShown() && questionCount() > 0) {
        startDetached(exportQuestions(this, QStringLiteral("限时模考试卷"),
                                      exportQuestionsOf(QuestionList(_review.questions),
                                                        QuestionNoteService::instance())),
                      QStringLiteral("review export"));
    }
}

bool TimedExamReviewPage::handlePageKey(QKeyEvent* event) {
    // Ctrl must be the only modifier, so Ctrl+Shift+D is not taken. Holding the key acts once: the
    // repeats fail this test and then return false at the modifier test below.
    if (questionCount() > 0 && event->modifiers() == Qt::ControlModifier &&
        !event->isAutoRepeat() && (event->key() == Qt::Key_D || event->key() == Qt::Key_E)) {
        if (event->key() == Qt::Key_D) {
            _toggleFlag();
        } else {
            _editNote();
        }
        return true;
    }
    if (questionCount() == 0 ||
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        return false;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        showQuestion(_index - 1);
        return true;
    case Qt::Key_Right:
        showQuestion(_index + 1);
        return true;
    case Qt::Key_0:
        // A held arrow key may run through the paper, but a held 0 asks for the sheet once; its
        // repeats still count as handled.
        if (!event->isAutoRepeat()) {
            _showSheet();
        }
        return true;
    default:
        return false;
    }
}

void TimedExamReviewPage::_showSheet() {
    startDetached(_showAnswerSheet(), QStringLiteral("timed exam review sheet"));
}

QCoro::Task<> TimedExamReviewPage::_showAnswerSheet() {
    Navigator* navigator = Navigator::of(this);
    // A set _sheet means that a sheet is already open, and a second one is not stacked on it.
    if (!navigator || !isStillShown() || _sheet || questionCount() == 0) {
        co_return;
    }
    // The lambdas below go into the sheet and may run after this page is gone, so they capture the
    // guarded pointer and not this.
    const QPointer<TimedExamReviewPage> self(this);
    const int total = questionCount();
    const int answered = _review.attempt.answeredCount();
    const int correct = _score.overall.correct;

    AnswerSheetInputs inputs;
    inputs.title = _review.attempt.paper().subfieldTitle.isEmpty()
                       ? trainingSubjectLabel(_review.attempt.paper().subject)
                       : _review.attempt.paper().subfieldTitle;
    inputs.totalCount = total;
    inputs.answeredCount = answered;
    inputs.correctCount = correct;
    // Wrong among the answered; the unanswered have their own line.
    inputs.wrongCount = answered - correct;
    // Of 25 questions with 22 answered and 18 correct, 4 are wrong and 3 unanswered, while the
    // accuracy is 18 / 25. The wrong-only filter then lists 4 + 3 = 7 cells.
    inputs.unansweredCount = total - answered;
    inputs.accuracyText =
        QStringLiteral("%1 / %2（%3%）").arg(correct).arg(total).arg(_score.overall.percentText());
    inputs.itemCount = total;
    inputs.focusedCell = _index;
    inputs.cellDataFor = [self](int index) { return cellOf(self, index); };
    // onCellTap is made before the sheet exists, so it shares this holder, which is filled once
    // the sheet is built. The QPointer inside turns null if the sheet is destroyed first.
    const auto sheetRef = std::make_shared<QPointer<Page>>();
    inputs.onCellTap = [self, sheetRef](int index) {
        if (!self) {
            return;
        }
        // The sheet is closed first; the page is then checked again, since the pop may have
        // changed what is shown.
        if (Navigator* stack = Navigator::of(self)) {
            stack->pop(*sheetRef);
        }
        // One read of the guarded pointer: GCC cannot tell that a second read is not null.
        if (TimedExamReviewPage* const page = self.data(); page && page->isStillShown()) {
            page->showQuestion(index);
        }
    };

    auto* filterRow = new QWidget;
    filterRow->setObjectName(QStringLiteral("wrongOnlyFilterRow"));
    auto* filterLayout = new QHBoxLayout(filterRow);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    filterLayout->setSpacing(12);
    auto* filter = new FilterChip(QStringLiteral("只看错题"));
    filter->setObjectName(QStringLiteral("wrongOnlyFilter"));
    auto* noneWrong = new QLabel(QStringLiteral("没有错题"));
    noneWrong->setObjectName(QStringLiteral("noWrongQuestionsText"));
    noneWrong->setFont(theme::font(13));
    noneWrong->hide();
    filterLayout->addWidget(filter);
    filterLayout->addWidget(noneWrong);
    filterLayout->addStretch(1);
    inputs.aboveCells = filterRow;

    Page* sheet =
        buildPageOrShowError([&inputs] { return new AnswerSheetScaffold(std::move(inputs)); });
    *sheetRef = sheet;
    _sheet = sheet;
    // buildPageOrShowError may return a page other than the scaffold; the cast then gives null and
    // there are no cells to filter.
    if (auto* scaffold = qobject_cast<AnswerSheetScaffold*>(sheet)) {
        const QPointer<AnswerSheetScaffold> shownSheet(scaffold);
        // With the scaffold as context the connection ends with the sheet. noneWrong can be a
        // plain pointer because it sits in the same row as the filter that sends the signal.
        connect(filter, &QAbstractButton::toggled, scaffold,
                [self, shownSheet, noneWrong](bool wrongOnly) {
                    TimedExamReviewPage* const page = self.data();
                    if (!page || !shownSheet) {
                        return;
                    }
                    const int current = page->currentIndex();
                    if (!wrongOnly) {
                        noneWrong->hide();
                        shownSheet->setCells(
                            page->questionCount(),
                            [self](int index) { return cellOf(self, index); }, current);
                        return;
                    }
                    // From here a cell's place differs from its paper position: for wrong
                    // positions 2, 5 and 9, place 1 stands for position 5. The cell function keeps
                    // its own copy of the list, as it is used after this slot returns.
                    const QList<int> wrong = page->wrongIndexes();
                    noneWrong->setVisible(wrong.isEmpty());
                    // The last argument is the place of the shown question: with position 5 shown
                    // in the list 2, 5, 9 it is 1. If the shown question is not in the list,
                    // indexOf gives -1 and max turns it into 0, the first cell.
                    shownSheet->setCells(
                        static_cast<int>(wrong.size()),
                        [self, wrong](int place) {
                            const int index = wrong.at(place);
                            return cellOf(self, index);
                        },
                        std::max(0, static_cast<int>(wrong.indexOf(current))));
                });
    }
    // A QPointer clears itself only when its object is destroyed; clearing it on discarded lets
    // the sheet be opened again without waiting for that.
    connect(sheet, &Page::discarded, this, [this] { _sheet = nullptr; });
    co_await navigator->push(sheet, Route::page);
}

} // namespace veyra
