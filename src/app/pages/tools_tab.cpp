/*
 * Shows the tools as a column of cards driven by one table. Each entry pairs a function that reads
 * what the card should say, and whether it is enabled, with a function that opens a page. _rebuild
 * runs the state functions anew after a service change, on an exam tick and when the tab is shown,
 * so no count is stored here. The exam, flagged and review entries ask the services again on a
 * click, before their page goes through _push.
 */
#include "pages/tools_tab.h"

#include "pages/backup_page.h"
#include "pages/question_practice_page.h"
#include "pages/question_search_page.h"
#include "pages/review_done_page.h"
#include "pages/timed_exam_history_page.h"
#include "pages/timed_exam_page.h"
#include "pages/timed_exam_setup_page.h"
#include "pages/wrong_book_page.h"
#include "services/app_settings_service.h"
#include "services/practice_progress_service.h"
#include "services/question_bank_service.h"
#include "services/question_flag_service.h"
#include "services/review_schedule_service.h"
#include "services/timed_exam_service.h"
#include "theme.h"
#include "utils/detached_task.h"
#include "utils/duration_text.h"
#include "widgets/error_page.h"
#include "widgets/message_bar.h"
#include "widgets/navigator.h"
#include "widgets/overlay_scroll_bar.h"
#include "widgets/tool_entry_card.h"

#include <QDebug>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace veyra {

// Loading is tested first, so a bank that has no questions yet because it is still being read is
// not reported as empty. No value means that the bank can be used; otherwise the callers put the
// text on a disabled card.
std::optional<QString> ToolsTab::bankUnavailableReason() {
    const QuestionBankService& bank = QuestionBankService::instance();
    if (bank.isLoading()) {
        return QStringLiteral("题库加载中，请稍候");
    }
    if (!bank.hasQuestions()) {
        return QStringLiteral("题库为空，请先在“考试”中重新拉取题库");
    }
    return std::nullopt;
}

namespace {

// Does not ask about the bank: the papers come from TimedExamService, so the entry stays enabled
// while the bank is loading. Without papers only the count is left out.
ToolsTab::EntryState historyState() {
    const qsizetype count = TimedExamService::instance().history().size();
    return {QStringLiteral("成绩、解析与成绩趋势"),
            count > 0 ? QStringLiteral("%1 次").arg(count) : QString(), theme::rgb(theme::grey),
            true};
}

// The flagged questions of the active subject in the selected scopes, in flagging order.
QuestionList activeFlaggedQuestions() {
    return QuestionBankService::instance().flaggedQuestions(
        QuestionFlagService::instance().flaggedIds(),
        PracticeProgressService::instance().trainingSubject());
}

ToolsTab::EntryState flaggedState() {
    if (const std::optional<QString> reason = ToolsTab::bankUnavailableReason()) {
        return {*reason, QString(), theme::rgb(theme::grey), false};
    }
    const qsizetype count = activeFlaggedQuestions().size();
    // There is nothing to practise, so the disabled card tells how to flag a question instead.
    if (count == 0) {
        return {QStringLiteral("练习时点右上角的星标收藏题目"), QString(), theme::rgb(theme::grey),
                false};
    }
    return {QStringLiteral("按收藏顺序练习本科目收藏的题目"), QStringLiteral("%1 题").arg(count),
            theme::rgb(theme::grey), true};
}

ToolsTab::EntryState searchState() {
    if (const std::optional<QString> reason = ToolsTab::bankUnavailableReason()) {
        return {*reason, QString(), theme::rgb(theme::grey), false};
    }
    return {QStringLiteral("按题干、选项、解析和笔记查找题目"), QString(),
            theme::rgb(theme::grey), true};
}

// The wrong-question book's questions per subject, in the selected scopes.
ToolsTab::EntryState wrongBookState() {
    if (const std::optional<QString> reason = ToolsTab::bankUnavailableReason()) {
        return {*reason, QString(), theme::rgb(theme::grey), false};
    }
    const QuestionBankService& bank = QuestionBankService::instance();
    const QStringList wrongIds = PracticeProgressService::instance().wrongIds();
    // Both subjects are counted whichever is active, unlike in the flagged and review entries.
    const auto count = [&](TrainingSubject subject) {
        return bank.wrongQuestions(wrongIds, subject).size();
    };
    return {QStringLiteral("法律法规 %1 题 · 专业能力 %2 题")
                .arg(count(TrainingSubject::legal))
                .arg(count(TrainingSubject::professional)),
            QString(), theme::rgb(theme::grey), true};
}

// Today's review of the active subject: its due questions in the selected scopes.
QuestionList activeDueQuestions() {
    return ReviewScheduleService::instance().dueQuestions(
        PracticeProgressService::instance().trainingSubject());
}

ToolsTab::EntryState reviewState() {
    if (const std::optional<QString> reason = ToolsTab::bankUnavailableReason()) {
        return {*reason, QString(), theme::rgb(theme::grey), false};
    }
    // Stays enabled at "0 题", because _openReview then shows the page with the next due day.
    return {QStringLiteral("错题按 1、3、7、14、30 天间隔复习"),
            QStringLiteral("%1 题").arg(activeDueQuestions().size()), theme::rgb(theme::grey),
            true};
}

} // namespace

ToolsTab::ToolsTab(QWidget* parent) : Page(parent) {
    setObjectName(QStringLiteral("toolsTab"));
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("toolsColumn"));
    auto* layout = new QVBoxLayout(column);
    const int shadow = ToolEntryCard::shadowMargin;
    // The room for the shadow is part of each card's widget, so it is taken off the gaps here.
    // Were it 4, the spacing would be 14 - 8 = 6, and the shadow margins of the two neighbours
    // bring the visible gap back to 14.
    layout->setContentsMargins(16 - shadow, 20 - shadow, 16 - shadow, 16);
    layout->setSpacing(14 - 2 * shadow);
    _entries = _entryTable();
    // By reference, since the card must be stored in the table's own entry, where _rebuild and
    // entry() look for it.
    for (Entry& entry : _entries) {
        entry.card = new ToolEntryCard(entry.glyph, entry.title, theme::rgb(entry.color));
        entry.card->setObjectName(QStringLiteral("toolEntry_") + entry.name);
        // The connection holds its own copy of the function and does not depend on where the entry
        // lies in the list.
        connect(entry.card, &QAbstractButton::clicked, this, [open = entry.open] { open(); });
        layout->addWidget(entry.card);
    }
    layout->addStretch(1);
    auto* pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(scrollingColumn(column, QStringLiteral("toolsScroll")));

    const auto rebuildIfShown = [this] {
        if (isStillShown()) {
            _rebuild();
        }
    };
    connect(&QuestionBankService::instance(), &Observable::changed, this, rebuildIfShown);
    connect(&TimedExamService::instance(), &Observable::changed, this, rebuildIfShown);
    connect(&QuestionFlagService::instance(), &Observable::changed, this, rebuildIfShown);
    connect(&ReviewScheduleService::instance(), &Observable::changed, this, rebuildIfShown);
    connect(&PracticeProgressService::instance(), &Observable::changed, this, rebuildIfShown);
    connect(&AppSettingsService::instance(), &Observable::changed, this, rebuildIfShown);
    // The remaining time of an attempt left running counts down here too.
    connect(&TimedExamService::instance(), &TimedExamService::tick, this, [this] {
        // A rebuild runs every state function, so a hidden tab sits the ticks out; showEvent
        // brings it up to date.
        if (isStillShown() && isVisible()) {
            _rebuild();
        }
    });
    _rebuild();
}

// The order here is the order on screen. The name is the key for entry() and, after "toolEntry_",
// the card's object name, so a change to it affects both. The card itself is added by the
// constructor.
QList<ToolsTab::Entry> ToolsTab::_entryTable() {
    return {
        {QStringLiteral("timedExam"), Glyph::timer, QStringLiteral("限时模考"), 0xFF4A8FD9,
         [this] { return _timedExamState(); }, [this] { _openTimedExam(); }},
        {QStringLiteral("examHistory"), Glyph::history, QStringLiteral("考试记录"), 0xFF5B9FE8,
         [] { return historyState(); },
         [this] {
             startDetached(_push(buildPageOrShowError([] { return new TimedExamHistoryPage; })),
                           QStringLiteral("exam history"));
         }},
        {QStringLiteral("flagged"), Glyph::star, QStringLiteral("我的收藏"), 0xFFFFA000,
         [] { return flaggedState(); }, [this] { _openFlagged(); }},
        {QStringLiteral("search"), Glyph::search, QStringLiteral("搜索题库"), 0xFF5B9FE8,
         [] { return searchState(); }, [this] { openSearch(); }},
        {QStringLiteral("wrongBook"), Glyph::checklist, QStringLiteral("错题管理"), 0xFF6BA3E8,
         [] { return wrongBookState(); },
         [this] {
             startDetached(_push(buildPageOrShowError([] { return new WrongBookPage; })),
                           QStringLiteral("wrong book"));
         }},
        {QStringLiteral("review"), Glyph::refresh, QStringLiteral("今日复习"), 0xFF43A047,
         [] { return reviewState(); }, [this] { _openReview(); }},
        {QStringLiteral("backup"), Glyph::swapHoriz, QStringLiteral("备份与恢复"), 0xFF26A69A,
         [] {
             return EntryState{QStringLiteral("导出进度到文件，或从备份恢复"), QString(),
                               theme::rgb(theme::grey), true};
         },
         [this] { _openBackup(); }},
    };
}

ToolEntryCard* ToolsTab::entry(const QString& name) const {
    for (const Entry& each : _entries) {
        if (each.name == name) {
            return each.card;
        }
    }
    // A name that is not in the table gives null.
    return nullptr;
}

void ToolsTab::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    if (isStillShown()) {
        _rebuild();
    }
}

// Uses the cards, so the constructor calls it after its loop has made them. A disabled card emits
// no clicks, so the enabled state also keeps the open function from running.
void ToolsTab::_rebuild() {
    for (const Entry& each : _entries) {
        const EntryState state = each.state();
        each.card->setLine(state.line);
        each.card->setStatus(state.status, state.statusColor);
        each.card->setEnabled(state.enabled);
    }
}

ToolsTab::EntryState ToolsTab::_timedExamState() const {
    const TimedExamService& exams = TimedExamService::instance();
    // Tested before the bank, so that an exam left running can be continued even while the bank is
    // loading or empty.
    if (exams.hasAttempt()) {
        return {QStringLiteral("有一场考试未交卷，点此继续"),
                QStringLiteral("剩余 ") + countdownText(exams.remaining()), theme::rgb(0xFFEF6C00),
                true};
    }
    if (const std::optional<QString> reason = ToolsTab::bankUnavailableReason()) {
        return {*reason, QString(), theme::rgb(theme::grey), false};
    }
    return {QStringLiteral("按真实考试计时作答，交卷后评分"), QString(), theme::rgb(theme::grey),
            true};
}

void ToolsTab::_openTimedExam() {
    // Asked at the click and not taken from the card, so an exam handed in or started since the
    // last rebuild leads to the right page.
    if (TimedExamService::instance().hasAttempt()) {
        startDetached(_push(buildPageOrShowError([] { return new TimedExamPage; })),
                      QStringLiteral("timed exam"));
        return;
    }
    startDetached(_push(buildPageOrShowError([] { return new TimedExamSetupPage; })),
                  QStringLiteral("timed exam setup"));
}

void ToolsTab::openSearch() {
    startDetached(_push(buildPageOrShowError([] { return new QuestionSearchPage; })),
                  QStringLiteral("question search"));
}

void ToolsTab::_openBackup() {
    startDetached(_push(buildPageOrShowError([] { return new BackupPage; })),
                  QStringLiteral("backup"));
}

void ToolsTab::_openFlagged() {
    // Drawn afresh, as the flags or the scopes may differ from what the card last showed; an empty
    // list opens nothing.
    const QuestionList questions = activeFlaggedQuestions();
    if (questions.isEmpty()) {
        return;
    }
    const TrainingSubject subject = PracticeProgressService::instance().trainingSubject();
    // The list can be captured by reference because the page is built before _push starts, while
    // the local is still alive.
    startDetached(_push(buildPageOrShowError([subject, &questions] {
                      return new QuestionPracticePage(PracticeMode::flagged, subject, questions);
                  })),
                  QStringLiteral("flagged practice"));
}

void ToolsTab::_openReview() {
    const QuestionList questions = activeDueQuestions();
    if (questions.isEmpty()) {
        startDetached(_push(buildPageOrShowError([] { return new ReviewDonePage; })),
                      QStringLiteral("review done"));
        return;
    }
    const TrainingSubject subject = PracticeProgressService::instance().trainingSubject();
    // The review session's answers are from earlier days: what was answered today is no longer
    // due, so today's list starts unanswered.
    try {
        // Must succeed before the practice opens: on a failure the message is shown and no page is
        // pushed, so earlier answers do not turn up in today's list.
        PracticeProgressService::instance().resetSession(PracticeMode::review, subject);
    } catch (const std::exception& failure) {
        qWarning().noquote() << "Starting today's review failed:" << failure.what();
        if (MessageBar* bar = MessageBar::of(this)) {
            bar->showMessage(QStringLiteral("未能开始复习，请重试"));
        }
        return;
    }
    startDetached(_pushReview(buildPageOrShowError([subject, &questions] {
                      return new QuestionPracticePage(PracticeMode::review, subject, questions);
                  })),
                  QStringLiteral("review practice"));
}

QCoro::Task<> ToolsTab::_pushReview(Page* page) {
    // The tab may be destroyed while the practice is open, so after the wait it is used only once
    // stillShown(self) has agreed. Leaving early adds no page: with 5 due and 3 answered, 2 are
    // still due.
    const QPointer<ToolsTab> self(this);
    co_await _push(page);
    // The practice closed (its completion's "完成" or the way back): when nothing is left for
    // today, say so and when the next questions are due.
    if (stillShown(self) && activeDueQuestions().isEmpty()) {
        co_await _push(buildPageOrShowError([] { return new ReviewDonePage; }));
    }
}

// Finishes when the pushed page has closed, which is what _pushReview waits for. Nothing of this
// tab is used after the wait.
QCoro::Task<> ToolsTab::_push(Page* page) {
    Navigator* navigator = Navigator::of(this);
    if (!navigator) {
        // The page is already built when it arrives here, and without a navigator nobody else
        // would take it over, so it is deleted.
        page->deleteLater();
        co_return;
    }
    // What the entries show comes back through the services' notifications.
    co_await navigator->push(page, Route::page);
}

} // namespace veyra
