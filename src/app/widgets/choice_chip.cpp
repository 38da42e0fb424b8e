/*
 * Draws a checkable pill button whose look is worked out afresh at each paint from its checked,
 * pressed and keyboard-focus state. The layout size comes from the label measured in the same font
 * that paintEvent draws with, so the two must change together. Key presses are offered to
 * clickOnEnter first and fall through to QAbstractButton when it declines them.
 */
#include "widgets/choice_chip.h"

#include "theme.h"
#include "widgets/buttons.h"
#include "widgets/keyboard_focus.h"

#include <QPainter>
#include <QPainterPath>

namespace veyra {

namespace {

constexpr int chipHeight = 36;
constexpr int paddingX = 16;
constexpr int textSize = 14;

} // namespace

ChoiceChip::ChoiceChip(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setAccessibleName(text);
    setCheckable(true);
    makeTappable(*this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ChoiceChip::sizeHint() const {
    const QFontMetrics metrics(theme::font(textSize, QFont::Medium));
    // A label 40 pixels wide gives 40 + 2 * 16 = 72 by 36.
    return {metrics.horizontalAdvance(text()) + 2 * paddingX, chipHeight};
}

void ChoiceChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the 2-wide focus outline, half of which falls outside the path. At
    // the full height of 36 the pill is 34 high with a radius of 17.
    const QRectF pill = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = pill.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(pill, radius, radius);
    const QColor accent = theme::rgb(theme::accent);
    if (isChecked()) {
        painter.fillPath(shape, accent);
    } else {
        painter.fillPath(shape, Qt::white);
        painter.setPen(QPen(theme::black(0.20), 1));
        painter.drawPath(shape);
    }
    if (isDown()) {
        painter.fillPath(shape, theme::black(0.08));
    }
    if (hasKeyboardFocus(this)) {
        painter.setPen(QPen(isChecked() ? accent.darker(140) : accent, 2));
        painter.drawPath(shape);
    }
    painter.setFont(theme::font(textSize, QFont::Medium));
    painter.setPen(isChecked() ? QColor(Qt::white) : theme::black(0.87));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void ChoiceChip::keyPressEvent(QKeyEvent* event) {
    if (!clickOnEnter(*this, event)) {
        QAbstractButton::keyPressEvent(event);
    }
}

} // namespace veyra
