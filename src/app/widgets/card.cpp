/*
 * Lays out and paints a raised panel: the constructor reserves room for margin and padding, and
 * paintEvent draws shadow and panel inside the same margin.
 */
#include "widgets/card.h"

#include "widgets/soft_shadow.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace veyra {

Card::Card(Style style, QWidget* parent)
    : QWidget(parent), _style(std::move(style)), _content(new QVBoxLayout(this)) {
    // Uses _style because the parameter has been moved from. The defaults give 16 + 4 = 20 per
    // side.
    _content->setContentsMargins(
        _style.padding + QMargins(_style.margin, _style.margin, _style.margin, _style.margin));
    _content->setSpacing(0);
}

QRectF Card::panelRect() const {
    const qreal margin = _style.margin;
    return QRectF(rect()).adjusted(margin, margin, -margin, -margin);
}

void Card::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = panelRect();
    // The shadow goes first so the panel covers its middle; elevation 2 passes 3 and a drop of 1.
    if (_style.elevation > 0) {
        paintSoftShadow(painter, panel, _style.cornerRadius, _style.elevation * 1.5,
                        _style.shadowColor, QPointF(0, _style.elevation / 2));
    }
    QPainterPath shape;
    shape.addRoundedRect(panel, _style.cornerRadius, _style.cornerRadius);
    painter.fillPath(shape, _style.background);
}

} // namespace veyra
