#include "widgets/timed_exam_trend_chart.h"

#include "theme.h"
#include "utils/percent_text.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace veyra {

namespace {

constexpr QRgb passLineColor = 0xFFFF9800;
constexpr QRgb passedColor = 0xFF43A047;
constexpr QRgb failedColor = 0xFFD32F2F;

constexpr int gridStep = 20;
constexpr qreal labelGap = 6;
constexpr qreal dotRadius = 4;
// Around each dot, in the card's white, so that the dot stands apart from the line through it.
constexpr qreal dotRingWidth = 1.5;
constexpr qreal lineWidth = 2;
// The first and last dots keep clear of the plot's ends, so that neither is cut in half.
constexpr qreal horizontalInset = dotRadius + dotRingWidth + 2;

QFont scaleFont() {
    return theme::font(10);
}

QString percentText(double percent) {
    return tenthsText(std::llround(percent * 10)) + QLatin1Char('%');
}

// A chart is a picture to screen readers rather than an anonymous client area.
QAccessibleInterface* chartFactory(const QString&, QObject* object) {
    if (auto* chart = qobject_cast<TimedExamTrendChart*>(object)) {
        return new QAccessibleWidget(chart, QAccessible::Chart);
    }
    return nullptr;
}

} // namespace

TimedExamTrendChart::TimedExamTrendChart(QWidget* parent) : QWidget(parent) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&chartFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setObjectName(QStringLiteral("timedExamTrendChart"));
    setAccessibleName(QStringLiteral("成绩趋势"));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(chartHeight);
    _updateDescription();
}

void TimedExamTrendChart::setScores(const QList<double>& percents, int passPercent) {
    QList<double> kept;
    // From the newest back, so that a long history costs no more than the shown part.
    for (auto score = percents.crbegin(); score != percents.crend() && kept.size() < maxShown;
         ++score) {
        if (!std::isnan(*score)) {
            kept.append(std::clamp(*score, 0.0, 100.0));
        }
    }
    std::reverse(kept.begin(), kept.end());
    _scores = kept;
    _passPercent = std::clamp(passPercent, 0, 100);
    _updateDescription();
    update();
}

QString TimedExamTrendChart::passLabel() const {
    return QStringLiteral("及格线 %1%").arg(_passPercent);
}

QRectF TimedExamTrendChart::plotRect() const {
    const QFontMetricsF metrics(scaleFont());
    // The scale's labels sit centred on the lines at 0 and 100, half a line of text beyond the
    // plot; the pass label on the right likewise.
    const qreal halfText = std::ceil(metrics.height() / 2) + 1;
    const qreal left = std::ceil(metrics.horizontalAdvance(QStringLiteral("100"))) + labelGap;
    const qreal right = labelGap + std::ceil(metrics.horizontalAdvance(passLabel()));
    return QRectF(left, halfText, std::max<qreal>(0, width() - left - right),
                  std::max<qreal>(0, height() - 2 * halfText));
}

double TimedExamTrendChart::yForPercent(double percent) const {
    const QRectF plot = plotRect();
    return plot.bottom() - std::clamp(percent, 0.0, 100.0) / 100 * plot.height();
}

QPointF TimedExamTrendChart::pointFor(int shownIndex) const {
    if (shownIndex < 0 || shownIndex >= _scores.size()) {
        return {};
    }
    const QRectF plot = plotRect();
    const qreal left = plot.left() + horizontalInset;
    const qreal span = std::max<qreal>(0, plot.width() - 2 * horizontalInset);
    const qreal x = _scores.size() == 1
                        ? left + span / 2
                        : left + span * shownIndex / static_cast<qreal>(_scores.size() - 1);
    return {x, yForPercent(_scores[shownIndex])};
}

QSize TimedExamTrendChart::sizeHint() const {
    return {320, chartHeight};
}

QSize TimedExamTrendChart::minimumSizeHint() const {
    return {160, chartHeight};
}

void TimedExamTrendChart::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A new text scale arrives as a font change; the margins follow the labels' size.
    if (event->type() == QEvent::FontChange) {
        update();
    }
}

void TimedExamTrendChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF plot = plotRect();
    const QFont labelFont = scaleFont();
    const QFontMetricsF metrics(labelFont);
    const qreal labelHeight = metrics.height();

    // The grid and its labels, unsmoothed so that the thin lines stay sharp at ratio 1.
    painter.setFont(labelFont);
    for (int value = 0; value <= 100; value += gridStep) {
        const qreal y = yForPercent(value);
        painter.setPen(QPen(theme::black(0.12), 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(theme::black(0.54));
        painter.drawText(QRectF(0, y - labelHeight / 2, plot.left() - labelGap, labelHeight),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(value));
    }

    if (_scores.isEmpty()) {
        painter.setFont(theme::font(13));
        painter.setPen(theme::black(0.38));
        painter.drawText(plot, Qt::AlignCenter, QStringLiteral("暂无考试记录"));
        return;
    }

    const qreal passY = passLineY();
    QPen dashed(theme::rgb(passLineColor), 1);
    dashed.setDashPattern({4, 3});
    painter.setPen(dashed);
    painter.drawLine(QPointF(plot.left(), passY), QPointF(plot.right(), passY));
    painter.setPen(theme::rgb(passLineColor));
    painter.drawText(QRectF(plot.right() + labelGap, passY - labelHeight / 2,
                            width() - plot.right() - labelGap, labelHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, passLabel());

    painter.setRenderHint(QPainter::Antialiasing);
    if (_scores.size() > 1) {
        QPainterPath line(pointFor(0));
        for (int index = 1; index < _scores.size(); ++index) {
            line.lineTo(pointFor(index));
        }
        painter.setPen(
            QPen(theme::rgb(theme::accent), lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(line);
    }
    painter.setPen(QPen(Qt::white, dotRingWidth));
    for (int index = 0; index < _scores.size(); ++index) {
        const bool passed = _scores[index] >= _passPercent;
        painter.setBrush(theme::rgb(passed ? passedColor : failedColor));
        // The ring is stroked half outside the fill's radius.
        painter.drawEllipse(pointFor(index), dotRadius + dotRingWidth / 2,
                            dotRadius + dotRingWidth / 2);
    }
}

void TimedExamTrendChart::_updateDescription() {
    if (_scores.isEmpty()) {
        setAccessibleDescription(QStringLiteral("暂无考试记录"));
        return;
    }
    QStringList scores;
    for (const double score : std::as_const(_scores)) {
        scores.append(percentText(score));
    }
    setAccessibleDescription(QStringLiteral("最近 %1 次成绩：%2；%3")
                                 .arg(_scores.size())
                                 .arg(scores.join(QStringLiteral("、")), passLabel()));
}

} // namespace veyra
