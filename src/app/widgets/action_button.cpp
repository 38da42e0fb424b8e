/*
 * Paints a whole button by hand: card, press or hover tint, focus ring, icon, chevron, count and
 * label, in that order. The fixed parts are placed first from both edges inwards, and the label
 * gets what remains between them. The label lives in the button's own text and the count in a
 * member that also serves as the accessible description.
 */
#include "widgets/action_button.h"

#include "theme.h"
#include "widgets/buttons.h"
#include "widgets/keyboard_focus.h"
#include "widgets/soft_shadow.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace veyra {

namespace {

constexpr qreal cornerRadius = 12;
constexpr int paddingX = 20;
constexpr int glyphSize = 28;
constexpr int iconGap = 16;
constexpr int countSlot = 56;
constexpr int chevronSize = 24;

} // namespace

void paintEntryCard(QPainter& painter, const QRectF& panel) {
    // Elevation 2: black at 8 %, a little below the card.
    paintSoftShadow(painter, panel, cornerRadius, 3, theme::black(0.08), QPointF(0, 1));
    QPainterPath shape;
    shape.addRoundedRect(panel, cornerRadius, cornerRadius);
    painter.fillPath(shape, Qt::white);
}

ActionButton::ActionButton(Glyph glyph, const QString& label, const QColor& color, QWidget* parent)
    : QAbstractButton(parent), _glyph(glyph), _color(color) {
    setText(label);
    setAccessibleName(label);
    makeTappable(*this);
    // The width stretches with the layout while the height stays at that of sizeHint(), 56 + 2 * 4
    // = 64.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ActionButton::setCountText(const QString& count) {
    if (count != _count) {
        _count = count;
        // Kept apart from the accessible name, so the name stays the plain label when the count
        // changes.
        setAccessibleDescription(count);
        update();
    }
}

QSize ActionButton::sizeHint() const {
    return {200, cardHeight + 2 * shadowMargin};
}

void ActionButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel =
        QRectF(rect()).adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);
    paintEntryCard(painter, panel);
    QPainterPath shape;
    shape.addRoundedRect(panel, cornerRadius, cornerRadius);
    // Pressed wins over hovered, so the two tints do not add up while the mouse is held down.
    if (isDown()) {
        painter.fillPath(shape, theme::black(0.06));
    } else if (underMouse()) {
        painter.fillPath(shape, theme::black(0.03));
    }
    if (hasKeyboardFocus(this)) {
        // Half of the 2-wide stroke falls outside the panel, into the shadow margin.
        painter.setPen(QPen(theme::rgb(theme::accent), 2));
        painter.drawPath(shape);
    }

    const qreal centreY = panel.center().y();
    // `x` moves right and `right` moves left as parts are placed. In a widget 358 wide the panel
    // spans 4 to 354, the label starts at 24 + 28 + 16 = 68, the chevron takes 310 to 334, a count
    // slot of 56 takes 250 to 306, and the label gets 250 - 68 - 8 = 174.
    qreal x = panel.left() + paddingX;
    paintGlyph(painter, QRectF(x, centreY - glyphSize / 2.0, glyphSize, glyphSize), _glyph, _color);
    x += glyphSize + iconGap;

    qreal right = panel.right() - paddingX;
    paintGlyph(painter,
               QRectF(right - chevronSize, centreY - chevronSize / 2.0, chevronSize, chevronSize),
               Glyph::chevronRight, theme::rgb(theme::lightGrey));
    right -= chevronSize;
    if (!_count.isEmpty()) {
        painter.setFont(theme::font(15, QFont::Medium));
        painter.setPen(theme::rgb(theme::grey));
        const QFontMetrics metrics(painter.font());
        // Right-aligned in its slot; a longer count widens the slot to the left.
        const int width = std::max(countSlot, metrics.horizontalAdvance(_count));
        painter.drawText(QRectF(right - 4 - width, panel.top(), width, panel.height()),
                         Qt::AlignRight | Qt::AlignVCenter, _count);
        right -= 4 + width;
    }
    painter.setFont(theme::font(17, QFont::DemiBold));
    painter.setPen(theme::rgb(theme::entryText));
    const QFontMetrics labelMetrics(painter.font());
    // A narrow widget can push `right` past `x`, so the width stops at 0 instead of going
    // negative.
    painter.drawText(QRectF(x, panel.top(), std::max(0.0, right - x - 8), panel.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     labelMetrics.elidedText(text(), Qt::ElideRight,
                                             static_cast<int>(std::max(0.0, right - x - 8))));
}

void ActionButton::keyPressEvent(QKeyEvent* event) {
    if (!clickOnEnter(*this, event)) {
        QAbstractButton::keyPressEvent(event);
    }
}

} // namespace veyra
