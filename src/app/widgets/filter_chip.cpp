/*
 * Paints a chip whose fill, outline, glyph and ink follow isChecked(). The state itself lives in
 * QAbstractButton, which flips it on a click and repaints, so nothing is stored here.
 */
#include "widgets/filter_chip.h"

#include "theme.h"
#include "widgets/buttons.h"
#include "widgets/icon_glyph.h"
#include "widgets/keyboard_focus.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace veyra {

namespace {

constexpr int chipHeight = 32;
constexpr int edge = 10;
constexpr int glyphSize = 18;
constexpr int glyphGap = 6;

} // namespace

FilterChip::FilterChip(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setAccessibleName(text);
    setCheckable(true);
    setFont(theme::font(13));
    makeTappable(*this);
    setFixedHeight(chipHeight);
}

// The width is 44 plus the label: a label of 52 px gives 96. Both states use a glyph box of the
// same size, so toggling does not move the neighbours.
QSize FilterChip::sizeHint() const {
    return {edge + glyphSize + glyphGap + fontMetrics().horizontalAdvance(text()) + edge,
            chipHeight};
}

void FilterChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = theme::rgb(theme::accent);
    QPainterPath shape;
    // Half a pixel in, since the 1 px outline is centred on the path and its outer half would
    // otherwise be cut off at the widget's edge.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), chipHeight / 2.0,
                         chipHeight / 2.0);
    QColor fill = isChecked() ? accent : QColor(Qt::white);
    if (isChecked()) {
        fill.setAlphaF(0.15f);
    }
    painter.fillPath(shape, fill);
    // Laid over the fill, so it darkens a checked chip as well as an unchecked one.
    if (isDown() || hasKeyboardFocus(this)) {
        painter.fillPath(shape, theme::black(0.08));
    }
    painter.setPen(QPen(isChecked() ? accent : theme::rgb(theme::lightGrey), 1));
    painter.drawPath(shape);
    const QColor ink = isChecked() ? accent.darker(120) : theme::rgb(0xFF616161);
    paintGlyph(painter, QRectF(edge, (height() - glyphSize) / 2.0, glyphSize, glyphSize),
               isChecked() ? Glyph::check : Glyph::checklist, ink);
    painter.setPen(ink);
    painter.drawText(rect().adjusted(edge + glyphSize + glyphGap, 0, -edge, 0),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
}

void FilterChip::keyPressEvent(QKeyEvent* event) {
    if (!clickOnEnter(*this, event)) {
        QAbstractButton::keyPressEvent(event);
    }
}

} // namespace veyra
