#include "widgets/cartoon_avatar.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

namespace veyra {

namespace {

constexpr QRgb faceColor = 0xFFFFE0B2;
constexpr QRgb hairColor = 0xFF5D4037;
constexpr QRgb eyeColor = 0xFF37474F;
// The cheeks' colour at 60 % opacity.
constexpr QRgb cheekColor = 0x99FFAB91;
constexpr QRgb mouthColor = 0xFF37474F;

// Where the hair sits above the face, as a part of the face radius.
constexpr qreal hairLift = 0.15;

// The angles are these decimal values, not π: the hair's sector starts just below the left end
// of its diameter.
constexpr qreal hairStart = 3.14;
constexpr qreal hairSweep = 3.14;
constexpr qreal mouthStart = 0.1;
constexpr qreal mouthSweep = 2.9;

// Radians turning clockwise on screen, as the face is designed, in the toolkit's degrees, which
// turn counter-clockwise.
qreal toolkitDegrees(qreal clockwiseRadians) {
    return -clockwiseRadians * 180.0 / std::numbers::pi;
}

QRectF circleBox(QPointF centre, qreal radius) {
    return {centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius};
}

} // namespace

void CartoonFacePainter::paint(QPainter& painter, const QSizeF& size) const {
    const qreal cx = size.width() / 2;
    const qreal cy = size.height() / 2;
    const qreal r = size.width() / 2;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    painter.setBrush(QColor::fromRgba(faceColor));
    painter.drawEllipse(circleBox({cx, cy}, r));

    const QRectF hairCircle = circleBox({cx, cy - hairLift * r}, r);
    QPainterPath hair;
    hair.moveTo(hairCircle.center());
    hair.arcTo(hairCircle, toolkitDegrees(hairStart), toolkitDegrees(hairSweep));
    hair.closeSubpath();
    painter.setBrush(QColor::fromRgba(hairColor));
    painter.drawPath(hair);

    painter.setBrush(QColor::fromRgba(eyeColor));
    for (const qreal side : {-1.0, 1.0}) {
        painter.drawEllipse(circleBox({cx + side * 0.28 * r, cy - 0.05 * r}, 0.1 * r));
    }

    painter.setBrush(QColor::fromRgba(cheekColor));
    for (const qreal side : {-1.0, 1.0}) {
        painter.drawEllipse(circleBox({cx + side * 0.45 * r, cy + 0.15 * r}, 0.12 * r));
    }

    const qreal mouthWidth = 0.7 * r;
    const qreal mouthHeight = 0.35 * r;
    const QRectF mouthEllipse(cx - mouthWidth / 2, cy + 0.12 * r - mouthHeight / 2, mouthWidth,
                              mouthHeight);
    QPainterPath mouth;
    mouth.arcMoveTo(mouthEllipse, toolkitDegrees(mouthStart));
    mouth.arcTo(mouthEllipse, toolkitDegrees(mouthStart), toolkitDegrees(mouthSweep));
    QPen stroke(QColor::fromRgba(mouthColor), 0.07 * r);
    stroke.setCapStyle(Qt::RoundCap);
    painter.setPen(stroke);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(mouth);

    painter.restore();
}

CartoonAvatar::CartoonAvatar(qreal radius, QWidget* parent) : QWidget(parent), _radius(radius) {
    setObjectName(QStringLiteral("cartoonAvatar"));
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A picture without meaning of its own: the account text beside it says who this is.
    setAccessibleName(QStringLiteral("头像"));
}

int CartoonAvatar::hairRoom(qreal radius) {
    return static_cast<int>(std::ceil(hairLift * radius));
}

QRectF CartoonAvatar::faceSquare() const {
    return {0, static_cast<qreal>(hairRoom(_radius)), 2 * _radius, 2 * _radius};
}

QSize CartoonAvatar::sizeHint() const {
    const int side = static_cast<int>(std::ceil(2 * _radius));
    return {side, side + hairRoom(_radius)};
}

void CartoonAvatar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF square = faceSquare();
    painter.translate(square.topLeft());
    CartoonFacePainter().paint(painter, square.size());
}

} // namespace veyra
