/*
 * Turns a user's choices of subject, subfield, duration and pass line into an exam attempt. Each
 * input writes straight into _choices, which starts from the remembered values. _setup() converts
 * those choices into the request used for both the preview and the real start. A change of
 * subject, of subfield or of the question bank redraws the preview, which also decides whether the
 * start button is enabled. Starting saves the choices, begins an attempt unless one is already
 * open, and replaces this page with the exam page.
 */
#include "pages/timed_exam_setup_page.h"

#include "pages/timed_exam_page.h"
#include "services/app_settings_service.h"
#include "services/exam_scope_catalog.h"
#include "services/practice_progress_service.h"
#include "services/question_bank_service.h"
#include "theme.h"
#include "utils/detached_task.h"
#include "widgets/buttons.h"
#include "widgets/card.h"
#include "widgets/choice_chip.h"
#include "widgets/error_page.h"
#include "widgets/message_bar.h"
#include "widgets/navigator.h"
#include "widgets/overlay_scroll_bar.h"
#include "widgets/text_label.h"
#include "widgets/title_bar.h"
#include "widgets/wrapped_text.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace veyra {

namespace {

constexpr int wholeSubjectId = -1;

QHBoxLayout* chipRow() {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    return row;
}

// Builds the one-line summary of a paper, adding up the total while it lists the parts. Two types
// with 20 and 30 questions give two parts joined by "、" and then "共 50 题". An empty list gets its
// own sentence, so the user never sees a total of 0.
QString compositionText(const QList<TimedExamTypeCount>& composition) {
    if (composition.isEmpty()) {
        return QStringLiteral("当前范围暂无题目，无法组卷");
    }
    QStringList parts;
    int total = 0;
    for (const TimedExamTypeCount& part : composition) {
        parts.append(questionTypeLabel(part.type) + QStringLiteral(" %1 题").arg(part.count));
        total += part.count;
    }
    return QStringLiteral("试卷构成：") + parts.join(QStringLiteral("、")) +
           QStringLiteral("，共 %1 题").arg(total);
}

} // namespace

// _subfields is a copy of the selected subfields taken at construction. Changes to the scope
// selection after that don't reach the chips of this page, though _updateComposition() reads the
// selected ids afresh.
TimedExamSetupPage::TimedExamSetupPage(QWidget* parent)
    : Page(parent), _choices(TimedExamService::instance().rememberedChoices(
                        PracticeProgressService::instance().trainingSubject())),
      _subfields(collectSelectedSubfields(AppSettingsService::instance().selectedScopeIds())) {
    setObjectName(QStringLiteral("timedExamSetupPage"));
    setAutoFillBackground(true);
    auto* titleBar = new TitleBar(QStringLiteral("限时模考"));
    auto* back = new IconButton(Glyph::arrowBack, QStringLiteral("返回"));
    back->setObjectName(QStringLiteral("timedExamSetupBackButton"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (Navigator* navigator = Navigator::of(this)) {
            navigator->pop(this);
        }
    });
    titleBar->setLeading(back);

    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("timedExamSetupColumn"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 16, 16, 24);
    layout->setSpacing(12);
    layout->addWidget(_section(QStringLiteral("科目"), _subjectChips()));
    // Kept as a member and left empty here, because the chips are added by _rebuildSubfields() the
    // first time the professional subject is chosen.
    _subfieldColumn = new QVBoxLayout;
    _subfieldColumn->setContentsMargins(0, 0, 0, 0);
    _subfieldColumn->setSpacing(8);
    _subfieldSection = _section(QStringLiteral("范围"), _subfieldColumn);
    layout->addWidget(_subfieldSection);
    layout->addWidget(_section(QStringLiteral("考试时长（分钟）"), _durationChips()));
    layout->addWidget(_section(QStringLiteral("及格线"), _passLineField()));
    _composition = new WrappedText(QString(), theme::font(14), theme::black(0.70), 1.5);
    _composition->setObjectName(QStringLiteral("timedExamComposition"));
    auto* compositionLayout = new QVBoxLayout;
    compositionLayout->addWidget(_composition);
    layout->addWidget(_section(QStringLiteral("试卷"), compositionLayout));
    layout->addSpacing(8);
    _startButton = new FilledButton(QStringLiteral("开始考试"), theme::rgb(theme::accent));
    _startButton->setObjectName(QStringLiteral("timedExamStartButton"));
    _startButton->setFixedHeight(44);
    _startButton->setCornerRadius(22);
    _startButton->setLabelFont(theme::font(16, QFont::Medium));
    // _start() is a coroutine and a click handler can't await it, so it is handed to
    // startDetached.
    connect(_startButton, &QAbstractButton::clicked, this,
            [this] { startDetached(_start(), QStringLiteral("timed exam start")); });
    layout->addWidget(_startButton);
    layout->addStretch(1);

    auto* pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    pageLayout->addWidget(titleBar);
    pageLayout->addWidget(scrollingColumn(column, QStringLiteral("timedExamSetupScroll")), 1);

    // The bank may finish loading or be replaced while this page is open. Redrawing the preview
    // then changes the loading text to real counts and enables the button if the scope has
    // questions.
    connect(&QuestionBankService::instance(), &Observable::changed, this, [this] {
        if (isStillShown()) {
            _updateComposition();
        }
    });
    // Both calls need the widgets built above: the first sets the visibility of _subfieldSection,
    // the second writes to _composition and _startButton.
    _rebuildSubfields();
    _updateComposition();
}

// The content layout arrives without a parent. Adding it to the card's column gives it one, and
// its widgets then become children of the card.
QWidget* TimedExamSetupPage::_section(const QString& title, QLayout* content) {
    auto* card = new Card;
    QVBoxLayout* column = card->content();
    column->setSpacing(10);
    column->addWidget(textLabel(title, theme::font(15, QFont::DemiBold), theme::black(0.87)));
    column->addLayout(content);
    return card;
}

QLayout* TimedExamSetupPage::_subjectChips() {
    auto* row = chipRow();
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (const TrainingSubject subject : {TrainingSubject::legal, TrainingSubject::professional}) {
        auto* chip = new ChoiceChip(trainingSubjectLabel(subject));
        chip->setObjectName(QStringLiteral("timedExamSubject_") + trainingSubjectName(subject));
        chip->setChecked(subject == _choices.subject);
        // The enum value serves as the button id, which lets the toggle handler cast the id
        // straight back to a subject.
        group->addButton(chip, static_cast<int>(subject));
        row->addWidget(chip);
    }
    row->addStretch(1);
    // Connected after the initial chip is checked, so building the row doesn't run the handler.
    // One change in an exclusive group emits two signals, one for the chip switched off and one
    // for the chip switched on; testing checked leaves a single update.
    connect(group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked && isStillShown()) {
            _choices.subject = static_cast<TrainingSubject>(id);
            _rebuildSubfields();
            _updateComposition();
        }
    });
    return row;
}

QLayout* TimedExamSetupPage::_durationChips() {
    auto* row = chipRow();
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (const int minutes : TimedExamChoices::durations()) {
        auto* chip = new ChoiceChip(QString::number(minutes));
        chip->setObjectName(QStringLiteral("timedExamDuration_%1").arg(minutes));
        chip->setAccessibleName(QStringLiteral("%1 分钟").arg(minutes));
        // A remembered duration that is not among durations() leaves every chip unchecked, and
        // _choices keeps that duration until a chip is picked.
        chip->setChecked(minutes == _choices.durationMinutes);
        // The minutes are the button id, so the handler can store the id unchanged.
        group->addButton(chip, minutes);
        row->addWidget(chip);
    }
    row->addStretch(1);
    connect(group, &QButtonGroup::idToggled, this, [this](int minutes, bool checked) {
        if (checked) {
            _choices.durationMinutes = minutes;
        }
    });
    return row;
}

QLayout* TimedExamSetupPage::_passLineField() {
    auto* row = chipRow();
    _passLine = new QSpinBox;
    _passLine->setObjectName(QStringLiteral("timedExamPassLine"));
    _passLine->setAccessibleName(QStringLiteral("及格线（百分比）"));
    // The range has to come before the value: a spin box starts with a maximum of 99 and would cut
    // a remembered 100 down to it.
    _passLine->setRange(1, 100);
    _passLine->setSuffix(QStringLiteral(" %"));
    _passLine->setValue(_choices.passPercent);
    _passLine->setFont(theme::font(15));
    _passLine->setFixedHeight(36);
    _passLine->setMinimumWidth(96);
    connect(_passLine, &QSpinBox::valueChanged, this,
            [this](int percent) { _choices.passPercent = percent; });
    row->addWidget(_passLine);
    row->addWidget(centredText(QStringLiteral("答对的比例达到此线即为通过"), theme::font(12),
                               theme::black(0.54)));
    row->addStretch(1);
    return row;
}

// Shows the subfield section for the professional subject only. The chips are built once, on the
// first call that needs them; later calls find _subfieldGroup set and change nothing but
// visibility, so a chosen chip survives a switch to the other subject and back.
void TimedExamSetupPage::_rebuildSubfields() {
    const bool professional = _choices.subject == TrainingSubject::professional;
    _subfieldSection->setVisible(professional);
    if (!professional || _subfieldGroup) {
        return;
    }
    _subfieldGroup = new QButtonGroup(this);
    _subfieldGroup->setExclusive(true);
    const auto addChip = [this](const QString& title, const QString& name, int id, bool checked) {
        auto* chip = new ChoiceChip(title);
        chip->setObjectName(name);
        chip->setChecked(checked);
        _subfieldGroup->addButton(chip, id);
        _subfieldColumn->addWidget(chip, 0, Qt::AlignLeft);
    };
    // The remembered subfield may no longer be part of the selected scope. Its id is then cleared,
    // which stands for the whole subject.
    bool chosenFound = false;
    for (int index = 0; index < _subfields.size(); ++index) {
        chosenFound = chosenFound || _subfields.at(index).id() == _choices.subfieldId;
    }
    if (!chosenFound) {
        _choices.subfieldId.clear();
    }
    addChip(QStringLiteral("整个科目"), QStringLiteral("timedExamSubfield_all"), wholeSubjectId,
            _choices.subfieldId.isEmpty());
    // These chips use their position in _subfields as id. That list is filled by the constructor
    // and not changed afterwards, so a position keeps pointing to the same node.
    for (int index = 0; index < _subfields.size(); ++index) {
        const ExamScopeNode& node = _subfields.at(index);
        addChip(node.name(), QStringLiteral("timedExamSubfield_") + node.id(), index,
                node.id() == _choices.subfieldId);
    }
    connect(_subfieldGroup, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked && isStillShown()) {
            _choices.subfieldId = id == wholeSubjectId ? QString() : _subfields.at(id).id();
            _updateComposition();
        }
    });
}

TimedExamSetup TimedExamSetupPage::_setup() const {
    TimedExamSetup setup;
    setup.subject = _choices.subject;
    setup.durationMinutes = _choices.durationMinutes;
    setup.passPercent = _choices.passPercent;
    // The subfield id stays in _choices while the other subject is selected, so it is applied for
    // the professional subject only. An id that matches no node, such as the empty one, leaves
    // setup.subfield unset.
    if (_choices.subject == TrainingSubject::professional) {
        for (const ExamScopeNode& node : _subfields) {
            if (node.id() == _choices.subfieldId) {
                setup.subfield = node;
            }
        }
    }
    return setup;
}

// Draws a complete paper just to count its questions by type, then discards it. _start() passes on
// the setup, not these questions.
void TimedExamSetupPage::_updateComposition() {
    const QuestionBankService& bank = QuestionBankService::instance();
    const DrawnTimedExam drawn =
        drawTimedExam(bank.bank(), AppSettingsService::instance().selectedScopeIds(), _setup());
    const bool ready = !bank.isLoading() && !drawn.questions.isEmpty();
    _composition->setText(bank.isLoading() ? QStringLiteral("题库加载中，请稍候")
                                           : compositionText(paperComposition(drawn.questions)));
    // With _starting tested too, a bank notification that arrives while the page is being replaced
    // can't enable the button again.
    _startButton->setEnabled(ready && !_starting);
}

QCoro::Task<> TimedExamSetupPage::_start() {
    Navigator* navigator = Navigator::of(this);
    if (!navigator || _starting || !isStillShown()) {
        co_return;
    }
    TimedExamService& exams = TimedExamService::instance();
    try {
        // Saved before the attempt is started, so the choices are kept even when no paper can be
        // drawn.
        exams.rememberChoices(_choices);
        // An attempt that is already open is continued as it is: start() is skipped and the
        // choices made here don't alter it.
        if (!exams.hasAttempt() && !exams.start(_setup())) {
            if (MessageBar* bar = MessageBar::of(this)) {
                bar->showMessage(QStringLiteral("当前范围暂无题目，无法组卷"));
            }
            co_return;
        }
    } catch (const std::exception& failure) {
        if (MessageBar* bar = MessageBar::of(this)) {
            bar->showMessage(QString::fromUtf8(failure.what()));
        }
        co_return;
    }
    // Set only once an attempt exists, so the failed exits above leave the page ready for another
    // try. From here on, a second click ends at the first check of _start().
    _starting = true;
    co_await navigator->replace(this, buildPageOrShowError([] { return new TimedExamPage; }),
                                Route::page);
}

} // namespace veyra
