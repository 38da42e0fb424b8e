/*
 * Paints an option line in a rounded panel whose border shows selection, and reports the height
 * the wrapped line needs at a given width. The owner sets the line and the selection; a click
 * changes neither here. Role, name and checked state are passed to the accessibility helpers
 * alongside what is painted, so both must be kept in step.
 */
#include "widgets/option_tile.h"

#include "theme.h"
#include "widgets/accessible_clickable.h"
#include "widgets/buttons.h"
#include "widgets/keyboard_focus.h"
#include "widgets/wrapped_text.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace veyra {

namespace {

constexpr int paddingX = 14;
constexpr int paddingY = 12;
constexpr qreal radius = 8;
// Measuring and painting share these flags, so that the text wraps in the drawing as it did in the
// computed height.
constexpr int textFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
constexpr qreal focusInset = 3;
constexpr qreal focusRingWidth = 2;

} // namespace

OptionTile::OptionTile(QWidget* parent) : QAbstractButton(parent) {
    // The role first: a screen reader's view of the tile is made once, on first use.
    setAccessibleRole(this, QAccessible::RadioButton);
    setAccessibleChecked(this, false);
    makeTappable(*this);
    setFont(theme::font(15));
    setSizePolicy(heightForWidthPolicy());
}

void OptionTile::setOption(const QString& line, bool multiSelect) {
    // The role property is read each time the interface is asked for; the name is the line.
    setAccessibleRole(this, multiSelect ? QAccessible::CheckBox : QAccessible::RadioButton);
    if (line != text()) {
        setText(line);
        setAccessibleName(line);
        // A new line may wrap to another height, so the layout has to ask for it again.
        updateGeometry();
    }
    update();
}

void OptionTile::setSelected(bool selected) {
    if (selected != _selected) {
        _selected = selected;
        update();
    }
    setAccessibleChecked(this, selected);
}

QRect OptionTile::_textRect(const QRect& bounds) const {
    return bounds.adjusted(paddingX, paddingY, -paddingX, -paddingY);
}

// Measures in an area tall enough not to limit the wrapping. Text wrapped to 40 pixels gives 40 +
// 24 = 64; an empty line is measured as a space and still gets the height of one line.
int OptionTile::heightForWidth(int width) const {
    const QRect area = _textRect(QRect(0, 0, width, 10000));
    const int textHeight =
        fontMetrics()
            .boundingRect(area, textFlags, text().isEmpty() ? QStringLiteral(" ") : text())
            .height();
    return std::max(textHeight, fontMetrics().height()) + 2 * paddingY;
}

QSize OptionTile::sizeHint() const {
    return {358, heightForWidth(358)};
}

QSize OptionTile::minimumSizeHint() const {
    // Room for about four characters: the text wraps, so layouts may make the tile much narrower
    // than its hint.
    return {fontMetrics().averageCharWidth() * 4 + 2 * paddingX,
            fontMetrics().height() + 2 * paddingY};
}

void OptionTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal border = _selected ? 1.5 : 1.0;
    // A stroke is centred on its path, so the panel moves in by half the border, 0.75 for a
    // selected tile, to keep the whole line inside the widget.
    const QRectF panel = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QPainterPath shape;
    shape.addRoundedRect(panel, radius, radius);
    QColor fill = Qt::white;
    if (isDown()) {
        fill = theme::black(0.06);
    } else if (underMouse() && isEnabled()) {
        fill = QColor(0xFA, 0xFA, 0xFA);
    }
    // White goes down first as the ground for the pressed fill.
    painter.fillPath(shape, Qt::white);
    painter.fillPath(shape, fill);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(_selected ? theme::rgb(theme::accent) : theme::rgb(0xFFE0E0E0), border));
    painter.drawPath(shape);
    if (hasKeyboardFocus(this)) {
        // The ring goes inside the border, which keeps showing whether the option is chosen.
        const QRectF ring = panel.adjusted(focusInset, focusInset, -focusInset, -focusInset);
        // The radius shrinks by the inset, 8 - 3 = 5, which keeps the ring's corners parallel to
        // the panel's.
        QPainterPath ringShape;
        ringShape.addRoundedRect(ring, radius - focusInset, radius - focusInset);
        painter.setPen(QPen(theme::rgb(theme::accent).darker(130), focusRingWidth));
        painter.drawPath(ringShape);
    }
    painter.setPen(theme::black(0.87));
    painter.setFont(font());
    painter.drawText(_textRect(rect()), textFlags, text());
}

void OptionTile::keyPressEvent(QKeyEvent* event) {
    // Enter is tried first; other keys keep the button's own handling.
    if (!clickOnEnter(*this, event)) {
        QAbstractButton::keyPressEvent(event);
    }
}

} // namespace veyra
