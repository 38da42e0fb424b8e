#pragma once

#include <QSizeF>
#include <QWidget>

class QPainter;

namespace veyra {

// Draws the cartoon face of the account card from simple shapes: face, hair, eyes, cheeks and
// a smiling mouth, in that order, anti-aliased. Every size and position is a fixed fraction of
// the painted area's width, so the face scales with it; the height only places the centre. The
// hair reaches 0.15 × (width / 2) above the area and is not clipped.
class CartoonFacePainter {
public:
    // Paints into the area from (0, 0) to `size` of the painter's coordinates; leaves the
    // painter's state as it found it.
    void paint(QPainter& painter, const QSizeF& size) const;
};

// The drawn avatar: a face in a square of side 2 × radius. The widget is taller than the
// square by the hair that rises above it, so nothing of the face is cut off; `faceSquare()` is
// where the square lies inside the widget, and a holder aligns that square, not the widget.
class CartoonAvatar : public QWidget {
    Q_OBJECT

public:
    explicit CartoonAvatar(qreal radius, QWidget* parent = nullptr);

    qreal radius() const { return _radius; }
    // The room above the square that the hair needs, in whole pixels.
    static int hairRoom(qreal radius);
    QRectF faceSquare() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal _radius;
};

} // namespace veyra
