/*
 * Turns a Glyph value into a vector path and paints it. glyphShape takes the outline from the icon
 * font when the font has the character, and otherwise falls back to drawnPath, whose helpers build
 * the icons from polygons, curves and stroked centre lines. paintGlyph scales the path from the
 * grid to the target box and reads it through a shared cache, so that a shape is built on first
 * use only. GlyphView is a thin widget over paintGlyph that asks for a repaint when its glyph,
 * style or colour changes.
 */
#include "widgets/icon_glyph.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPathStroker>
#include <cmath>
#include <numbers>

namespace veyra {

namespace {

// Every glyph is built in a 24 × 24 grid and scaled to the box it is painted in.
constexpr qreal grid = 24.0;

// A new Glyph needs a case both here and in drawnPath. The switch has no default, so that a
// compiler which checks enum switches can point out the missing one.
char16_t fontCodepoint(Glyph glyph) {
    switch (glyph) {
    case Glyph::menuBook:
        return 0xea19;
    case Glyph::biotech:
        return 0xea3a;
    case Glyph::chatBubble:
        return 0xe0ca;
    case Glyph::chatBubbleOutline:
        return 0xe0cb;
    case Glyph::settings:
        return 0xe8b8;
    case Glyph::swapHoriz:
        return 0xe8d4;
    case Glyph::checklist:
        return 0xe6b1;
    case Glyph::personOutline:
        return 0xe7ff;
    case Glyph::lockOutline:
        return 0xe899;
    case Glyph::visibility:
        return 0xe8f4;
    case Glyph::visibilityOff:
        return 0xe8f5;
    case Glyph::imageNotSupported:
        return 0xf116;
    case Glyph::arrowBack:
        return 0xe5c4;
    case Glyph::close:
        return 0xe5cd;
    case Glyph::arrowDropDown:
        return 0xe5c5;
    case Glyph::arrowRight:
        return 0xe5df;
    case Glyph::edit:
        return 0xe3c9;
    case Glyph::formatListNumbered:
        return 0xe242;
    case Glyph::assignment:
        return 0xe85d;
    case Glyph::errorOutline:
        return 0xe001;
    case Glyph::chevronRight:
        return 0xe5cc;
    case Glyph::expandMore:
        return 0xe5cf;
    case Glyph::expandLess:
        return 0xe5ce;
    case Glyph::libraryBooks:
        return 0xe02f;
    case Glyph::refresh:
        return 0xe5d5;
    case Glyph::checkCircle:
        return 0xe86c;
    case Glyph::cancel:
        return 0xe5c9;
    case Glyph::check:
        return 0xe5ca;
    case Glyph::gridView:
        return 0xe9b0;
    case Glyph::person:
        return 0xe7fd;
    case Glyph::timer:
        return 0xe425;
    case Glyph::history:
        return 0xe889;
    case Glyph::flag:
        return 0xe153;
    case Glyph::deleteOutline:
        return 0xe92e;
    case Glyph::star:
        return 0xe838;
    case Glyph::starBorder:
        return 0xe83a;
    case Glyph::search:
        return 0xe8b6;
    case Glyph::fileDownload:
        return 0xe2c4;
    }
    return 0;
}

// Registers the embedded font on the first call and keeps the family name in a static, so the
// first call must come after the application object exists. The name is empty when the build has
// no icon font or the font did not load; iconFontAvailable rests on that.
QString iconFontFamily() {
#ifdef VEYRA_HAS_ICON_FONT
    static const QString family = [] {
        const int id =
            QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.front();
    }();
    return family;
#else
    return {};
#endif
}

// The glyph of the icon font, in the grid: the font's em square is the grid.
QPainterPath fontPath(Glyph glyph) {
    QFont font(iconFontFamily());
    font.setPixelSize(static_cast<int>(grid));
    // Hinting would fit the outline to whole pixels at size 24, and the distortion would show once
    // the path is scaled up.
    font.setHintingPreference(QFont::PreferNoHinting);
    const QString text(QChar(fontCodepoint(glyph)));
    const QFontMetricsF metrics(font);
    // The empty path makes glyphShape draw the icon itself. Without this check the text could come
    // out as a placeholder box or as another font's character.
    if (!metrics.inFontUcs4(fontCodepoint(glyph))) {
        return {};
    }
    QPainterPath path;
    // addText wants the left end of the baseline. The advance is centred across the grid and the
    // line box down it; the ascent then leads from the top of the line to the baseline. With an
    // advance and a height of 24 that is x = 0 and y = ascent.
    path.addText(QPointF((grid - metrics.horizontalAdvance(text)) / 2,
                         (grid - metrics.height()) / 2 + metrics.ascent()),
                 font, text);
    return path;
}

// Turns a centre line into the area a pen of this width would cover, because paintGlyph only
// fills. simplified merges the pieces where strokes cross or touch, as in cross, into one outline.
QPainterPath stroked(const QPainterPath& centreLine, qreal width,
                     Qt::PenCapStyle cap = Qt::FlatCap) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(cap);
    stroker.setJoinStyle(Qt::MiterJoin);
    // Bounds how far a sharp corner may run to a point, in pen widths. Right angles, such as the
    // frame's in noImage, stay well below it and keep their square corners.
    stroker.setMiterLimit(1.5);
    return stroker.createStroke(centreLine).simplified();
}

// The points go round the shape in order; the closing edge is added here, so callers do not repeat
// the first point.
QPainterPath polygon(std::initializer_list<QPointF> points) {
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    path.closeSubpath();
    return path;
}

// The pages mirror each other about x = 12 and leave a gap of 2 units, from 11 to 13, for the
// spine.
QPainterPath openBook() {
    QPainterPath path = polygon({{2, 5}, {11, 6.5}, {11, 20}, {2, 18.5}});
    path.addPath(polygon({{13, 6.5}, {22, 5}, {22, 18.5}, {13, 20}}));
    return path;
}

// The upright fills y = 15 to 19, exactly between the stage and the base, so the three rectangles
// touch without overlapping.
QPainterPath microscope() {
    QPainterPath path = polygon({{8.5, 2.5}, {11.5, 2}, {13.5, 10}, {10.5, 10.8}});
    QPainterPath arm;
    arm.moveTo(13, 8.5);
    arm.cubicTo(18.5, 9.5, 19, 16.5, 13, 18);
    path.addPath(stroked(arm, 2));
    path.addRect(QRectF(6, 13, 7, 2));
    path.addRect(QRectF(4, 19, 16, 2));
    path.addRect(QRectF(10, 15, 2, 4));
    return path;
}

QPainterPath bubble() {
    QPainterPath path;
    path.addRoundedRect(QRectF(3, 3, 18, 13), 2, 2);
    path.addPath(polygon({{3, 14}, {8, 16}, {3, 20}}));
    // The tail overlaps the body. Merging them matters for chatBubbleOutline, which strokes this
    // path and would otherwise draw the seam between the two.
    return path.simplified();
}

// Walks round the rim in 32 steps of 11.25°, four to a tooth: steps 1 and 2 of each four lie on
// the outer radius, 3 and 0 on the inner one. Step 5, for example, has remainder 1, so it is
// placed at 56.25° with radius 10.
QPainterPath gear() {
    QPolygonF outline;
    constexpr int teeth = 8;
    for (int step = 0; step < teeth * 4; ++step) {
        const double angle = step * std::numbers::pi / (teeth * 2);
        const bool tooth = (step % 4) == 1 || (step % 4) == 2;
        const double radius = tooth ? 10.0 : 7.8;
        outline << QPointF(12 + radius * std::cos(angle), 12 + radius * std::sin(angle));
    }
    QPainterPath path;
    path.addPolygon(outline);
    path.closeSubpath();
    path.addEllipse(QPointF(12, 12), 3.5, 3.5);
    // Under the odd-even rule the circle inside the rim becomes the hole in the middle.
    path.setFillRule(Qt::OddEvenFill);
    return path;
}

QPainterPath swapArrows() {
    QPainterPath path =
        polygon({{3, 8}, {8, 3.5}, {8, 6.8}, {20, 6.8}, {20, 9.2}, {8, 9.2}, {8, 12.5}});
    // The lower arrow is the upper one turned by 180° about (12, 12): (3, 8) becomes (21, 16). A
    // change to one needs the same change, turned, in the other.
    path.addPath(
        polygon({{21, 16}, {16, 11.5}, {16, 14.8}, {4, 14.8}, {4, 17.2}, {16, 17.2}, {16, 20.5}}));
    return path;
}

QPainterPath checklistLines() {
    QPainterPath ticks;
    ticks.moveTo(2.5, 7);
    ticks.lineTo(5, 9.5);
    ticks.lineTo(9.5, 5);
    // The second tick is the first moved down by 8, the same distance as between the two bars.
    ticks.moveTo(2.5, 15);
    ticks.lineTo(5, 17.5);
    ticks.lineTo(9.5, 13);
    QPainterPath path = stroked(ticks, 2);
    path.addRect(QRectF(12, 6, 10, 2));
    path.addRect(QRectF(12, 14, 10, 2));
    return path;
}

QPainterPath person() {
    QPainterPath line;
    line.addEllipse(QPointF(12, 8), 3.5, 3.5);
    line.moveTo(4.5, 20);
    line.cubicTo(4.5, 14, 19.5, 14, 19.5, 20);
    line.closeSubpath();
    return stroked(line, 2);
}

QPainterPath lock() {
    QPainterPath line;
    line.addRoundedRect(QRectF(5, 10, 14, 11), 1.5, 1.5);
    line.moveTo(8.5, 10);
    line.lineTo(8.5, 7);
    // Angles count anticlockwise from three o'clock. Starting at 180° and sweeping by -180° goes
    // from (8.5, 7) over the top to (15.5, 7); a positive sweep would hang the shackle downwards.
    line.arcTo(QRectF(8.5, 3.5, 7, 7), 180, -180);
    line.lineTo(15.5, 10);
    QPainterPath path = stroked(line, 2);
    path.addEllipse(QPointF(12, 15.5), 1.6, 1.6);
    return path;
}

QPainterPath eye(bool crossed) {
    QPainterPath lids;
    lids.moveTo(3, 12);
    lids.quadTo(12, 2.5, 21, 12);
    lids.quadTo(12, 21.5, 3, 12);
    QPainterPath path = stroked(lids, 2);
    path.addEllipse(QPointF(12, 12), 3.5, 3.5);
    if (crossed) {
        QPainterPath slash;
        slash.moveTo(3, 3);
        slash.lineTo(21, 21);
        // A band 4.5 wide is cut out before the slash, 2 wide, is put in its middle. This leaves a
        // clear strip of 1.25 on either side, without which the slash would merge with the eye.
        path = path.subtracted(stroked(slash, 4.5)).united(stroked(slash, 2));
    }
    return path;
}

QPainterPath noImage() {
    QPainterPath frame;
    frame.addRect(QRectF(4, 4, 16, 16));
    QPainterPath path = stroked(frame, 2);
    path.addPath(polygon({{6, 18}, {10, 12}, {13, 16}, {15, 14}, {18, 18}}));
    QPainterPath slash;
    slash.moveTo(2.5, 2.5);
    slash.lineTo(21.5, 21.5);
    // Cutting comes last, so that the gap beside the slash runs through the frame and the hills
    // alike.
    return path.subtracted(stroked(slash, 4.5)).united(stroked(slash, 2));
}

QPainterPath backArrow() {
    QPainterPath line;
    line.moveTo(20, 12);
    // The shaft ends at 5.5 and its square cap adds half the pen width, taking it to 4.5, where
    // the lines of the head meet. A longer shaft could show beyond the point.
    line.lineTo(5.5, 12);
    line.moveTo(12, 4.5);
    line.lineTo(4.5, 12);
    line.lineTo(12, 19.5);
    return stroked(line, 2, Qt::SquareCap);
}

QPainterPath cross() {
    QPainterPath line;
    line.moveTo(5.5, 5.5);
    line.lineTo(18.5, 18.5);
    line.moveTo(18.5, 5.5);
    line.lineTo(5.5, 18.5);
    return stroked(line, 2);
}

QPainterPath pencil() {
    QPainterPath path = polygon({{3, 17.25}, {3, 21}, {6.75, 21}, {17.81, 9.94}, {14.06, 6.19}});
    // The blunt end is a piece of its own; its edge runs parallel to the body's, about 1.5 units
    // away.
    path.addPath(polygon({{15.13, 5.12},
                          {16.96, 3.29},
                          {17.67, 3},
                          {18.37, 3.29},
                          {20.71, 5.63},
                          {21, 6.34},
                          {20.71, 7.04},
                          {18.88, 8.87}}));
    return path;
}

QPainterPath numberedList() {
    QPainterPath path;
    for (int row = 0; row < 3; ++row) {
        // Rows start at y = 5, 11 and 17. The squares stand for the numbers and are 3 high, the
        // bars 2, so the offset of 0.5 centres each bar on its square.
        const qreal y = 5 + row * 6;
        path.addRect(QRectF(3, y, 3, 3));
        path.addRect(QRectF(9, y + 0.5, 12, 2));
    }
    return path;
}

QPainterPath clipboardSheet() {
    QPainterPath board;
    board.addRoundedRect(QRectF(4, 4, 16, 18), 1.5, 1.5);
    QPainterPath path = stroked(board, 2);
    path.addRoundedRect(QRectF(8.5, 2, 7, 4), 1, 1);
    path.addRect(QRectF(7.5, 10, 9, 1.8));
    path.addRect(QRectF(7.5, 14, 9, 1.8));
    path.addRect(QRectF(7.5, 18, 6, 1.8));
    return path;
}

QPainterPath exclamationRing() {
    QPainterPath ring;
    ring.addEllipse(QPointF(12, 12), 9, 9);
    QPainterPath path = stroked(ring, 2);
    path.addRect(QRectF(11, 7, 2, 6.5));
    path.addRect(QRectF(11, 15, 2, 2));
    return path;
}

// Strokes an open arrow from one arm's end through the tip to the other; the order of the points
// alone decides which way it opens.
QPainterPath chevron(QPointF from, QPointF tip, QPointF to) {
    QPainterPath line;
    line.moveTo(from);
    line.lineTo(tip);
    line.lineTo(to);
    return stroked(line, 2.2);
}

QPainterPath stackedBooks() {
    QPainterPath back;
    back.moveTo(3, 6);
    back.lineTo(3, 21);
    back.lineTo(18, 21);
    QPainterPath path = stroked(back, 2);
    QPainterPath front;
    front.addRoundedRect(QRectF(7, 2, 14, 15), 1.5, 1.5);
    path.addPath(front);
    // The front book is filled, so its lines of text can only show as slits cut out of it.
    return path.subtracted(polygon({{10, 6}, {18, 6}, {18, 7.8}, {10, 7.8}}))
        .subtracted(polygon({{10, 10}, {18, 10}, {18, 11.8}, {10, 11.8}}));
}

QPainterPath circularArrow() {
    QPainterPath arc;
    // Without arcMoveTo, arcTo would first draw a line from the origin to the start of the arc.
    // The arc runs anticlockwise from 40° to 330°, which leaves a gap of 70° on the right, with
    // the arrowhead at the 40° end.
    arc.arcMoveTo(QRectF(5, 5, 14, 14), 40);
    arc.arcTo(QRectF(5, 5, 14, 14), 40, 290);
    QPainterPath path = stroked(arc, 2);
    path.addPath(polygon({{13.5, 3}, {20, 3}, {20, 9.5}}));
    return path;
}

QPainterPath tick() {
    QPainterPath line;
    line.moveTo(5, 12.5);
    line.lineTo(9.5, 17);
    line.lineTo(19, 7.5);
    return stroked(line, 2.2);
}

// Cuts the mark out of the disc, so that the background shows through it and one colour is enough.
// The mark has to stay within radius 10, or its ends would break the rim; the arms of cross reach
// about 9.2.
QPainterPath inFilledCircle(const QPainterPath& mark) {
    QPainterPath disc;
    disc.addEllipse(QPointF(12, 12), 10, 10);
    return disc.subtracted(mark);
}

QPainterPath fourSquares() {
    QPainterPath path;
    path.addRoundedRect(QRectF(3, 3, 8, 8), 1, 1);
    path.addRoundedRect(QRectF(13, 3, 8, 8), 1, 1);
    path.addRoundedRect(QRectF(3, 13, 8, 8), 1, 1);
    path.addRoundedRect(QRectF(13, 13, 8, 8), 1, 1);
    return path;
}

QPainterPath personFilled() {
    QPainterPath path;
    path.addEllipse(QPointF(12, 8), 4, 4);
    path.moveTo(4, 20);
    path.cubicTo(4, 14, 20, 14, 20, 20);
    path.closeSubpath();
    return path;
}

QPainterPath stopwatch() {
    QPainterPath face;
    face.addEllipse(QPointF(12, 13.5), 7.5, 7.5);
    QPainterPath hand;
    hand.moveTo(12, 13.5);
    hand.lineTo(12, 9);
    QPainterPath path = stroked(face, 2);
    path.addPath(stroked(hand, 2, Qt::RoundCap));
    path.addRect(QRectF(9, 2, 6, 2));
    return path;
}

QPainterPath clockWithArrow() {
    QPainterPath arc;
    arc.arcMoveTo(QRectF(4, 4, 16, 16), 200);
    // The negative sweep runs clockwise from 200° and stops 30° short of a full turn. The
    // arrowhead sits near the start and points down, against the sweep, which gives the sense of
    // turning back.
    arc.arcTo(QRectF(4, 4, 16, 16), 200, -330);
    QPainterPath hands;
    hands.moveTo(12, 8);
    hands.lineTo(12, 12.5);
    hands.lineTo(15, 14.5);
    QPainterPath path = stroked(arc, 2);
    path.addPath(stroked(hands, 2, Qt::RoundCap));
    path.addPath(polygon({{1.5, 10}, {6.5, 10}, {4, 14}}));
    return path;
}

QPainterPath flagOnPole() {
    QPainterPath path;
    path.addRect(QRectF(5, 3, 2, 18));
    // The cloth begins at x = 7, the pole's right edge, and the point at (16, 8.5) notches its
    // free end.
    path.addPath(polygon({{7, 4}, {19, 4}, {16, 8.5}, {19, 13}, {7, 13}}));
    return path;
}

QPainterPath wasteBin() {
    QPainterPath body = polygon({{6.5, 8}, {17.5, 8}, {16.5, 20}, {7.5, 20}});
    // The pen reaches 1 unit beyond the centre line, so the body's upper edge at y = 8 comes up to
    // 7 and meets the underside of the lid.
    QPainterPath path = stroked(body, 2);
    path.addRect(QRectF(5, 5, 14, 2));
    path.addRect(QRectF(9.5, 3, 5, 2));
    return path;
}

// Ten corners 36° apart, starting straight up, alternate between the tips at radius 9.5 and the
// notches at 4. The centre lies at y = 12.8 because the lower tips reach less far than the top
// one: the star then spans about 3.3 to 20.5, close to the middle of the grid.
QPainterPath fivePointedStar() {
    QList<QPointF> points;
    for (int corner = 0; corner < 10; ++corner) {
        const qreal radius = corner % 2 == 0 ? 9.5 : 4.0;
        const qreal angle = -std::numbers::pi / 2 + corner * std::numbers::pi / 5;
        points.append({12 + radius * std::cos(angle), 12.8 + radius * std::sin(angle)});
    }
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    path.closeSubpath();
    return path;
}

QPainterPath magnifier() {
    QPainterPath ring;
    ring.addEllipse(QPointF(9.5, 9.5), 5.5, 5.5);
    QPainterPath handle;
    // The handle starts almost on the ring's centre line, at about 13.4 on the diagonal, so its
    // round cap merges with the ring instead of showing inside the lens.
    handle.moveTo(13.5, 13.5);
    handle.lineTo(20, 20);
    QPainterPath path = stroked(ring, 2);
    path.addPath(stroked(handle, 2.4, Qt::RoundCap));
    return path;
}

QPainterPath arrowOntoTray() {
    QPainterPath path =
        polygon({{10, 4}, {14, 4}, {14, 10}, {17.5, 10}, {12, 15.5}, {6.5, 10}, {10, 10}});
    path.addRect(QRectF(5, 18, 14, 2));
    return path;
}

// The last resort of glyphShape, so every glyph needs a shape here: an empty path would paint
// nothing. Several icons share a drawing: the outline bubble and star are strokes of the filled
// ones, and the circled marks are cut with tick and cross.
QPainterPath drawnPath(Glyph glyph) {
    switch (glyph) {
    case Glyph::menuBook:
        return openBook();
    case Glyph::biotech:
        return microscope();
    case Glyph::chatBubble:
        return bubble();
    case Glyph::chatBubbleOutline:
        return stroked(bubble(), 2);
    case Glyph::settings:
        return gear();
    case Glyph::swapHoriz:
        return swapArrows();
    case Glyph::checklist:
        return checklistLines();
    case Glyph::personOutline:
        return person();
    case Glyph::lockOutline:
        return lock();
    case Glyph::visibility:
        return eye(false);
    case Glyph::visibilityOff:
        return eye(true);
    case Glyph::imageNotSupported:
        return noImage();
    case Glyph::arrowBack:
        return backArrow();
    case Glyph::close:
        return cross();
    case Glyph::arrowDropDown:
        return polygon({{7, 10}, {17, 10}, {12, 15}});
    case Glyph::arrowRight:
        return polygon({{10, 7}, {15, 12}, {10, 17}});
    case Glyph::edit:
        return pencil();
    case Glyph::formatListNumbered:
        return numberedList();
    case Glyph::assignment:
        return clipboardSheet();
    case Glyph::errorOutline:
        return exclamationRing();
    case Glyph::chevronRight:
        return chevron({9, 6}, {15, 12}, {9, 18});
    case Glyph::expandMore:
        return chevron({6, 9}, {12, 15}, {18, 9});
    case Glyph::expandLess:
        return chevron({6, 15}, {12, 9}, {18, 15});
    case Glyph::libraryBooks:
        return stackedBooks();
    case Glyph::refresh:
        return circularArrow();
    case Glyph::checkCircle:
        return inFilledCircle(tick());
    case Glyph::cancel:
        return inFilledCircle(cross());
    case Glyph::check:
        return tick();
    case Glyph::gridView:
        return fourSquares();
    case Glyph::person:
        return personFilled();
    case Glyph::timer:
        return stopwatch();
    case Glyph::history:
        return clockWithArrow();
    case Glyph::flag:
        return flagOnPole();
    case Glyph::deleteOutline:
        return wasteBin();
    case Glyph::star:
        return fivePointedStar();
    case Glyph::starBorder:
        return stroked(fivePointedStar(), 1.8);
    case Glyph::search:
        return magnifier();
    case Glyph::fileDownload:
        return arrowOntoTray();
    }
    return {};
}

// The glyph's shape in the grid, built once per glyph and style.
const QPainterPath& glyphPath(Glyph glyph, GlyphStyle style) {
    // Entries are never dropped, so the cache grows to one path per glyph and style at most. It
    // has no lock, which ties painting to a single thread.
    static QHash<int, QPainterPath> cache;
    // Gives each pair its own number: the first glyph takes 0 filled and 1 outlined, the second 2
    // and 3. A third style would need a larger factor, or keys would collide.
    const int key = static_cast<int>(glyph) * 2 + static_cast<int>(style);
    if (const auto it = cache.constFind(key); it != cache.constEnd()) {
        return *it;
    }
    // The reference points into the hash, and a later insert may move the entries, so it has to be
    // used before the next lookup.
    return *cache.insert(key, glyphShape(glyph, style));
}

} // namespace

QPainterPath glyphShape(Glyph glyph, GlyphStyle style, bool drawn) {
    QPainterPath path = !drawn && iconFontAvailable() ? fontPath(glyph) : QPainterPath();
    // Reached for `drawn`, for a build without the font and for a character the font lacks.
    if (path.isEmpty()) {
        path = drawnPath(glyph);
    }
    if (style == GlyphStyle::outlined) {
        // Half of the pen lies outside the contour, so an outlined glyph reaches 0.85 units
        // further than the filled one.
        path = stroked(path, 1.7);
    }
    return path;
}

// Speaks for the font as a whole; a single glyph it lacks is still drawn by drawnPath.
bool iconFontAvailable() {
    return !iconFontFamily().isEmpty();
}

void paintGlyph(QPainter& painter, const QRectF& box, Glyph glyph, const QColor& color,
                GlyphStyle style) {
    // The shorter side sets the scale and the glyph is centred along the longer one. A box of 32 ×
    // 24 at the origin gives side 24, a shift of (4, 0) and a scale of 1.
    const qreal side = std::min(box.width(), box.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The shift comes before the scaling because it is measured in the painter's units, not in
    // those of the grid.
    painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    painter.scale(side / grid, side / grid);
    painter.fillPath(glyphPath(glyph, style), color);
    painter.restore();
}

GlyphView::GlyphView(Glyph glyph, int size, const QColor& color, QWidget* parent)
    : QWidget(parent), _glyph(glyph), _size(size), _color(color) {
    setFixedSize(size, size);
    // Mouse events pass through to the widget the icon lies on, so that an icon inside a button
    // does not swallow its clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// A call without a style returns the view to filled, even if it was outlined before.
void GlyphView::setGlyph(Glyph glyph, GlyphStyle style) {
    if (glyph != _glyph || style != _style) {
        _glyph = glyph;
        _style = style;
        update();
    }
}

void GlyphView::setColor(const QColor& color) {
    if (color != _color) {
        _color = color;
        update();
    }
}

void GlyphView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintGlyph(painter, rect(), _glyph, _color, _style);
}

} // namespace veyra
