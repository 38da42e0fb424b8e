#include "app_icon_art.h"

#include "palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace veyra::art {

namespace {

// The 16 px icon on whole pixels, where a slanted edge would only blur: a square with corners
// of radius 3, two pages of five columns either side of a two-column spine, and under them the
// cover, a row that dips one more row at the spine.
void drawSmallIcon(QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(kAccent);
    painter.drawRoundedRect(QRectF(0, 0, 16, 16), 3, 3);

    painter.setBrush(kAccentDeep);
    painter.drawRect(QRectF(1, 12, 14, 1));
    painter.drawRect(QRectF(7, 13, 2, 1));
    painter.setBrush(kPaper);
    painter.drawRect(QRectF(2, 4, 5, 8));
    painter.drawRect(QRectF(9, 4, 5, 8));
}

// One page of the book in unit coordinates of the icon's square; `side` is -1 for the left
// page and 1 for the right one.
QPainterPath pagePath(double side, double spineGap) {
    const double spine = 0.5 + side * spineGap;
    const double outer = 0.5 + side * 0.33;
    QPainterPath page;
    page.moveTo(spine, 0.36);
    page.cubicTo(0.5 + side * 0.12, 0.28, 0.5 + side * 0.25, 0.27, outer, 0.30);
    page.lineTo(outer, 0.71);
    page.cubicTo(0.5 + side * 0.25, 0.68, 0.5 + side * 0.12, 0.69, spine, 0.77);
    page.closeSubpath();
    return page;
}

void drawLargeIcon(QPainter& painter, int size) {
    // A small margin keeps the square clear of the neighbouring icons in a shell listing.
    const double margin = size >= 64 ? size / 32.0 : (size >= 48 ? 1.5 : 1.0);
    const QRectF square(margin, margin, size - 2 * margin, size - 2 * margin);
    const double radius = square.width() * 0.2;

    QLinearGradient fill(square.topLeft(), square.bottomLeft());
    fill.setColorAt(0, kAccentLight);
    fill.setColorAt(1, kAccentDark);
    painter.setPen(Qt::NoPen);
    painter.setBrush(size >= 48 ? QBrush(fill) : QBrush(kAccent));
    painter.drawRoundedRect(square, radius, radius);

    painter.save();
    painter.translate(square.topLeft());
    painter.scale(square.width(), square.height());

    // The cover, a little wider and lower than the pages, in a deep blue.
    QPainterPath cover;
    cover.moveTo(0.5, 0.81);
    cover.cubicTo(0.38, 0.73, 0.25, 0.72, 0.14, 0.75);
    cover.lineTo(0.14, 0.71);
    cover.lineTo(0.86, 0.71);
    cover.lineTo(0.86, 0.75);
    cover.cubicTo(0.75, 0.72, 0.62, 0.73, 0.5, 0.81);
    cover.closeSubpath();
    painter.setBrush(kAccentDeep);
    painter.drawPath(cover);

    // A spine of two whole pixels; the square's centre falls on a pixel edge at every size.
    const double spineGap = 1.0 / square.width();
    painter.setBrush(kPaper);
    painter.drawPath(pagePath(-1, spineGap));
    painter.drawPath(pagePath(1, spineGap));

    if (size >= 48) {
        // Lines of text on the left page.
        QPen line(kTintStrong, 0.035, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(line);
        for (int i = 0; i < 3; ++i) {
            const double y = 0.42 + i * 0.09;
            painter.drawLine(QPointF(0.24, y - 0.015), QPointF(0.41, y + 0.005));
        }
    }

    // The check mark on the right page; thicker where the icon is small.
    const double stroke = size >= 64 ? 0.075 : 0.09;
    QPen check(kAccent, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(check);
    painter.setBrush(Qt::NoBrush);
    QPainterPath mark;
    mark.moveTo(0.585, 0.52);
    mark.lineTo(0.65, 0.59);
    mark.lineTo(0.76, 0.43);
    painter.drawPath(mark);
    painter.restore();
}

} // namespace

QImage appIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (size < 32) {
        painter.scale(size / 16.0, size / 16.0);
        drawSmallIcon(painter);
    } else {
        drawLargeIcon(painter, size);
    }
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace veyra::art
