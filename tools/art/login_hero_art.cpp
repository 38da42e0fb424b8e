#include "login_hero_art.h"

#include "palette.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace veyra::art {

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 512;

QPen roundPen(const QColor& color, double width) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A soft, irregular backdrop that fades into the white page at every edge.
void drawBackdrop(QPainter& painter) {
    QPainterPath blob;
    blob.moveTo(150, 250);
    blob.cubicTo(140, 130, 300, 70, 470, 88);
    blob.cubicTo(620, 104, 700, 60, 830, 95);
    blob.cubicTo(960, 130, 975, 300, 915, 385);
    blob.cubicTo(860, 462, 700, 452, 560, 448);
    blob.cubicTo(400, 444, 300, 470, 210, 420);
    blob.cubicTo(160, 390, 155, 320, 150, 250);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kTintSoft);
    painter.drawPath(blob);

    // The ground the objects stand on.
    painter.setBrush(kTint);
    painter.drawEllipse(QRectF(170, 408, 760, 26));

    // Scattered dots and crosses keep the empty corners from looking bare.
    painter.setBrush(kTintStrong);
    painter.drawEllipse(QPointF(318, 92), 6, 6);
    painter.drawEllipse(QPointF(972, 232), 5, 5);
    painter.setBrush(kAccentLight);
    painter.drawEllipse(QPointF(700, 84), 4, 4);
    painter.drawEllipse(QPointF(112, 300), 4, 4);
    painter.setPen(roundPen(kTintStrong, 4));
    for (const QPointF centre : {QPointF(236, 70), QPointF(952, 330), QPointF(560, 58)}) {
        painter.drawLine(centre - QPointF(8, 0), centre + QPointF(8, 0));
        painter.drawLine(centre - QPointF(0, 8), centre + QPointF(0, 8));
    }
}

void drawCheck(QPainter& painter, QPointF centre, double size, const QColor& color, double width) {
    QPainterPath mark;
    mark.moveTo(centre + QPointF(-0.5 * size, 0.0));
    mark.lineTo(centre + QPointF(-0.15 * size, 0.35 * size));
    mark.lineTo(centre + QPointF(0.55 * size, -0.4 * size));
    painter.setPen(roundPen(color, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(mark);
}

// An answer card, slightly tilted, with three answered rows and one still open.
void drawAnswerCard(QPainter& painter) {
    painter.save();
    painter.translate(165, 262);
    painter.rotate(-6);
    const QRectF card(-85, -118, 170, 236);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kTint);
    painter.drawRoundedRect(card.translated(8, 10), 16, 16);
    painter.setBrush(kPaper);
    painter.setPen(QPen(kTintStrong, 2));
    painter.drawRoundedRect(card, 16, 16);

    // The clip at the top.
    painter.setPen(Qt::NoPen);
    painter.setBrush(kAccent);
    painter.drawRoundedRect(QRectF(-34, -128, 68, 22), 8, 8);
    painter.setBrush(kPaper);
    painter.drawEllipse(QPointF(0, -117), 4, 4);

    for (int row = 0; row < 4; ++row) {
        const double y = -70 + row * 52;
        const QPointF badge(-52, y);
        const bool answered = row < 3;
        painter.setPen(answered ? Qt::NoPen : QPen(kTintStrong, 3));
        painter.setBrush(answered ? QBrush(kAccent) : QBrush(kPaper));
        painter.drawEllipse(badge, 13, 13);
        if (answered) {
            drawCheck(painter, badge + QPointF(-0.5, 0.5), 13, kPaper, 3.2);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(row == 3 ? kTintSoft : kTint);
        painter.drawRoundedRect(QRectF(-28, y - 10, 92, 9), 4.5, 4.5);
        painter.drawRoundedRect(QRectF(-28, y + 5, row % 2 == 0 ? 62 : 74, 8), 4, 4);
    }
    painter.restore();
}

// One page of the open book; `side` is -1 for the left page, 1 for the right one.
QPainterPath bookPage(double spineX, double side, double drop) {
    const double outer = spineX + side * 210;
    QPainterPath page;
    page.moveTo(spineX, 226 + drop);
    page.cubicTo(spineX + side * 60, 196 + drop, spineX + side * 140, 188 + drop, outer,
                 206 + drop);
    page.lineTo(outer, 384 + drop);
    page.cubicTo(spineX + side * 140, 368 + drop, spineX + side * 60, 374 + drop, spineX,
                 404 + drop);
    page.closeSubpath();
    return page;
}

void drawBook(QPainter& painter) {
    constexpr double kSpine = 482;

    // A flat shadow, then the cover, a little wider and lower than the pages.
    painter.setPen(Qt::NoPen);
    painter.setBrush(kTint);
    painter.drawPath(bookPage(kSpine, -1, 0).united(bookPage(kSpine, 1, 0)).translated(10, 22));
    QPainterPath cover;
    cover.moveTo(kSpine, 422);
    cover.cubicTo(kSpine - 70, 394, kSpine - 150, 388, kSpine - 220, 398);
    cover.lineTo(kSpine - 220, 226);
    cover.quadTo(kSpine - 220, 220, kSpine - 214, 220);
    cover.lineTo(kSpine + 214, 220);
    cover.quadTo(kSpine + 220, 220, kSpine + 220, 226);
    cover.lineTo(kSpine + 220, 398);
    cover.cubicTo(kSpine + 150, 388, kSpine + 70, 394, kSpine, 422);
    cover.closeSubpath();
    painter.setBrush(kAccent);
    painter.drawPath(cover);

    // The pages beneath the open ones show as a stack at the lower edge.
    for (const double drop : {8.0, 4.0}) {
        painter.setBrush(drop > 6 ? kTint : kTintSoft);
        painter.setPen(QPen(kTintStrong, 1.5));
        painter.drawPath(bookPage(kSpine, -1, drop));
        painter.drawPath(bookPage(kSpine, 1, drop));
    }
    painter.setBrush(kPaper);
    painter.setPen(QPen(kTintStrong, 2));
    painter.drawPath(bookPage(kSpine, -1, 0));
    painter.drawPath(bookPage(kSpine, 1, 0));

    // The fold along the spine.
    painter.setPen(roundPen(kTintStrong, 2));
    painter.drawLine(QPointF(kSpine, 228), QPointF(kSpine, 402));

    // Lines of text, starting at each page's left margin and following the curve of the
    // pages: a heading in blue, then body lines of varying length.
    constexpr double kLengths[] = {86, 150, 142, 150, 124, 96};
    for (const double side : {-1.0, 1.0}) {
        const double left = side < 0 ? kSpine - 184 : kSpine + 28;
        for (int line = 0; line < 6; ++line) {
            const double y = 238 + line * 24;
            // The page rises towards its outer edge, less so further down.
            const double rise = 12.0 * (1.0 - line / 7.0);
            const auto heightAt = [&](double x) { return y - rise * std::abs(x - kSpine) / 210.0; };
            const double right = left + kLengths[line];
            painter.setPen(roundPen(line == 0 ? kAccentLight : kTintStrong, line == 0 ? 8 : 6));
            painter.drawLine(QPointF(left, heightAt(left)), QPointF(right, heightAt(right)));
        }
    }
}

// A magnifier over the right page, showing a large check mark.
void drawMagnifier(QPainter& painter) {
    const QPointF centre(600, 232);
    constexpr double kRadius = 64;

    painter.setPen(roundPen(kAccentDeep, 22));
    const QPointF neck = centre + QPointF(kRadius * 0.72, kRadius * 0.72);
    painter.drawLine(neck, neck + QPointF(58, 58));
    painter.setPen(roundPen(kAccentDark, 22));
    painter.drawLine(neck, neck + QPointF(14, 14));

    painter.setPen(Qt::NoPen);
    QColor glass = kTint;
    glass.setAlpha(235);
    painter.setBrush(glass);
    painter.drawEllipse(centre, kRadius, kRadius);
    drawCheck(painter, centre + QPointF(-4, 4), 52, kAccent, 12);

    // A highlight along the upper left of the glass.
    QColor shine = kPaper;
    shine.setAlpha(200);
    painter.setPen(roundPen(shine, 7));
    painter.drawArc(QRectF(centre.x() - 44, centre.y() - 44, 88, 88), 110 * 16, 60 * 16);

    painter.setPen(QPen(kAccent, 13));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, kRadius, kRadius);
}

// Balanced scales of justice on a pillar.
void drawScales(QPainter& painter) {
    constexpr double kX = 860;
    constexpr double kBeamY = 176;
    constexpr double kArm = 82;
    constexpr double kPanY = 286;

    painter.setPen(Qt::NoPen);
    painter.setBrush(kAccentDark);
    // Base and step.
    QPainterPath base;
    base.moveTo(kX - 70, 424);
    base.lineTo(kX - 58, 404);
    base.lineTo(kX + 58, 404);
    base.lineTo(kX + 70, 424);
    base.closeSubpath();
    painter.drawPath(base);
    painter.drawRoundedRect(QRectF(kX - 30, 392, 60, 14), 5, 5);
    // Pillar.
    painter.drawRoundedRect(QRectF(kX - 7, kBeamY - 4, 14, 222), 6, 6);

    // Chains from the ends of the beam to the rims of the pans.
    painter.setPen(roundPen(kAccentLight, 3));
    for (const double side : {-1.0, 1.0}) {
        const QPointF end(kX + side * kArm, kBeamY + 4);
        painter.drawLine(end, QPointF(end.x() - 38, kPanY));
        painter.drawLine(end, QPointF(end.x() + 38, kPanY));
    }

    // Beam and its ornament.
    painter.setPen(Qt::NoPen);
    painter.setBrush(kAccent);
    painter.drawRoundedRect(QRectF(kX - kArm - 8, kBeamY - 5, 2 * kArm + 16, 11), 5.5, 5.5);
    painter.setBrush(kAccentDark);
    painter.drawEllipse(QPointF(kX, kBeamY - 14), 12, 12);
    painter.setBrush(kAccentLight);
    painter.drawEllipse(QPointF(kX, kBeamY - 14), 5, 5);
    for (const double side : {-1.0, 1.0}) {
        painter.setBrush(kAccentDark);
        painter.drawEllipse(QPointF(kX + side * kArm, kBeamY + 1), 7, 7);

        // The pan: a shallow bowl under a rim.
        const double panX = kX + side * kArm;
        QPainterPath pan;
        pan.moveTo(panX - 46, kPanY);
        pan.cubicTo(panX - 40, kPanY + 34, panX + 40, kPanY + 34, panX + 46, kPanY);
        pan.closeSubpath();
        painter.setBrush(kAccentLight);
        painter.drawPath(pan);
        painter.setBrush(kAccent);
        painter.drawRoundedRect(QRectF(panX - 50, kPanY - 4, 100, 8), 4, 4);
    }
}

} // namespace

QImage loginHero() {
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawBackdrop(painter);
    drawAnswerCard(painter);
    drawBook(painter);
    drawMagnifier(painter);
    drawScales(painter);
    painter.end();
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace veyra::art
