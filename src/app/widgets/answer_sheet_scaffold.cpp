/*
 * Builds the answer sheet page: a title bar, a scrolling body with statistics, legend and cell
 * grid, and below it a finish button when the inputs ask for one. The inputs are moved into the
 * page, which builds the sections from them and calls their callbacks on taps. Statistics and
 * legend are built once, while setCells() can swap the grid for another. Focus goes to the grid
 * when the page is first shown with cells.
 */
#include "widgets/answer_sheet_scaffold.h"

#include "theme.h"
#include "widgets/buttons.h"
#include "widgets/navigator.h"
#include "widgets/title_bar.h"
#include "widgets/wrapped_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace veyra {

namespace {

QLabel* text(const QString& content, const QFont& font, const QColor& color,
             const char* name = nullptr) {
    auto* label = new QLabel(content);
    if (name) {
        label->setObjectName(QString::fromLatin1(name));
    }
    label->setFont(font);
    // Starts from the label's own palette and changes the text colour alone. The label has no
    // parent until it is added to a layout.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// A rounded panel with an optional 1-wide border.
class Panel : public QWidget {
public:
    Panel(QColor fill, QColor border, qreal radius)
        : _fill(fill), _border(border), _radius(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset centres the 1-wide border on whole pixels, which keeps it sharp and
        // inside the widget.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), _radius, _radius);
        painter.fillPath(shape, _fill);
        // A fully transparent border means none, as the white statistic boxes use it.
        if (_border.alpha() > 0) {
            painter.setPen(QPen(_border, 1));
            painter.drawPath(shape);
        }
    }

private:
    QColor _fill;
    QColor _border;
    qreal _radius;
};

// The four swatches and their labels in a row that wraps when the width runs out.
class Legend : public QWidget {
public:
    Legend() {
        setObjectName(QStringLiteral("answerSheetLegend"));
        // Has to be the font the text is measured with: _place() takes its metrics from font().
        setFont(theme::font(12));
        setSizePolicy(heightForWidthPolicy());
        // The entries are painted, not labels, so a screen reader learns of them through this name
        // alone.
        setAccessibleName(QStringLiteral("图例：绿色正确，红色错误，灰色未答，浅蓝当前题"));
    }

    bool hasHeightForWidth() const override { return true; }
    // The entry list is fixed and not empty, so back() is valid. QRect::bottom() is the last row
    // inside the rectangle, hence the + 1.
    int heightForWidth(int width) const override { return _place(width).back().bottom() + 1; }
    QSize sizeHint() const override { return {358, heightForWidth(358)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The same placement gives the height and the painting, so the rows drawn match the space
        // reserved.
        const QList<QRect> places = _place(width());
        for (qsizetype index = 0; index < entries().size(); ++index) {
            const QRect place = places[index];
            const QRectF swatch(place.left(), place.center().y() - 7 + 0.5, 14, 14);
            QPainterPath shape;
            shape.addRoundedRect(swatch, 3, 3);
            painter.fillPath(shape, theme::rgb(entries()[index].second));
            painter.setPen(theme::rgb(0xFF616161));
            painter.drawText(
                QRect(place.left() + 20, place.top(), place.width() - 20, place.height()),
                Qt::AlignLeft | Qt::AlignVCenter, entries()[index].first);
        }
    }

private:
    static const QList<std::pair<QString, QRgb>>& entries() {
        static const QList<std::pair<QString, QRgb>> list = {
            {QStringLiteral("正确"), 0xFFC8E6C9},
            {QStringLiteral("错误"), 0xFFFFCDD2},
            {QStringLiteral("未答"), 0xFFEEEEEE},
            {QStringLiteral("当前题"), 0x334A9FE8},
        };
        return list;
    }

    // Where each entry goes at `width`: left to right, 20 apart, onto the next line when full.
    QList<QRect> _place(int width) const {
        const QFontMetrics metrics(font());
        const int lineHeight = std::max(18, metrics.height());
        QList<QRect> places;
        int x = 0;
        int y = 0;
        for (const auto& [label, color] : entries()) {
            // The first 20 hold the swatch of 14 and a gap of 6, the offset at which paintEvent()
            // starts the label.
            const int entryWidth = 20 + metrics.horizontalAdvance(label);
            // The first entry of a line stays there even if it is too wide. With labels 24, 24, 24
            // and 36 wide, the entries start at 0, 64, 128 and 192; at width 200 the last would
            // end at 248, so it moves to the next line.
            if (x > 0 && x + entryWidth > width) {
                x = 0;
                y += lineHeight + 6;
            }
            places.append(QRect(x, y, entryWidth, lineHeight));
            x += entryWidth + 20;
        }
        return places;
    }
};

} // namespace

AnswerSheetScaffold::AnswerSheetScaffold(AnswerSheetInputs inputs, QWidget* parent)
    : Page(parent), _inputs(std::move(inputs)) {
    setObjectName(QStringLiteral("answerSheet"));
    setAutoFillBackground(true);
    auto* titleBar = new TitleBar(QStringLiteral("答题卡"));
    auto* back = new IconButton(Glyph::arrowBack, QStringLiteral("返回"));
    back->setObjectName(QStringLiteral("answerSheetBackButton"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        // Looked up at the click, so the page need not be inside a navigator while it is being
        // built; without one the click does nothing.
        if (Navigator* navigator = Navigator::of(this)) {
            navigator->pop(this);
        }
    });
    titleBar->setLeading(back);

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("answerSheetBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(_buildStatistics());
    column->addWidget(_buildLegend());
    // An optional widget supplied with the inputs; adding it to the layout makes the body its
    // parent.
    if (_inputs.aboveCells) {
        column->addWidget(_inputs.aboveCells);
    }
    _grid = _buildGrid(_inputs.itemCount, _inputs.cellDataFor, _inputs.focusedCell);
    column->addWidget(_grid);
    // Takes up the spare height of a tall window, so the sections stay together at the top.
    column->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("answerSheetScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the viewport's width, which the legend and grid need in order to wrap;
    // their height then decides how far it scrolls.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which turns this property on. Otherwise the body would paint
    // its own background over the page's.
    body->setAutoFillBackground(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleBar);
    layout->addWidget(scroll, 1);
    // Both are needed: a sheet opened from completion but without a finish callback shows no
    // button, so the click handler can call it unchecked.
    if (_inputs.fromCompletion && _inputs.onFinish) {
        auto* finish = new FilledButton(QStringLiteral("完成"), theme::rgb(theme::accent));
        finish->setObjectName(QStringLiteral("answerSheetFinishButton"));
        finish->setFixedHeight(48);
        finish->setCornerRadius(8);
        finish->setLabelFont(theme::font(16, QFont::Medium));
        connect(finish, &QAbstractButton::clicked, this, [this] { _inputs.onFinish(); });
        auto* bottom = new QVBoxLayout;
        bottom->setContentsMargins(16, 8, 16, 16);
        bottom->addWidget(finish);
        layout->addLayout(bottom);
        _finish = finish;
    }
}

QWidget* AnswerSheetScaffold::_buildStatistics() {
    auto* panel = new Panel(theme::rgb(0xFFF8FAFC), theme::rgb(0xFFEEEEEE), 12);
    panel->setObjectName(QStringLiteral("answerSheetStatistics"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(10);
    column->addWidget(
        text(_inputs.title, theme::font(13), theme::rgb(theme::grey), "answerSheetTitle"));

    auto* blocks = new QHBoxLayout;
    blocks->setSpacing(10);
    // Adds one captioned value in a white box. The equal stretch of 1 gives the boxes the same
    // share of the width.
    const auto block = [&blocks](const QString& caption, const QString& value, QRgb color,
                                 const char* name) {
        auto* box = new Panel(Qt::white, Qt::transparent, 8);
        auto* inner = new QVBoxLayout(box);
        inner->setContentsMargins(8, 10, 8, 10);
        inner->setSpacing(4);
        QLabel* captionText = text(caption, theme::font(12), theme::rgb(theme::grey));
        captionText->setAlignment(Qt::AlignCenter);
        QLabel* valueText = text(value, theme::font(16, QFont::Bold), theme::rgb(color), name);
        valueText->setAlignment(Qt::AlignCenter);
        // Joins caption and value, as in "正确 12", since the number alone would tell a screen
        // reader nothing.
        valueText->setAccessibleName(caption + QLatin1Char(' ') + value);
        inner->addWidget(captionText);
        inner->addWidget(valueText);
        blocks->addWidget(box, 1);
    };
    block(QStringLiteral("已答题"),
          QStringLiteral("%1 / %2").arg(_inputs.answeredCount).arg(_inputs.totalCount),
          theme::accent, "answeredValue");
    block(QStringLiteral("正确"), QString::number(_inputs.correctCount), 0xFF388E3C,
          "correctValue");
    block(QStringLiteral("错误"), QString::number(_inputs.wrongCount), 0xFFD32F2F, "wrongValue");
    column->addLayout(blocks);

    column->addWidget(text(QStringLiteral("正确率：") + _inputs.accuracyText,
                           theme::font(15, QFont::DemiBold), theme::black(0.87),
                           "answerSheetAccuracy"));
    // The line is left out when nothing is unanswered.
    if (_inputs.unansweredCount > 0) {
        column->addWidget(text(QStringLiteral("未作答：%1 题").arg(_inputs.unansweredCount),
                               theme::font(13), theme::rgb(theme::grey), "unansweredText"));
    }
    return panel;
}

QWidget* AnswerSheetScaffold::_buildLegend() {
    return new Legend;
}

AnswerSheetGrid*
AnswerSheetScaffold::_buildGrid(int itemCount, std::function<AnswerSheetCellData(int)> cellDataFor,
                                int focusedCell) {
    auto* grid = new AnswerSheetGrid(itemCount, std::move(cellDataFor));
    // The grid has no parent yet, so this sets the cell but cannot scroll to it; showEvent() does
    // that later for the first grid.
    grid->setFocusedCell(focusedCell);
    connect(grid, &AnswerSheetGrid::cellTapped, this, [this, grid](int place) {
        if (_inputs.onCellTap) {
            // Translates the place in the grid to the question's own index. On a sheet of selected
            // questions place 0 may stand for index 6, and the callback gets 6.
            _inputs.onCellTap(grid->cellData(place).index);
        }
    });
    return grid;
}

void AnswerSheetScaffold::setCells(int itemCount,
                                   std::function<AnswerSheetCellData(int)> cellDataFor,
                                   int focusedCell) {
    // A new grid rather than a changed one: its screen-reader children are made afresh.
    AnswerSheetGrid* old = _grid;
    _grid = _buildGrid(itemCount, std::move(cellDataFor), focusedCell);
    // Puts the new grid at the old one's position, between the legend and the stretch.
    old->parentWidget()->layout()->replaceWidget(old, _grid);
    // Read before hide(), because hiding a widget takes its focus away.
    const bool hadFocus = old->hasFocus();
    old->hide();
    // Deferred, because setCells() may be running inside a signal of the old grid, which must
    // survive until that returns.
    old->deleteLater();
    if (hadFocus) {
        _grid->setFocus(Qt::OtherFocusReason);
    }
}

void AnswerSheetScaffold::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    // The keyboard starts on the shown question's cell, not on the back arrow.
    if (!_focusPlaced && _inputs.itemCount > 0) {
        // Done once: when the page is shown again, for instance after another page covered it, the
        // focus stays where the user left it.
        _focusPlaced = true;
        _grid->setFocus(Qt::OtherFocusReason);
        // Far down a long list the shown question's cell comes into view, once the body is
        // laid out.
        QMetaObject::invokeMethod(
            _grid, [grid = _grid] { grid->scrollToFocusedCell(); }, Qt::QueuedConnection);
    }
}

} // namespace veyra
