#include "widgets/busy_indicator.h"

#include <QPainter>
#include <cmath>
#include <numbers>

namespace veyra {

namespace {

// One turn of the head takes this long; the arc grows and shrinks twice as slowly.
constexpr double turnMs = 1333.0;

} // namespace

BusyIndicator::BusyIndicator(int diameter, qreal stroke, const QColor& color, QWidget* parent)
    : QWidget(parent), _diameter(diameter), _stroke(stroke), _color(color) {
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("正在加载"));
    _timer.setInterval(16);
    connect(&_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void BusyIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _clock.start();
    _timer.start();
}

void BusyIndicator::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    _timer.stop();
}

void BusyIndicator::paintEvent(QPaintEvent*) {
    const double elapsed = _clock.isValid() ? static_cast<double>(_clock.elapsed()) : 0.0;
    const double rotation = std::fmod(elapsed / turnMs, 1.0) * 360.0;
    // The arc's length breathes between a tenth and three quarters of the circle; it starts
    // half-grown, so that even a single frame shows a spinner.
    const double phase = std::fmod(elapsed / (2 * turnMs) + 0.25, 1.0);
    const double span = 36.0 + 234.0 * (0.5 - 0.5 * std::cos(phase * 2 * std::numbers::pi));

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(_color, _stroke);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    const qreal inset = _stroke / 2;
    const QRectF circle = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.drawArc(circle, static_cast<int>((90.0 - rotation) * 16), static_cast<int>(-span * 16));
}

} // namespace veyra
