/*
 * Shows the progress of the running attempt as a line of counts, a colour legend and a grid with
 * one cell per question. The counts are read from TimedExamService once, at construction, while
 * the grid asks cellData() for the look of each cell. Tapping a cell pops the page with that index
 * as the result, whereas the back button pops it without one. When there is no attempt, the totals
 * are zero and the grid is built for zero questions.
 */
#include "pages/timed_exam_sheet_page.h"

#include "services/timed_exam_service.h"
#include "theme.h"
#include "widgets/answer_sheet_grid.h"
#include "widgets/buttons.h"
#include "widgets/navigator.h"
#include "widgets/overlay_scroll_bar.h"
#include "widgets/text_label.h"
#include "widgets/title_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace veyra {

namespace {

constexpr QRgb answeredFill = 0xFFD6E8FA;
constexpr QRgb answeredText = 0xFF1565C0;
constexpr QRgb unansweredFill = 0xFFEEEEEE;
// The top byte is alpha: 0xDD is 221 of 255, about 0.87. theme::rgb() keeps it, so this text is a
// translucent black.
constexpr QRgb unansweredText = 0xDD000000;
constexpr QRgb flagOrange = 0xFFEF6C00;

// A legend's sample of a cell: its fill, an optional ring, an optional flag corner.
class Swatch : public QWidget {
public:
    Swatch(QColor fill, QColor border, bool flagCorner)
        : _fill(fill), _border(border), _flagCorner(flagCorner) {
        setFixedSize(16, 16);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // Insetting by half a pixel turns the 16 by 16 widget into a 15 by 15 shape whose edges
        // run through pixel centres.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        painter.fillPath(shape, _fill);
        // Qt::transparent has alpha 0, which is how a caller asks for a sample without a ring.
        if (_border.alpha() > 0) {
            painter.setPen(QPen(_border, 1.5));
            painter.drawPath(shape);
        }
        // The triangle has its corners at (8, 0), (16, 0) and (16, 8). Intersecting it with the
        // shape keeps the orange from spilling past the rounded corner.
        if (_flagCorner) {
            QPainterPath triangle;
            triangle.moveTo(width() - 8, 0);
            triangle.lineTo(width(), 0);
            triangle.lineTo(width(), 8);
            triangle.closeSubpath();
            painter.fillPath(triangle.intersected(shape), theme::rgb(flagOrange));
        }
    }

private:
    QColor _fill;
    QColor _border;
    bool _flagCorner;
};

// The item is returned without a parent; the legend row it is added to gives it one. Swatch and
// label belong to the item through its layout.
QWidget* legendItem(QColor fill, QColor border, const QString& word, bool flagCorner = false) {
    auto* item = new QWidget;
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new Swatch(fill, border, flagCorner));
    row->addWidget(textLabel(word, theme::font(12), theme::black(0.70)));
    return item;
}

} // namespace

// Reads the service on each call, so a cell reflects the attempt as it is when asked. Colours tell
// whether a question is answered, and the cell state tells only whether it is the current one. An
// answered question elsewhere therefore carries AnswerCellState::unanswered together with the
// answered colours.
AnswerSheetCellData TimedExamSheetPage::cellData(int index, int currentIndex) {
    const TimedExamService& exams = TimedExamService::instance();
    const bool answered = exams.hasAttempt() && exams.attempt().isAnswered(index);
    AnswerSheetCellData look{index,
                             theme::rgb(answered ? answeredFill : unansweredFill),
                             theme::rgb(answered ? answeredText : unansweredText),
                             index == currentIndex ? AnswerCellState::current
                                                   : AnswerCellState::unanswered,
                             QString(),
                             exams.hasAttempt() && exams.attempt().isFlagged(index)};
    look.stateName = answered ? QStringLiteral("已答") : QStringLiteral("未答");
    // The spoken state adds the position to the progress: an answered current question reads "已答
    // 当前题", so neither fact depends on colour alone.
    if (index == currentIndex) {
        look.stateName += QStringLiteral(" 当前题");
    }
    return look;
}

TimedExamSheetPage::TimedExamSheetPage(int currentIndex, QWidget* parent) : Page(parent) {
    setObjectName(QStringLiteral("timedExamSheetPage"));
    setAutoFillBackground(true);
    const TimedExamService& exams = TimedExamService::instance();
    auto* titleBar = new TitleBar(QStringLiteral("答题卡"));
    auto* back = new IconButton(Glyph::arrowBack, QStringLiteral("返回"));
    back->setObjectName(QStringLiteral("timedExamSheetBackButton"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (Navigator* navigator = Navigator::of(this)) {
            navigator->pop(this);
        }
    });
    titleBar->setLeading(back);

    // Without an attempt all three counts fall back to 0, since attempt() is read only after
    // hasAttempt().
    const int total = exams.hasAttempt() ? exams.attempt().questionCount() : 0;
    const int answered = exams.hasAttempt() ? exams.attempt().answeredCount() : 0;
    const int flagged = exams.hasAttempt() ? exams.attempt().flaggedCount() : 0;
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("timedExamSheetColumn"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 16, 16, 24);
    layout->setSpacing(12);
    // Unanswered is derived: 50 questions with 32 answered give 18. Flagged is counted separately,
    // because a flagged question may be answered or not, so the last three numbers need not add up
    // to the total.
    QLabel* counts = wrappedTextLabel(QStringLiteral("共 %1 题　已答 %2 题　未答 %3 题　标记 %4 题")
                                          .arg(total)
                                          .arg(answered)
                                          .arg(total - answered)
                                          .arg(flagged),
                                      theme::font(14, QFont::Medium), theme::black(0.87),
                                      QStringLiteral("timedExamSheetCounts"));
    layout->addWidget(counts);
    auto* legend = new QWidget;
    legend->setObjectName(QStringLiteral("timedExamSheetLegend"));
    legend->setAccessibleName(
        QStringLiteral("图例：浅蓝已答，灰色未答，橙色角标已标记，蓝框当前题"));
    auto* legendRow = new QHBoxLayout(legend);
    legendRow->setContentsMargins(0, 0, 0, 0);
    legendRow->setSpacing(14);
    legendRow->addWidget(
        legendItem(theme::rgb(answeredFill), Qt::transparent, QStringLiteral("已答")));
    legendRow->addWidget(
        legendItem(theme::rgb(unansweredFill), Qt::transparent, QStringLiteral("未答")));
    // The corner is what marks a flag. The grey fill is only this sample's background, as a
    // flagged cell keeps the fill of its answered state.
    legendRow->addWidget(
        legendItem(theme::rgb(unansweredFill), Qt::transparent, QStringLiteral("已标记"), true));
    legendRow->addWidget(
        legendItem(Qt::white, theme::rgb(theme::accent), QStringLiteral("当前题")));
    legendRow->addStretch(1);
    layout->addWidget(legend);
    // currentIndex is captured by value, so the highlighted question stays the same for the life
    // of the page.
    _grid = new AnswerSheetGrid(
        total, [currentIndex](int index) { return cellData(index, currentIndex); });
    _grid->setObjectName(QStringLiteral("timedExamSheetGrid"));
    _grid->setAccessibleName(QStringLiteral("答题卡"));
    _grid->setFocusedCell(currentIndex);
    // The index goes back to whoever pushed this page, which can then move to that question. The
    // isStillShown() check ignores taps once the page no longer counts as shown.
    connect(_grid, &AnswerSheetGrid::cellTapped, this, [this](int index) {
        if (Navigator* navigator = Navigator::of(this); navigator && isStillShown()) {
            navigator->pop(this, index);
        }
    });
    layout->addWidget(_grid);
    layout->addStretch(1);

    auto* pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    pageLayout->addWidget(titleBar);
    pageLayout->addWidget(scrollingColumn(column, QStringLiteral("timedExamSheetScroll")), 1);
}

void TimedExamSheetPage::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    // The keyboard starts on the shown question's cell.
    if (!_focusPlaced && _grid) {
        _focusPlaced = true;
        _grid->setFocus(Qt::OtherFocusReason);
        _grid->scrollToFocusedCell();
    }
}

} // namespace veyra
