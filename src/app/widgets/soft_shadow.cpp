/*
 * Draws a soft shadow for a rounded rectangle by blurring an alpha mask in software and keeping
 * the coloured result as a pixmap. paintSoftShadow looks in QPixmapCache first; on a miss
 * shadowMask draws the shape in black and runs boxBlurAlpha over its rows and columns, and the
 * mask is then tinted, stored and drawn. The mask is rendered in device pixels and tagged with the
 * device's ratio, so the drawing code can work in logical coordinates.
 */
#include "widgets/soft_shadow.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <algorithm>
#include <cmath>
#include <vector>

namespace veyra {

namespace {

// One pass of a running-sum box blur over the alpha channel, along rows or columns.
void boxBlurAlpha(QImage& image, int radius, bool alongRows) {
    const int width = image.width();
    const int height = image.height();
    const int lines = alongRows ? height : width;
    const int length = alongRows ? width : height;
    // Keeps the line's alphas from before the pass: pixels are overwritten in place, while the
    // running sum still has to subtract the old values.
    std::vector<int> source(static_cast<std::size_t>(length));
    const int window = 2 * radius + 1;
    for (int line = 0; line < lines; ++line) {
        auto pixel = [&](int position) -> QRgb& {
            const int x = alongRows ? position : line;
            const int y = alongRows ? line : position;
            return reinterpret_cast<QRgb*>(image.scanLine(y))[x];
        };
        for (int position = 0; position < length; ++position) {
            source[static_cast<std::size_t>(position)] = qAlpha(pixel(position));
        }
        int sum = 0;
        for (int position = -radius; position <= radius; ++position) {
            if (position >= 0 && position < length) {
                sum += source[static_cast<std::size_t>(position)];
            }
        }
        for (int position = 0; position < length; ++position) {
            // Dividing by the full window even near the ends makes places outside the image count
            // as transparent. With radius 1, the alphas 0, 255, 0 have a sum of 255 at all three
            // positions, so each becomes 255 / 3 = 85.
            const int alpha = sum / window;
            pixel(position) = qRgba(0, 0, 0, alpha);
            const int leaving = position - radius;
            const int entering = position + radius + 1;
            if (leaving >= 0) {
                sum -= source[static_cast<std::size_t>(leaving)];
            }
            if (entering < length) {
                sum += source[static_cast<std::size_t>(entering)];
            }
        }
    }
}

// The shadow's alpha mask: the shape blurred, padded by the blur on every side.
QImage shadowMask(QSizeF shapeSize, qreal cornerRadius, qreal blurRadius, qreal ratio) {
    const qreal pad = blurRadius;
    const QSize pixels(static_cast<int>(std::ceil((shapeSize.width() + 2 * pad) * ratio)),
                       static_cast<int>(std::ceil((shapeSize.height() + 2 * pad) * ratio)));
    QImage image(pixels, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(ratio, ratio);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(QPointF(pad, pad), shapeSize), cornerRadius, cornerRadius);
        painter.fillPath(shape, Qt::black);
    }
    // Three box passes come close to a Gaussian whose spread is half the blur radius.
    const int box = std::max(1, static_cast<int>(std::lround(blurRadius * ratio / 3.0)));
    // A pass spreads the alpha by `box` pixels each way, so the padding has to hold about three
    // times that: a blur of 12 at ratio 2 gives a box of 8, and 3 * 8 = 24 pixels is the padding
    // of 12 * 2.
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurAlpha(image, box, true);
        boxBlurAlpha(image, box, false);
    }
    // Set after the drawing, since the painter above scales by the ratio itself and would
    // otherwise scale twice.
    image.setDevicePixelRatio(ratio);
    return image;
}

} // namespace

void paintSoftShadow(QPainter& painter, const QRectF& shape, qreal cornerRadius, qreal blurRadius,
                     const QColor& color, QPointF offset) {
    if (shape.isEmpty() || color.alpha() == 0) {
        return;
    }
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Position and offset stay out of the key, so equal shapes in different places share one
    // pixmap. Whatever else changes the rendered pixels has to be part of it.
    const QString key = QStringLiteral("veyra-shadow:%1x%2:%3:%4:%5:%6")
                            .arg(shape.width())
                            .arg(shape.height())
                            .arg(cornerRadius)
                            .arg(blurRadius)
                            .arg(color.rgba())
                            .arg(ratio);
    QPixmap shadow;
    if (!QPixmapCache::find(key, &shadow)) {
        QImage mask = shadowMask(shape.size(), cornerRadius, blurRadius, ratio);
        QPainter tint(&mask);
        // SourceIn replaces the black with the colour and multiplies its alpha by the mask's,
        // which keeps the blurred edge.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(QRectF(QPointF(0, 0), QSizeF(mask.size()) / ratio), color);
        tint.end();
        shadow = QPixmap::fromImage(std::move(mask));
        QPixmapCache::insert(key, shadow);
    }
    // Takes the mask's padding back off: a shape at (10, 20) with offset (0, 4) and blur 12 is
    // drawn from (-2, 12).
    painter.drawPixmap(shape.topLeft() + offset - QPointF(blurRadius, blurRadius), shadow);
}

} // namespace veyra
