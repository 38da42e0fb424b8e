/*
 * Builds a read-only page out of one set of counts fetched from the question bank service while
 * the page is being constructed. The body is either a hint that no scope is chosen or a scrolling
 * column: a summary card, then one card per scope, with the numbers passed to the cards as they
 * are built. Nothing is kept for a later update, so showing the page again refreshes only the back
 * button, whose look depends on how the navigator opened the page.
 */
#include "pages/question_bank_stats_page.h"

#include "services/question_bank_service.h"
#include "theme.h"
#include "utils/percent_text.h"
#include "widgets/buttons.h"
#include "widgets/card.h"
#include "widgets/divider.h"
#include "widgets/navigator.h"
#include "widgets/overlay_scroll_bar.h"
#include "widgets/text_label.h"
#include "widgets/title_bar.h"
#include "widgets/wrapped_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace veyra {

namespace {

constexpr int listMargin = 16;
constexpr int gapAfterSummary = 12;
constexpr int gapAfterScopeCard = 12;
constexpr int typeLabelWidth = 56;

// Flat white panel shared by both kinds of card; only the padding differs, 16 for the summary and
// 14 for a scope. Spacing between cards is left to the page's column, hence the zero margin.
Card::Style panelStyle(int padding) {
    Card::Style style;
    style.cornerRadius = 12;
    style.elevation = 0;
    style.margin = 0;
    style.padding = QMargins(padding, padding, padding, padding);
    style.background = Qt::white;
    return style;
}

// The whole bank: its size, then the two subjects with their shares.
class SummaryCard : public Card {
public:
    explicit SummaryCard(const QuestionBankStats& stats) : Card(panelStyle(16)) {
        setObjectName(QStringLiteral("statsSummaryCard"));
        const QColor text = theme::black(0.87);
        content()->addWidget(wrappedTextLabel(
            QStringLiteral("题库总题数：%1 题").arg(stats.totalCount),
            theme::font(16, QFont::DemiBold), text, QStringLiteral("statsTotalText")));
        content()->addSpacing(8);
        // Both share texts come from the legal count and the total alone; the professional count
        // is used only for its own number in the line below. The last % in those lines is no
        // placeholder, as no digit follows it.
        const SubjectShareTexts shares = subjectShareTexts(stats.legalCount, stats.totalCount);
        content()->addWidget(shareLine(
            QStringLiteral("法律法规：%1 题（%2%）").arg(stats.legalCount).arg(shares.legal),
            QStringLiteral("statsLegalText")));
        content()->addWidget(shareLine(QStringLiteral("专业能力：%1 题（%2%）")
                                           .arg(stats.professionalCount)
                                           .arg(shares.professional),
                                       QStringLiteral("statsProfessionalText")));
    }

private:
    static QWidget* shareLine(const QString& text, const QString& objectName) {
        auto* line = new WrappedText(text, theme::font(14), theme::black(0.87), 1.6);
        line->setObjectName(objectName);
        return line;
    }
};

// One selected scope: its title, its counts by question type and their sum.
// A question type's name in the column before its count: 56 wide, so that the counts line up,
// or as wide as the longest name needs when the text is drawn larger.
class TypeLabel : public QLabel {
public:
    explicit TypeLabel(const QString& text) : QLabel(text) {
        setFont(theme::font(14));
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, theme::rgb(theme::grey));
        setPalette(palette);
        // Called directly as well, because setFont sends a font change only when the font really
        // differs from the one in use.
        _fitWidth();
    }

protected:
    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        // A later font change makes the text wider or narrower, so the fixed width has to be
        // worked out again or a larger font would be cut off.
        if (event->type() == QEvent::FontChange) {
            _fitWidth();
        }
    }

private:
    // Measures the same longest name whatever this label says, so that all labels in one font get
    // equal widths. With 4 spare, a name 42 wide gives 46 and the width stays 56; a name 70 wide
    // gives 74.
    void _fitWidth() {
        setFixedWidth(std::max(typeLabelWidth,
                               fontMetrics().horizontalAdvance(QStringLiteral("不定项")) + 4));
    }
};

// Index is the position in the scope list and goes only into the object name, so the first card is
// statsScopeCard0. The four types are always listed, even with a count of zero.
class ScopeCard : public Card {
public:
    ScopeCard(const ScopeItemStats& item, int index) : Card(panelStyle(14)) {
        setObjectName(QStringLiteral("statsScopeCard%1").arg(index));
        content()->addWidget(wrappedTextLabel(item.title, theme::font(15, QFont::DemiBold),
                                              theme::black(0.87),
                                              QStringLiteral("scopeCardTitle")));
        content()->addSpacing(10);
        _typeRow(QStringLiteral("single"), QStringLiteral("单选"), item.singleCount);
        _typeRow(QStringLiteral("multiple"), QStringLiteral("多选"), item.multipleCount);
        _typeRow(QStringLiteral("indefinite"), QStringLiteral("不定项"), item.indefiniteCount);
        _typeRow(QStringLiteral("judge"), QStringLiteral("判断"), item.judgeCount);
        content()->addWidget(new Divider(20));
        // The sum of the four lines above, as shown.
        const int sum =
            item.singleCount + item.multipleCount + item.indefiniteCount + item.judgeCount;
        content()->addWidget(wrappedTextLabel(
            QStringLiteral("该项合计：%1 题").arg(sum), theme::font(14, QFont::DemiBold),
            theme::rgb(theme::accent), QStringLiteral("scopeCardSum")));
    }

private:
    // Adds one line to the card. The key only forms the object names of the two labels; the
    // visible text is the label and the count. The name keeps its fixed width while the count,
    // with stretch 1, takes the rest of the row.
    void _typeRow(const QString& key, const QString& label, int count) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto* name = new TypeLabel(label);
        name->setObjectName(QStringLiteral("typeLabel_") + key);
        row->addWidget(name);
        QLabel* value = wrappedTextLabel(QStringLiteral("%1 题").arg(count), theme::font(14),
                                         theme::black(0.87), QStringLiteral("typeCount_") + key);
        row->addWidget(value, 1);
        content()->addLayout(row);
        content()->addSpacing(4);
    }
};

} // namespace

QuestionBankStatsPage::QuestionBankStatsPage(QWidget* parent)
    : Page(parent), _titleBar(new TitleBar(QStringLiteral("当前题库"))),
      _back(new IconButton(Glyph::arrowBack, QStringLiteral("返回"))) {
    setObjectName(QStringLiteral("questionBankStatsPage"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme::rgb(theme::pageBackground));
    setPalette(palette);

    _back->setObjectName(QStringLiteral("statsBackButton"));
    connect(_back, &QAbstractButton::clicked, this, &QuestionBankStatsPage::_close);
    _titleBar->setLeading(_back);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_titleBar);
    // Stretch 1 gives the body all the height the title bar leaves. The statistics are read inside
    // this call, once for the life of the page.
    layout->addWidget(_buildBody(), 1);
}

// The route is looked up here rather than in the constructor, since the page has no place on a
// navigator's stack until it has been built and pushed. Without a navigator the ordinary arrow is
// used.
void QuestionBankStatsPage::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    // Opened as a full-screen dialog instead, the way back is the close sign.
    const Navigator* navigator = Navigator::of(this);
    const bool dialog = navigator && navigator->routeOf(this) == Route::fullScreenDialog;
    _back->setGlyph(dialog ? Glyph::close : Glyph::arrowBack);
    _back->setAccessibleName(dialog ? QStringLiteral("关闭") : QStringLiteral("返回"));
    // Read back from the accessible name, so it must come after that is set; the two then cannot
    // differ.
    _back->setToolTip(_back->accessibleName());
}

QWidget* QuestionBankStatsPage::_buildBody() {
    const QuestionBankStats stats = QuestionBankService::instance().statsForSelectedScope();
    // No scopes means no selection to report on, so the hint replaces the whole list, summary
    // included.
    if (stats.scopes.isEmpty()) {
        QLabel* empty =
            wrappedTextLabel(QStringLiteral("请先在「我的」中设置考试范围"), theme::font(14),
                             theme::black(0.87), QStringLiteral("statsEmptyText"));
        empty->setAlignment(Qt::AlignCenter);
        auto* holder = new QWidget;
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(listMargin, 0, listMargin, 0);
        column->addWidget(empty);
        return holder;
    }

    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("statsList"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(listMargin, listMargin, listMargin, listMargin);
    column->setSpacing(0);
    column->addWidget(new SummaryCard(stats));
    column->addSpacing(gapAfterSummary);
    for (int index = 0; index < stats.scopes.size(); ++index) {
        column->addWidget(new ScopeCard(stats.scopes[index], index));
        // The gap follows the last card too, so 12 plus the bottom margin of 16 leaves at least 28
        // under it.
        column->addSpacing(gapAfterScopeCard);
    }
    // Takes up spare height, so that a short list stays at the top instead of having its cards
    // stretched.
    column->addStretch(1);

    return scrollingColumn(list, QStringLiteral("statsScroll"));
}

// Does nothing when the page is not inside a navigator.
void QuestionBankStatsPage::_close() {
    if (Navigator* navigator = Navigator::of(this)) {
        navigator->pop(this);
    }
}

} // namespace veyra
