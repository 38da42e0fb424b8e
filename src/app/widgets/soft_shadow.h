#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace veyra {

// Paints the blurred shadow of a rounded rectangle: the shape moved by `offset`, in `color`,
// softened over `blurRadius` logical pixels. Rendered shadows are cached by their geometry.
void paintSoftShadow(QPainter& painter, const QRectF& shape, qreal cornerRadius, qreal blurRadius,
                     const QColor& color, QPointF offset = {});

} // namespace veyra
