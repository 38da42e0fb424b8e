/*
 * Shows wrapped text with a chosen line height and tells layouts how tall it becomes at a given
 * width. _lineCount lays the text out to count its lines, heightForWidth turns the count into
 * pixels, and paintEvent repeats the layout to draw it. Both layouts have to use the same text,
 * font and wrap mode, or the painted lines would not fit the reported height.
 */
#include "widgets/wrapped_text.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace veyra {

QSizePolicy heightForWidthPolicy() {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Layouts ask a widget for heightForWidth only when its policy has this flag.
    policy.setHeightForWidth(true);
    return policy;
}

namespace {

// Screen readers take the text for what it is, a static text, rather than a bare widget.
QAccessibleInterface* wrappedTextFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("veyra::WrappedText") && object && object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::StaticText);
    }
    return nullptr;
}

void installAccessibleFactoryOnce() {
    // A static local runs its initialiser once per process, so many labels install a single
    // factory.
    static const bool installed = [] {
        QAccessible::installFactory(&wrappedTextFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

QTextOption wrapping(Qt::Alignment alignment = Qt::AlignLeft) {
    QTextOption option;
    // Breaks between words where possible and inside a word that is wider than the line, so that
    // it does not run over the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(alignment);
    return option;
}

} // namespace

WrappedText::WrappedText(const QString& text, const QFont& font, const QColor& color,
                         qreal lineHeight, QWidget* parent)
    : QWidget(parent), _text(text), _color(color), _lineHeightFactor(lineHeight) {
    installAccessibleFactoryOnce();
    setFont(font);
    setSizePolicy(heightForWidthPolicy());
    setAccessibleName(text);
}

void WrappedText::setText(const QString& text) {
    if (text != _text) {
        _text = text;
        setAccessibleName(text);
        // New text may need another number of lines, so the layout has to ask for the height
        // again. Colour and alignment leave the line breaks alone and only need a repaint.
        updateGeometry();
        update();
    }
}

void WrappedText::setColor(const QColor& color) {
    _color = color;
    update();
}

void WrappedText::setAlignment(Qt::Alignment alignment) {
    _alignment = alignment;
    update();
}

qreal WrappedText::_lineHeight() const {
    // The font has to be sized in pixels, as pixelSize() is -1 for a font sized in points.
    return font().pixelSize() * _lineHeightFactor;
}

int WrappedText::_lineCount(int width) const {
    QTextLayout layout(_text, font());
    layout.setTextOption(wrapping());
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    // Empty text still takes up one line.
    return std::max(1, lines);
}

int WrappedText::heightForWidth(int width) const {
    // Rounded up so that the last line is not cut: three lines of 13 * 1.5 = 19.5 make 58.5,
    // reported as 59.
    return static_cast<int>(std::ceil(_lineCount(std::max(1, width)) * _lineHeight()));
}

QSize WrappedText::sizeHint() const {
    const int width = fontMetrics().horizontalAdvance(_text) + 1;
    return {width, heightForWidth(width)};
}

QSize WrappedText::minimumSizeHint() const {
    return {fontMetrics().averageCharWidth() * 2, static_cast<int>(std::ceil(_lineHeight()))};
}

void WrappedText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(_color);
    QTextLayout layout(_text, font());
    layout.setTextOption(wrapping(_alignment));
    const qreal lineHeight = _lineHeight();
    layout.beginLayout();
    qreal top = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width comes first, because the line has no text and no height to centre before it is
        // set.
        line.setLineWidth(width());
        // The glyphs' own height sits in the middle of the taller line.
        line.setPosition(QPointF(0, top + (lineHeight - line.height()) / 2));
        top += lineHeight;
    }
    layout.endLayout();
    layout.draw(&painter, QPointF(0, 0));
}

} // namespace veyra
