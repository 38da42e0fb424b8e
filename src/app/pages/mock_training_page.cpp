/*
 * Shows one of three views for the question bank: loading, empty with a reload button, or the
 * practice panel. Changes in four services lead to _rebuild(), at once if the page is visible and
 * otherwise on its next show. _showPanel() reads the services into the snapshot _drawn, and the
 * texts, counts and click handlers work from it. For the legal subject the entries are plain
 * buttons that open a whole-subject list; for the other subject they are menus with a row for each
 * selected subfield. Opening either ends in _push(), which hands the new page to the navigator.
 */
#include "pages/mock_training_page.h"

#include "pages/question_bank_stats_page.h"
#include "pages/question_practice_page.h"
#include "services/app_settings_service.h"
#include "services/exam_scope_catalog.h"
#include "services/practice_progress_service.h"
#include "services/question_bank_service.h"
#include "theme.h"
#include "utils/detached_task.h"
#include "widgets/action_button.h"
#include "widgets/busy_indicator.h"
#include "widgets/buttons.h"
#include "widgets/error_page.h"
#include "widgets/expandable_practice_menu.h"
#include "widgets/message_bar.h"
#include "widgets/navigator.h"
#include "widgets/wrapped_text.h"

#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace veyra {

namespace {

using PracticeMenu = MockTrainingPage::PracticeMenu;

constexpr std::array<PracticeMenu, 3> allMenus = {PracticeMenu::sequential, PracticeMenu::mock,
                                                  PracticeMenu::wrong};

// Each entry's look, in the order shown.
struct EntryLook {
    // Becomes the ending of the widgets' object names, such as "practiceEntry_mock". It is not
    // shown to the user; label is.
    const char* name;
    Glyph glyph;
    QString label;
    QRgb color;
};

const EntryLook& lookOf(PracticeMenu menu) {
    // Built once, on the first call, and returned by reference from then on.
    static const std::array<EntryLook, 3> looks = {{
        {"sequential", Glyph::formatListNumbered, QStringLiteral("顺序练习"), 0xFF5B9FE8},
        {"mock", Glyph::assignment, QStringLiteral("模拟考试"), 0xFF4A8FD9},
        {"wrong", Glyph::errorOutline, QStringLiteral("我的错题"), 0xFF6BA3E8},
    }};
    // The enumerator's value is the index, so the rows of the table must stand in the order of
    // PracticeMenu. A new enumerator needs a row here, a place in allMenus and a slot among the
    // buttons and menus.
    return looks[static_cast<size_t>(menu)];
}

QLabel* textLine(const char* objectName, int pixelSize, QRgb color) {
    // Created without a parent; the caller has to put it into a layout, which gives it one.
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(objectName));
    label->setFont(theme::font(pixelSize));
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, theme::rgb(color));
    label->setPalette(palette);
    return label;
}

QString countText(qsizetype count) {
    return QString::number(count) + QStringLiteral("道");
}

} // namespace

// The stack starts empty. A view is added the first time it is needed and then kept, so later
// switches only change its texts and the current widget.
MockTrainingPage::MockTrainingPage(QWidget* parent) : Page(parent), _stack(new QStackedLayout) {
    setObjectName(QStringLiteral("mockTrainingPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(_stack);
    const auto listen = [this](Observable& service) {
        connect(&service, &Observable::changed, this, &MockTrainingPage::_onServiceChanged);
    };
    listen(PracticeProgressService::instance());
    listen(QuestionBankService::instance());
    listen(ExamScopeCatalog::instance());
    listen(AppSettingsService::instance());
    // The first view is built here although the page is not visible yet; _onServiceChanged() would
    // only have marked it as stale.
    _rebuild();
}

PracticeMode MockTrainingPage::modeOf(PracticeMenu menu) {
    switch (menu) {
    case PracticeMenu::sequential:
        return PracticeMode::sequential;
    case PracticeMenu::mock:
        return PracticeMode::mockExam;
    case PracticeMenu::wrong:
        return PracticeMode::wrongBook;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when an enumerator is left out.
    return PracticeMode::sequential;
}

void MockTrainingPage::_onServiceChanged() {
    if (!isStillShown()) {
        return;
    }
    // Covered by a practice page, the tab would draw lists nobody sees after every answer.
    if (isVisible()) {
        _rebuild();
    } else {
        // Several changes while hidden leave a single mark, so ten answers on a practice page cost
        // one rebuild when the tab comes back.
        _stale = true;
    }
}

void MockTrainingPage::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    // Without the mark the snapshot is still current, and showing the page again costs nothing.
    if (_stale && isStillShown()) {
        _rebuild();
    }
}

void MockTrainingPage::_rebuild() {
    // Cleared here and not in showEvent(), so a rebuild from either path settles the debt.
    _stale = false;
    ++_rebuildCount;
    const QuestionBankService& bank = QuestionBankService::instance();
    // Loading is tested first, so the spinner also shows during a reload while the bank still has
    // questions. The load message reaches the empty view and the panel alike, since a bank can
    // have questions and a message together.
    if (bank.isLoading()) {
        _showLoading();
    } else if (!bank.hasQuestions()) {
        _showEmpty(bank.loadMessage());
    } else {
        _showPanel();
    }
}

void MockTrainingPage::_showLoading() {
    // Built on first use only. The stretches above and below keep the indicator and its text in
    // the middle.
    if (!_loading) {
        _loading = new QWidget;
        _loading->setObjectName(QStringLiteral("bankLoading"));
        auto* column = new QVBoxLayout(_loading);
        column->addStretch(1);
        auto* indicator = new BusyIndicator(36, 3, theme::rgb(theme::accent));
        indicator->setObjectName(QStringLiteral("bankLoadingIndicator"));
        column->addWidget(indicator, 0, Qt::AlignHCenter);
        column->addSpacing(16);
        QLabel* text = textLine("bankLoadingText", 14, 0x8A000000);
        text->setText(QStringLiteral("正在加载题库…"));
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        column->addStretch(1);
        _stack->addWidget(_loading);
    }
    _stack->setCurrentWidget(_loading);
}

void MockTrainingPage::_showEmpty(const std::optional<QString>& loadMessage) {
    if (!_empty) {
        _empty = new QWidget;
        _empty->setObjectName(QStringLiteral("bankEmpty"));
        auto* column = new QVBoxLayout(_empty);
        column->setContentsMargins(32, 24, 32, 24);
        column->addStretch(1);
        _emptyText = new WrappedText(QString(), theme::font(14), theme::rgb(0x8A000000), 1.5);
        _emptyText->setObjectName(QStringLiteral("bankEmptyText"));
        _emptyText->setAlignment(Qt::AlignHCenter);
        column->addWidget(_emptyText);
        column->addSpacing(20);
        auto* retry = new FilledButton(QStringLiteral("重新拉取题库"), theme::rgb(theme::accent));
        retry->setObjectName(QStringLiteral("bankReloadButton"));
        retry->setFixedHeight(40);
        retry->setCornerRadius(20);
        retry->setLabelFont(theme::font(14, QFont::Medium));
        retry->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Follows setLabelFont(), as the size hint depends on the font.
        retry->setFixedWidth(retry->sizeHint().width());
        connect(retry, &QAbstractButton::clicked, this, [] {
            // Not awaited: the bank reports through its state and notifications.
            startDetached(
                [](QCoro::Task<std::optional<QString>> reload) -> QCoro::Task<> {
                    // The task comes in as a parameter, not a capture: parameters are moved into
                    // the coroutine's frame and live until it ends, while captures belong to the
                    // temporary lambda, which is gone after the first suspension. The returned
                    // message is dropped here.
                    co_await reload;
                }(QuestionBankService::instance().reloadForCurrentScopes()),
                QStringLiteral("bank reload"));
        });
        column->addWidget(retry, 0, Qt::AlignHCenter);
        column->addStretch(1);
        _stack->addWidget(_empty);
    }
    // The default text replaces a missing message only; a message that is present but empty would
    // be shown as it is.
    _emptyText->setText(
        loadMessage.value_or(QStringLiteral("未获取到题目，请检查考试范围或重新拉取题库")));
    _stack->setCurrentWidget(_empty);
}

// Fills a local snapshot from the services, stores it, and then sets the widgets from it. A tap
// later uses the same lists that gave the counts on the buttons, even if the bank has changed in
// between.
void MockTrainingPage::_showPanel() {
    const PracticeProgressService& progress = PracticeProgressService::instance();
    const QuestionBankService& bank = QuestionBankService::instance();
    Drawn drawn;
    drawn.subject = progress.trainingSubject();
    drawn.other = drawn.subject == TrainingSubject::legal ? TrainingSubject::professional
                                                          : TrainingSubject::legal;
    drawn.subfields = collectSelectedSubfields(AppSettingsService::instance().selectedScopeIds());
    // Read before the wrong questions are asked for below, and kept in the snapshot so that the
    // subfield counts and lists start from the same ids.
    drawn.wrongIds = progress.wrongIds();
    drawn.sequential = bank.questionsForSubject(drawn.subject);
    // Only the whole-subject buttons show and open these two; the subfield menus draw their own.
    if (drawn.subject == TrainingSubject::legal) {
        drawn.mock = bank.mockExamQuestions(drawn.subject);
        drawn.wrong = bank.wrongQuestions(drawn.wrongIds, drawn.subject);
    }
    drawn.otherCount = static_cast<int>(bank.questionsForSubject(drawn.other).size());
    drawn.loadMessage = bank.loadMessage();
    const int totalCount = bank.statsForSelectedScope().totalCount;
    // Must be stored before the texts and _updateEntries() below, which read _drawn and not the
    // local copy, emptied by this move.
    _drawn = std::move(drawn);

    if (!_panel) {
        _panel = new QScrollArea;
        _panel->setObjectName(QStringLiteral("practicePanel"));
        _panel->setFrameShape(QFrame::NoFrame);
        _panel->setWidgetResizable(true);
        _panel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _panel->setFocusPolicy(Qt::NoFocus);
        // _buildPanel() also sets the label, button and menu members used below, so it has to run
        // before any of them is touched. The scroll area takes ownership of the content.
        _panel->setWidget(_buildPanel());
        _panel->viewport()->setAutoFillBackground(false);
        _stack->addWidget(_panel);
    }
    const QString active = trainingSubjectLabel(_drawn.subject);
    const QString other = trainingSubjectLabel(_drawn.other);
    // With 300 questions in the active subject, 200 in the other and a total of 500 the numbers
    // read 500, 300, 200. The total comes from the bank's statistics and is not added up here.
    _summary->setText(QStringLiteral("题库共 %1 题（%2 %3 题，%4 %5 题）")
                          .arg(totalCount)
                          .arg(active)
                          .arg(_drawn.sequential.size())
                          .arg(other)
                          .arg(_drawn.otherCount));
    _switchHint->setText(QStringLiteral("当前为「%1」科目，本题库题目在「%2」中，请点右上角切换")
                             .arg(active, other));
    // Shown only when switching can help: 0 questions in the active subject and a total of 120
    // shows it, while a total of 0 hides it.
    _switchHint->setVisible(_drawn.sequential.isEmpty() && totalCount > 0);
    _subfieldHint->setVisible(_drawn.subject == TrainingSubject::professional &&
                              _drawn.subfields.isEmpty());
    _loadMessage->setText(_drawn.loadMessage.value_or(QString()));
    // A hidden label takes no room in the layout, so its empty text leaves no gap.
    _loadMessage->setVisible(_drawn.loadMessage.has_value());
    _updateEntries();
    _stack->setCurrentWidget(_panel);
}

QWidget* MockTrainingPage::_buildPanel() {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("practicePanelContent"));
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    // 16 at the sides and 20 above, to the cards' edges (the shadow margin lies inside).
    const int shadow = ActionButton::shadowMargin;
    // The cards carry their shadow margin inside, so it is subtracted here. If that margin were 4,
    // the column's margin would be 12 and the visible edge would still lie at 16.
    column->setContentsMargins(16 - shadow, 20, 16 - shadow, 16);
    column->setSpacing(0);
    const auto addText = [column, shadow](QLabel* label) {
        // The side margins bring the text in line with the cards' visible edges. The 6 below
        // belongs to the label and not to the column, so a hidden label takes its gap away with
        // it.
        label->setContentsMargins(shadow, 0, shadow, 6);
        column->addWidget(label);
    };
    _summary = textLine("bankSummaryText", 13, 0x8A000000);
    addText(_summary);
    _switchHint = textLine("subjectSwitchHint", 13, 0xFFEF6C00);
    addText(_switchHint);
    _subfieldHint = textLine("missingSubfieldHint", 13, 0xFFFF9800);
    _subfieldHint->setText(QStringLiteral("未找到分领域，请先在考试范围中选择执业范围"));
    addText(_subfieldHint);
    _loadMessage = textLine("bankLoadMessage", 12, 0xFFD32F2F);
    addText(_loadMessage);
    column->addSpacing(8);
    QLabel* choose = textLine("chooseModeText", 15, 0x8A000000);
    choose->setText(QStringLiteral("请选择训练方式"));
    choose->setContentsMargins(shadow, 0, shadow, 0);
    column->addWidget(choose);
    // The first card's own shadow margin makes up the rest of the 12.
    column->addSpacing(12 - shadow);

    // Both forms of an entry are created for each slot, and _updateEntries() shows one of them. As
    // the column's spacing is 0, the hidden form leaves no extra gap.
    for (const PracticeMenu menu : allMenus) {
        const EntryLook& look = lookOf(menu);
        const size_t slot = static_cast<size_t>(menu);
        if (slot > 0) {
            // 14 between the cards.
            column->addSpacing(14 - 2 * shadow);
        }
        auto* button = new ActionButton(look.glyph, look.label, theme::rgb(look.color));
        button->setObjectName(QStringLiteral("practiceEntry_") + QLatin1String(look.name));
        // menu is captured by value because the handler outlives the loop variable.
        connect(button, &QAbstractButton::clicked, this,
                [this, menu] { _openSubjectPractice(menu); });
        column->addWidget(button);
        _buttons[slot] = button;

        auto* expandable =
            new ExpandablePracticeMenu(look.glyph, look.label, theme::rgb(look.color));
        expandable->setObjectName(QStringLiteral("practiceMenu_") + QLatin1String(look.name));
        expandable->header()->setObjectName(QStringLiteral("practiceMenuHeader_") +
                                            QLatin1String(look.name));
        connect(expandable, &ExpandablePracticeMenu::headerClicked, this,
                [this, menu] { _toggle(menu); });
        connect(expandable, &ExpandablePracticeMenu::rowClicked, this,
                [this, menu](int index) { _openSubfield(index, menu); });
        // rowClicked gives a row's position, which _openSubfield() uses as an index into
        // _drawn.subfields; _updateEntries() therefore adds the rows in that list's order.
        column->addWidget(expandable);
        _menus[slot] = expandable;
    }
    column->addSpacing(14 - 2 * shadow);
    _statsButton =
        new ActionButton(Glyph::libraryBooks, QStringLiteral("当前题库"), theme::rgb(0xFF3D8FD9));
    _statsButton->setObjectName(QStringLiteral("questionBankStatsButton"));
    // This button opens the statistics for either subject, so _updateEntries() leaves it alone.
    connect(_statsButton, &QAbstractButton::clicked, this, [this] {
        startDetached(_push(buildPageOrShowError([] { return new QuestionBankStatsPage; })),
                      QStringLiteral("bank statistics"));
    });
    column->addWidget(_statsButton);
    column->addStretch(1);
    return content;
}

// Needs a built panel and a stored snapshot. It switches between buttons and menus by subject,
// then refreshes the counts of the form that is visible.
void MockTrainingPage::_updateEntries() {
    const bool legal = _drawn.subject == TrainingSubject::legal;
    for (const PracticeMenu menu : allMenus) {
        const size_t slot = static_cast<size_t>(menu);
        _buttons[slot]->setVisible(legal);
        _menus[slot]->setVisible(!legal);
        if (legal) {
            const QuestionList& list = menu == PracticeMenu::sequential ? _drawn.sequential
                                       : menu == PracticeMenu::mock     ? _drawn.mock
                                                                        : _drawn.wrong;
            _buttons[slot]->setCountText(countText(list.size()));
            continue;
        }
        // With no menu open _expandedMenu is empty and equals none of them, so all three are
        // closed.
        const bool open = _expandedMenu == menu;
        QList<ExpandablePracticeMenu::Row> rows;
        // Counted only for the open menu: a closed one shows no rows.
        if (open) {
            for (const ExamScopeNode& node : _drawn.subfields) {
                // Rows follow the order of _drawn.subfields without skipping any, even those with
                // a count of 0; leaving one out would make the later rows open the wrong subfield.
                rows.append({node.id(), node.name(), countText(_countFor(node, menu))});
            }
        }
        // A closed menu gets an empty list, which clears the rows of its last opening. The rows
        // are set before the menu expands, so it opens with its current content.
        _menus[slot]->setRows(rows);
        _menus[slot]->setExpanded(open);
    }
}

void MockTrainingPage::_toggle(PracticeMenu menu) {
    // Holds one menu at most: with "mock" open, a tap on "wrong" replaces it, and a second tap on
    // "wrong" leaves none open. The choice survives a rebuild, as _showPanel() does not reset it.
    _expandedMenu = _expandedMenu == menu ? std::nullopt : std::optional<PracticeMenu>(menu);
    if (_drawn.subject == TrainingSubject::professional) {
        _updateEntries();
    }
}

// Asks the bank at the time of the tap, with the subject and wrong ids of the snapshot. Its cases
// must match those of _countFor(), or a row would show one number and open a different list.
QuestionList MockTrainingPage::_questionsFor(const ExamScopeNode& node, PracticeMenu menu) const {
    const QuestionBankService& bank = QuestionBankService::instance();
    switch (menu) {
    case PracticeMenu::sequential:
        return bank.questionsForSubfield(_drawn.subject, node);
    case PracticeMenu::mock:
        return bank.mockExamQuestionsForSubfield(_drawn.subject, node);
    case PracticeMenu::wrong:
        return bank.wrongQuestionsForSubfield(_drawn.wrongIds, _drawn.subject, node);
    }
    return {};
}

// The bank counts here without this page fetching a list for each row, which matters as it runs
// for all rows of the open menu.
int MockTrainingPage::_countFor(const ExamScopeNode& node, PracticeMenu menu) const {
    const QuestionBankService& bank = QuestionBankService::instance();
    switch (menu) {
    case PracticeMenu::sequential:
        return bank.questionCountForSubfield(_drawn.subject, node);
    case PracticeMenu::mock:
        return bank.mockCountForSubfield(_drawn.subject, node);
    case PracticeMenu::wrong:
        return bank.wrongCountForSubfield(_drawn.wrongIds, _drawn.subject, node);
    }
    return 0;
}

void MockTrainingPage::_openSubjectPractice(PracticeMenu menu) {
    const QuestionList& list = menu == PracticeMenu::sequential ? _drawn.sequential
                               : menu == PracticeMenu::mock     ? _drawn.mock
                                                                : _drawn.wrong;
    // For an empty list the method picks a message instead of opening an empty practice page.
    if (!list.isEmpty()) {
        _openPractice(modeOf(menu), list);
        return;
    }
    const QString active = trainingSubjectLabel(_drawn.subject);
    const QString other = trainingSubjectLabel(_drawn.other);
    if (menu == PracticeMenu::wrong) {
        _showMessage(_drawn.otherCount == 0
                         ? QStringLiteral("暂无错题")
                         : QStringLiteral("当前「%1」无错题，请切换到「%2」").arg(active, other));
        return;
    }
    if (_drawn.otherCount == 0) {
        // If neither subject has questions, the bank's own message explains more than the general
        // text, so it goes first.
        _showMessage(_drawn.loadMessage.value_or(QStringLiteral("当前科目暂无题目")));
        return;
    }
    // Reached when the other subject does have questions; with 80 of them the message names that
    // subject and the number 80.
    _showMessage(QStringLiteral("当前「%1」无题目，请切换到「%2」（共 %3 题）")
                     .arg(active, other)
                     .arg(_drawn.otherCount));
}

void MockTrainingPage::_openSubfield(int subfieldIndex, PracticeMenu menu) {
    // The index comes from a row drawn earlier, so it is checked against the current subfields
    // before at() is used, which requires a valid index.
    if (subfieldIndex < 0 || subfieldIndex >= _drawn.subfields.size()) {
        return;
    }
    const QuestionList list = _questionsFor(_drawn.subfields.at(subfieldIndex), menu);
    if (!list.isEmpty()) {
        _openPractice(modeOf(menu), list);
        return;
    }
    _showMessage(menu == PracticeMenu::wrong ? QStringLiteral("该分领域暂无错题")
                                             : QStringLiteral("该分领域暂无题目"));
}

void MockTrainingPage::_openPractice(PracticeMode mode, const QuestionList& questions) {
    // Capturing questions by reference works because the page is built within this expression,
    // before _push() starts. The reference may lead into _drawn, which the next rebuild replaces,
    // so it must not be kept for later.
    startDetached(_push(buildPageOrShowError([this, mode, &questions] {
                      return new QuestionPracticePage(mode, _drawn.subject, questions);
                  })),
                  QStringLiteral("practice"));
}

QCoro::Task<> MockTrainingPage::_push(Page* page) {
    Navigator* navigator = Navigator::of(this);
    if (!navigator) {
        // The page was built before a navigator was looked for, so without one it has no owner and
        // is deleted here.
        page->deleteLater();
        co_return;
    }
    // Counts come back through the progress service's notifications; nothing to do after.
    co_await navigator->push(page, Route::page);
}

void MockTrainingPage::_showMessage(const QString& text) {
    // Without a message bar the text is dropped silently.
    if (MessageBar* bar = MessageBar::of(this)) {
        bar->showMessage(text);
    }
}

} // namespace veyra
