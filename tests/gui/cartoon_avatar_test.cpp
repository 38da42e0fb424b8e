// The drawn avatar: the exact shapes of its five layers as they reach a paint engine, in a
// square and in a wider area, and what a rendering looks like at ratios 1 and 2.

#include "support/gui_test_main.h"
#include "widgets/cartoon_avatar.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTest>
#include <cmath>

using veyra::CartoonAvatar;
using veyra::CartoonFacePainter;

namespace {

// One shape handed to the paint engine, in device coordinates, with the state it was drawn in.
struct PaintedShape {
    enum class Kind { ellipse, path };
    Kind kind;
    QRectF ellipse;
    QPainterPath path;
    QPen pen;
    QBrush brush;
    bool antialiased = false;
    bool clipped = false;
};

// A paint engine that paints nothing and records what it is asked to paint.
class RecordingEngine : public QPaintEngine {
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    QList<PaintedShape> shapes;
    // Anything else that reached the engine (polygons, pixmaps, text).
    int otherCalls = 0;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& changed) override {
        const DirtyFlags dirty = changed.state();
        if (dirty & DirtyPen) {
            _pen = changed.pen();
        }
        if (dirty & DirtyBrush) {
            _brush = changed.brush();
        }
        if (dirty & DirtyHints) {
            _antialiased = changed.renderHints().testFlag(QPainter::Antialiasing);
        }
        if (dirty & DirtyTransform) {
            _transform = changed.transform();
        }
        if (dirty & DirtyClipEnabled) {
            _clipped = changed.isClipEnabled();
        }
        if (dirty & (DirtyClipPath | DirtyClipRegion)) {
            _clipped = changed.clipOperation() != Qt::NoClip;
        }
    }

    void drawEllipse(const QRectF& rect) override {
        // Only translations and scales reach an ellipse here, so its box maps exactly.
        shapes.append({PaintedShape::Kind::ellipse,
                       _transform.mapRect(rect),
                       {},
                       _pen,
                       _brush,
                       _antialiased,
                       _clipped});
    }
    void drawPath(const QPainterPath& path) override {
        shapes.append({PaintedShape::Kind::path,
                       {},
                       _transform.map(path),
                       _pen,
                       _brush,
                       _antialiased,
                       _clipped});
    }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { ++otherCalls; }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { ++otherCalls; }
    void drawTextItem(const QPointF&, const QTextItem&) override { ++otherCalls; }

private:
    QPen _pen;
    QBrush _brush;
    QTransform _transform;
    bool _antialiased = false;
    bool _clipped = false;
};

class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(QSize size) : _size(size) {}
    ~RecordingDevice() override = default;

    QPaintEngine* paintEngine() const override { return &engine; }
    mutable RecordingEngine engine;

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return _size.width();
        case PdmHeight:
            return _size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    QSize _size;
};

constexpr double tolerance = 1e-6;

bool near(QPointF a, QPointF b, double within = tolerance) {
    return std::abs(a.x() - b.x()) <= within && std::abs(a.y() - b.y()) <= within;
}

bool near(const QRectF& a, const QRectF& b) {
    return near(a.topLeft(), b.topLeft()) && near(a.bottomRight(), b.bottomRight());
}

QString describe(const QRectF& rect) {
    return QStringLiteral("(%1, %2, %3 × %4)")
        .arg(rect.x(), 0, 'g', 10)
        .arg(rect.y(), 0, 'g', 10)
        .arg(rect.width(), 0, 'g', 10)
        .arg(rect.height(), 0, 'g', 10);
}

QRectF circle(QPointF centre, double radius) {
    return {centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius};
}

QPointF onCircle(QPointF centre, double rx, double ry, double clockwiseRadians) {
    return {centre.x() + rx * std::cos(clockwiseRadians),
            centre.y() + ry * std::sin(clockwiseRadians)};
}

// What the five layers must be, in device coordinates of the painted area.
struct ExpectedFace {
    QRectF face;
    QPointF hairCentre;
    double hairRadius;
    QRectF leftEye, rightEye, leftCheek, rightCheek;
    QPointF mouthCentre;
    double mouthWidth, mouthHeight, mouthStroke;
};

ExpectedFace formulaFor(QSizeF size) {
    const double cx = size.width() / 2;
    const double cy = size.height() / 2;
    const double r = size.width() / 2;
    return {circle({cx, cy}, r),
            {cx, cy - 0.15 * r},
            r,
            circle({cx - 0.28 * r, cy - 0.05 * r}, 0.1 * r),
            circle({cx + 0.28 * r, cy - 0.05 * r}, 0.1 * r),
            circle({cx - 0.45 * r, cy + 0.15 * r}, 0.12 * r),
            circle({cx + 0.45 * r, cy + 0.15 * r}, 0.12 * r),
            {cx, cy + 0.12 * r},
            0.7 * r,
            0.35 * r,
            0.07 * r};
}

// The face at radius 36, in the numbers of its design.
ExpectedFace radius36() {
    return {circle({36, 36}, 36),
            {36, 30.6},
            36,
            circle({25.92, 34.2}, 3.6),
            circle({46.08, 34.2}, 3.6),
            circle({19.8, 41.4}, 4.32),
            circle({52.2, 41.4}, 4.32),
            {36, 40.32},
            25.2,
            12.6,
            2.52};
}

// Checks what was painted against `expected`, the area's top left at `origin`.
void verifyLayers(const QList<PaintedShape>& shapes, const ExpectedFace& expected, QPointF origin) {
    using Kind = PaintedShape::Kind;
    QCOMPARE(shapes.size(), 7);
    for (const PaintedShape& shape : shapes) {
        QVERIFY(shape.antialiased);
        QVERIFY(!shape.clipped);
    }
    const auto filledEllipse = [&](int index, const QRectF& box, QRgb color) {
        const PaintedShape& shape = shapes[index];
        QCOMPARE(shape.kind, Kind::ellipse);
        QVERIFY2(near(shape.ellipse, box.translated(origin)),
                 qPrintable(QStringLiteral("shape %1: %2, expected %3")
                                .arg(index)
                                .arg(describe(shape.ellipse), describe(box.translated(origin)))));
        QCOMPARE(shape.pen.style(), Qt::NoPen);
        QCOMPARE(shape.brush.style(), Qt::SolidPattern);
        QCOMPARE(shape.brush.color().rgba(), color);
    };

    // 1 face.
    filledEllipse(0, expected.face, 0xFFFFE0B2);

    // 2 hair: the sector from 3.14 sweeping 3.14 clockwise, closed through its centre.
    const PaintedShape& hair = shapes[1];
    QCOMPARE(hair.kind, Kind::path);
    QCOMPARE(hair.pen.style(), Qt::NoPen);
    QCOMPARE(hair.brush.color().rgba(), QRgb(0xFF5D4037));
    const QPainterPath& sector = hair.path;
    const QPointF centre = expected.hairCentre + origin;
    const double r = expected.hairRadius;
    QVERIFY(sector.elementCount() >= 4);
    QVERIFY(near(sector.elementAt(0), centre));
    QVERIFY(sector.elementAt(0).isMoveTo());
    const QPointF arcStart = onCircle(centre, r, r, 3.14);
    const QPointF arcEnd = onCircle(centre, r, r, 6.28);
    // Arcs reach the engine as cubic curves, whose points lie within 0.03 % of the radius of
    // the true circle; the ends of 3.14 and of π are 0.16 % of the radius apart.
    const double onArc = 1e-4 * r;
    QVERIFY2(
        near(sector.elementAt(1), arcStart, onArc),
        qPrintable(QStringLiteral("%1, %2").arg(sector.elementAt(1).x).arg(sector.elementAt(1).y)));
    const int last = sector.elementCount() - 1;
    // The closing line back to the centre follows the arc's end.
    QVERIFY(near(sector.elementAt(last), centre));
    QVERIFY(near(sector.elementAt(last - 1), arcEnd, onArc));
    // Just below the left end of the diameter, over the top (0.15 r above the face), to just
    // above its right end: 3.14 and 6.28 fall short of π and 2π.
    QVERIFY(sector.elementAt(1).y - centre.y() > 0.0015 * r);
    QVERIFY(centre.y() - sector.elementAt(last - 1).y > 0.003 * r);
    const QRectF hairBounds = sector.boundingRect();
    QVERIFY2(std::abs(hairBounds.top() - (centre.y() - r)) < onArc,
             qPrintable(describe(hairBounds)));
    QVERIFY(std::abs(hairBounds.left() - arcStart.x()) < onArc);
    QVERIFY(std::abs(hairBounds.right() - (centre.x() + r)) < onArc);
    QVERIFY(std::abs(hairBounds.bottom() - arcStart.y()) < onArc);
    QVERIFY(sector.contains(QPointF(centre.x(), centre.y() - 0.9 * r)));
    QVERIFY(!sector.contains(QPointF(centre.x(), centre.y() + 0.5 * r)));

    // 3 eyes, 4 cheeks at 60 % opacity.
    filledEllipse(2, expected.leftEye, 0xFF37474F);
    filledEllipse(3, expected.rightEye, 0xFF37474F);
    filledEllipse(4, expected.leftCheek, qRgba(0xFF, 0xAB, 0x91, 153));
    filledEllipse(5, expected.rightCheek, qRgba(0xFF, 0xAB, 0x91, 153));

    // 5 mouth: an open stroked arc of the ellipse from 0.1 sweeping 2.9, round caps.
    const PaintedShape& mouth = shapes[6];
    QCOMPARE(mouth.kind, Kind::path);
    QCOMPARE(mouth.brush.style(), Qt::NoBrush);
    QCOMPARE(mouth.pen.style(), Qt::SolidLine);
    QCOMPARE(mouth.pen.color().rgba(), QRgb(0xFF37474F));
    QVERIFY(std::abs(mouth.pen.widthF() - expected.mouthStroke) < tolerance);
    QCOMPARE(mouth.pen.capStyle(), Qt::RoundCap);
    const QPointF mouthCentre = expected.mouthCentre + origin;
    const double rx = expected.mouthWidth / 2;
    const double ry = expected.mouthHeight / 2;
    const QPainterPath& arc = mouth.path;
    QVERIFY(arc.elementAt(0).isMoveTo());
    // On an ellipse twice as wide as high the curves stray further: within 0.1 % of its width.
    const double onMouth = 1e-3 * rx;
    QVERIFY(near(arc.elementAt(0), onCircle(mouthCentre, rx, ry, 0.1), onMouth));
    QVERIFY(
        near(arc.elementAt(arc.elementCount() - 1), onCircle(mouthCentre, rx, ry, 3.0), onMouth));
    // Along the lower half (a smile): its lowest point is the ellipse's.
    const QRectF mouthBounds = arc.boundingRect();
    QVERIFY2(std::abs(mouthBounds.bottom() - (mouthCentre.y() + ry)) < onMouth,
             qPrintable(describe(mouthBounds)));
    QVERIFY(mouthBounds.top() > mouthCentre.y());
}

QList<PaintedShape> paintFace(QSizeF size) {
    RecordingDevice device(QSize(400, 400));
    QPainter painter(&device);
    CartoonFacePainter().paint(painter, size);
    painter.end();
    return device.engine.shapes;
}

QColor pixelAt(const QImage& image, QPointF logical) {
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(static_cast<int>(logical.x() * ratio),
                            static_cast<int>(logical.y() * ratio));
}

bool closeTo(const QColor& actual, const QColor& expected, int within = 2) {
    return std::abs(actual.red() - expected.red()) <= within &&
           std::abs(actual.green() - expected.green()) <= within &&
           std::abs(actual.blue() - expected.blue()) <= within &&
           std::abs(actual.alpha() - expected.alpha()) <= within;
}

} // namespace

class CartoonAvatarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void thePainterDrawsTheFiveLayersAtTheirFractions_data() {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<bool>("designNumbers");
        QTest::newRow("radius 36, the design's numbers") << QSizeF(72, 72) << true;
        QTest::newRow("radius 36, the fractions") << QSizeF(72, 72) << false;
        QTest::newRow("radius 10") << QSizeF(20, 20) << false;
        // Wider than high: still a circle of half the width, centred in the area.
        QTest::newRow("100 × 60") << QSizeF(100, 60) << false;
        QTest::newRow("60 × 100") << QSizeF(60, 100) << false;
    }
    void thePainterDrawsTheFiveLayersAtTheirFractions() {
        QFETCH(QSizeF, size);
        QFETCH(bool, designNumbers);
        const QList<PaintedShape> shapes = paintFace(size);
        verifyLayers(shapes, designNumbers ? radius36() : formulaFor(size), QPointF(0, 0));
        if (QTest::currentTestFailed()) {
            return;
        }
        if (size == QSizeF(100, 60)) {
            // Spelled out: the face overflows the area's height instead of shrinking.
            QVERIFY(near(shapes[0].ellipse, QRectF(0, -20, 100, 100)));
        }
        // Nothing else is painted, and the same size paints the same again.
        const QList<PaintedShape> again = paintFace(size);
        QCOMPARE(again.size(), shapes.size());
        for (int index = 0; index < shapes.size(); ++index) {
            QCOMPARE(again[index].ellipse, shapes[index].ellipse);
            QCOMPARE(again[index].path, shapes[index].path);
        }
    }

    void thePainterLeavesThePainterAsItFoundIt() {
        RecordingDevice device(QSize(100, 100));
        QPainter painter(&device);
        const QPen pen(Qt::red, 3);
        painter.setPen(pen);
        painter.setBrush(Qt::green);
        painter.translate(5, 7);
        CartoonFacePainter().paint(painter, QSizeF(72, 72));
        QCOMPARE(painter.pen(), pen);
        QCOMPARE(painter.brush(), QBrush(Qt::green));
        QVERIFY(!painter.testRenderHint(QPainter::Antialiasing));
        QCOMPARE(painter.transform(), QTransform::fromTranslate(5, 7));
        painter.end();
        // Drawn where the painter pointed.
        verifyLayers(device.engine.shapes, radius36(), QPointF(5, 7));
        QCOMPARE(device.engine.otherCalls, 0);
    }

    void theWidgetPaintsTheFaceInItsSquareWithRoomForTheHair() {
        CartoonAvatar avatar(36);
        QCOMPARE(avatar.radius(), 36.0);
        // 0.15 × 36 = 5.4 pixels of hair above the 72 × 72 square.
        QCOMPARE(CartoonAvatar::hairRoom(36), 6);
        QCOMPARE(avatar.size(), QSize(72, 78));
        QCOMPARE(avatar.faceSquare(), QRectF(0, 6, 72, 72));
        RecordingDevice device(avatar.size());
        avatar.render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
        verifyLayers(device.engine.shapes, radius36(), QPointF(0, 6));
        QCOMPARE(device.engine.otherCalls, 0);
        // The top of the hair is inside the widget.
        QVERIFY(device.engine.shapes[1].path.boundingRect().top() >= 0);
    }

    void aRenderingHasTheFacesColours_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("ratio 1") << qreal(1);
        QTest::newRow("ratio 2") << qreal(2);
    }
    void aRenderingHasTheFacesColours() {
        QFETCH(qreal, ratio);
        CartoonAvatar avatar(36);
        QImage image(avatar.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        avatar.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        // Points of the 72 × 72 square, 6 pixels down in the widget.
        const auto at = [&](double x, double y) { return pixelAt(image, QPointF(x, y + 6)); };
        const struct {
            const char* what;
            QPointF point;
            QColor color;
        } samples[] = {
            {"face below the mouth", {36, 60}, QColor(0xFF, 0xE0, 0xB2)},
            {"face beside the mouth", {36, 36.5}, QColor(0xFF, 0xE0, 0xB2)},
            {"hair over the forehead", {36, 20}, QColor(0x5D, 0x40, 0x37)},
            {"hair above the square", {36, -3}, QColor(0x5D, 0x40, 0x37)},
            {"left eye", {25.92, 34.2}, QColor(0x37, 0x47, 0x4F)},
            {"right eye", {46.08, 34.2}, QColor(0x37, 0x47, 0x4F)},
            // 60 % of 0xFFAB91 over the face's 0xFFE0B2.
            {"left cheek", {19.8, 41.4}, QColor(255, 192, 158)},
            {"right cheek", {52.2, 41.4}, QColor(255, 192, 158)},
            {"the smile's lowest point", {36.1, 46.62}, QColor(0x37, 0x47, 0x4F)},
            {"outside the face", {3, 68}, QColor(0, 0, 0, 0)},
        };
        for (const auto& sample : samples) {
            const QColor actual = at(sample.point.x(), sample.point.y());
            QVERIFY2(closeTo(actual, sample.color),
                     qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(sample.what),
                                                             actual.name(QColor::HexArgb))));
        }
    }
};

VEYRA_GUI_TEST_MAIN(CartoonAvatarTest)
#include "cartoon_avatar_test.moc"
