/*
 * Paints a whole tool entry by hand on one button: card, press or hover tint, focus ring, icon,
 * chevron, status and two lines of text. The setters store their value, rebuild the accessible
 * description and ask for a repaint only when something changed. paintEvent works inwards from
 * both sides of the card, and the title and line are elided into the space left between them.
 */
#include "widgets/tool_entry_card.h"

#include "theme.h"
#include "widgets/action_button.h"
#include "widgets/buttons.h"
#include "widgets/keyboard_focus.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace veyra {

namespace {

constexpr qreal cornerRadius = 12;
constexpr int paddingX = 20;
constexpr int glyphSize = 28;
constexpr int iconGap = 16;
constexpr int chevronSize = 24;
constexpr int lineGap = 4;

} // namespace

ToolEntryCard::ToolEntryCard(Glyph glyph, const QString& title, const QColor& color,
                             QWidget* parent)
    : QAbstractButton(parent), _glyph(glyph), _color(color), _statusColor(theme::rgb(theme::grey)) {
    setText(title);
    setAccessibleName(title);
    makeTappable(*this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The line is part of the spoken description too, so both are updated together.
void ToolEntryCard::setLine(const QString& line) {
    if (line != _line) {
        _line = line;
        _updateDescription();
        update();
    }
}

void ToolEntryCard::setStatus(const QString& status, const QColor& color) {
    if (status != _status || color != _statusColor) {
        _status = status;
        _statusColor = color;
        _updateDescription();
        update();
    }
}

void ToolEntryCard::_updateDescription() {
    // A screen reader reads the status first: it is what changes.
    setAccessibleDescription(_status.isEmpty() ? _line : _status + QStringLiteral("，") + _line);
}

QSize ToolEntryCard::sizeHint() const {
    // The card's 72 plus a margin of 4 above and below gives 80.
    return {200, cardHeight + 2 * shadowMargin};
}

void ToolEntryCard::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    // paintEvent picks the opacity and the tints by the enabled state.
    if (event->type() == QEvent::EnabledChange) {
        update();
    }
}

void ToolEntryCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel =
        QRectF(rect()).adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);
    paintEntryCard(painter, panel);
    QPainterPath shape;
    shape.addRoundedRect(panel, cornerRadius, cornerRadius);
    // Pressed wins over hovered, and a disabled card gets neither tint.
    if (isEnabled() && isDown()) {
        painter.fillPath(shape, theme::black(0.06));
    } else if (isEnabled() && underMouse()) {
        painter.fillPath(shape, theme::black(0.03));
    }
    if (hasKeyboardFocus(this)) {
        painter.setPen(QPen(theme::rgb(theme::accent), 2));
        painter.drawPath(shape);
    }
    // Faded, not hidden: the candidate sees what the tool is and why it waits.
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);

    const qreal centreY = panel.center().y();
    // `x` is the left end of the free space and `right` its right end; each item drawn moves one
    // of them inwards, so the order of these steps decides the layout.
    qreal x = panel.left() + paddingX;
    paintGlyph(painter, QRectF(x, centreY - glyphSize / 2.0, glyphSize, glyphSize), _glyph, _color);
    x += glyphSize + iconGap;

    qreal right = panel.right() - paddingX;
    paintGlyph(painter,
               QRectF(right - chevronSize, centreY - chevronSize / 2.0, chevronSize, chevronSize),
               Glyph::chevronRight, theme::rgb(theme::lightGrey));
    right -= chevronSize;
    // Drawn before the title is measured, so a long status shortens the text and not the other way
    // round.
    if (!_status.isEmpty()) {
        painter.setFont(theme::font(14, QFont::Medium));
        painter.setPen(_statusColor);
        const int width = QFontMetrics(painter.font()).horizontalAdvance(_status);
        painter.drawText(QRectF(right - 4 - width, panel.top(), width, panel.height()),
                         Qt::AlignRight | Qt::AlignVCenter, _status);
        right -= 4 + width;
    }
    // In a widget 358 wide, `x` is 68 and `right` is 310 after the chevron. A status 40 wide moves
    // `right` to 266, which leaves 266 - 68 - 8 = 190 for the text; without a status it is 234. A
    // card too narrow for text gets 0 rather than a negative width.
    const int textWidth = static_cast<int>(std::max(0.0, right - x - 8));
    const QFont titleFont = theme::font(17, QFont::DemiBold);
    const QFont lineFont = theme::font(12);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics lineMetrics(lineFont);
    const int block = titleMetrics.height() + lineGap + lineMetrics.height();
    // Centres both lines as one block: heights of 22 and 16 with the gap of 4 make 42, so the
    // title starts 21 above the centre.
    const qreal top = centreY - block / 2.0;
    painter.setFont(titleFont);
    painter.setPen(theme::rgb(theme::entryText));
    painter.drawText(QRectF(x, top, textWidth, titleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(text(), Qt::ElideRight, textWidth));
    painter.setFont(lineFont);
    painter.setPen(theme::black(0.54));
    painter.drawText(
        QRectF(x, top + titleMetrics.height() + lineGap, textWidth, lineMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, lineMetrics.elidedText(_line, Qt::ElideRight, textWidth));
}

void ToolEntryCard::keyPressEvent(QKeyEvent* event) {
    // An Enter press that clickOnEnter has handled must not reach the base class as well.
    if (!clickOnEnter(*this, event)) {
        QAbstractButton::keyPressEvent(event);
    }
}

} // namespace veyra
