#pragma once

#include <QColor>
#include <QIcon>
#include <QWidget>

class QPainter;
class QPainterPath;

namespace veyra {

// The icons of the screens, by meaning. They come from the Material Design Icons font when the
// build embedded it, else from drawings of our own in the same 24-unit design grid.
enum class Glyph {
    menuBook,          // an open book
    biotech,           // a microscope, the laboratory sign
    chatBubble,        // a speech bubble, filled
    chatBubbleOutline, // a speech bubble, outline
    settings,          // a gear
    swapHoriz,         // two opposed horizontal arrows
    checklist,         // ticked lines
    personOutline,
    lockOutline,
    visibility,    // an open eye
    visibilityOff, // a crossed-out eye
    imageNotSupported,
    arrowBack,
    close,
    arrowDropDown,      // a small triangle pointing down
    arrowRight,         // a small triangle pointing right
    edit,               // a pencil
    formatListNumbered, // lines with numbers before them
    assignment,         // a sheet on a clipboard
    errorOutline,       // an exclamation mark in a ring
    chevronRight,       // an open arrow pointing right
    expandMore,         // an open arrow pointing down
    expandLess,         // an open arrow pointing up
    libraryBooks,       // stacked books
    refresh,            // a circular arrow
    checkCircle,        // a tick in a filled circle
    cancel,             // a cross in a filled circle
    check,              // a tick
    gridView,           // four squares
    person,             // a head and shoulders, filled
    timer,              // a stopwatch
    history,            // a clock face with an arrow turning back
    flag,               // a flag on its pole
    deleteOutline,      // a waste bin
    star,               // a five-pointed star, filled
    starBorder,         // a five-pointed star, outline
    search,             // a magnifying glass
    fileDownload,       // an arrow down onto a tray
};

// Outlined draws the contour of the filled glyph, for meanings the font has filled only.
enum class GlyphStyle { filled, outlined };

// Paints the glyph into `box` (a square is best) in `color`.
void paintGlyph(QPainter& painter, const QRectF& box, Glyph glyph, const QColor& color,
                GlyphStyle style = GlyphStyle::filled);
// Whether the glyphs come from the icon font in this build.
bool iconFontAvailable();
// The glyph's shape in its 24 × 24 grid: from the icon font when there is one, else (or with
// `drawn`) from our own drawing.
QPainterPath glyphShape(Glyph glyph, GlyphStyle style, bool drawn = false);

// One glyph, painted at a fixed size.
class GlyphView : public QWidget {
    Q_OBJECT

public:
    GlyphView(Glyph glyph, int size, const QColor& color, QWidget* parent = nullptr);

    void setGlyph(Glyph glyph, GlyphStyle style = GlyphStyle::filled);
    void setColor(const QColor& color);
    Glyph glyph() const { return _glyph; }
    GlyphStyle glyphStyle() const { return _style; }
    QColor color() const { return _color; }

    QSize sizeHint() const override { return {_size, _size}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Glyph _glyph;
    GlyphStyle _style = GlyphStyle::filled;
    int _size;
    QColor _color;
};

} // namespace veyra
