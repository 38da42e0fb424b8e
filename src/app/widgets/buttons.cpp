/*
 * Draws and drives the flat, round and filled buttons and the tile panel by hand on top of
 * QAbstractButton, which keeps the pressed, enabled and click state. Each constructor passes
 * through one shared setup for focus, hover and the accessible name. Setters store a value and
 * then ask for a repaint, a new layout or both, and the paint handlers read everything afresh from
 * those fields and the button's state. Key presses go to the shared Enter handling first and reach
 * the base class only when it declines them.
 */
#include "widgets/buttons.h"

#include "theme.h"
#include "widgets/busy_indicator.h"
#include "widgets/keyboard_focus.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace veyra {

bool clickOnEnter(QAbstractButton& button, QKeyEvent* event) {
    // Auto-repeat is left out, so holding Enter down clicks once instead of once per repeated key
    // event.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat() && button.isEnabled()) {
        button.click();
        event->accept();
        return true;
    }
    return false;
}

void makeTappable(QWidget& widget) {
    // TabFocus leaves out focus by click, so a press with the pointer leaves the focus in the
    // field being typed in.
    widget.setFocusPolicy(Qt::TabFocus);
    // Makes Qt repaint the widget when the pointer enters or leaves; the paint code reads
    // underMouse() and relies on that repaint.
    widget.setAttribute(Qt::WA_Hover);
    widget.setCursor(Qt::PointingHandCursor);
}

void paintTilePanel(QPainter& painter, const QAbstractButton& tile) {
    QPainterPath panel;
    panel.addRoundedRect(QRectF(tile.rect()), 12, 12);
    painter.fillPath(panel, Qt::white);
    // Only one wash is laid on: pressed or focused wins over hover, so the two never add up.
    if (tile.isDown() || hasKeyboardFocus(&tile)) {
        painter.fillPath(panel, theme::black(0.08));
    } else if (tile.underMouse()) {
        painter.fillPath(panel, theme::black(0.03));
    }
}

namespace {

void prepareButton(QAbstractButton& button, const QString& accessibleName) {
    makeTappable(button);
    button.setAccessibleName(accessibleName);
}

// The light wash over a flat button under the pointer or the finger, and the focus ring.
QColor washFor(const QAbstractButton& button) {
    // The first matching state wins: pressed, then focused, then hovered. With none, the result is
    // transparent, so callers can fill with it unconditionally.
    if (button.isDown()) {
        return theme::black(0.10);
    }
    if (hasKeyboardFocus(&button)) {
        return theme::black(0.10);
    }
    if (button.underMouse() && button.isEnabled()) {
        return theme::black(0.04);
    }
    return Qt::transparent;
}

} // namespace

IconButton::IconButton(Glyph glyph, const QString& accessibleName, QWidget* parent)
    : QAbstractButton(parent), _glyph(glyph), _color(theme::black(0.87)) {
    prepareButton(*this, accessibleName);
    setToolTip(accessibleName);
    setFixedSize(_buttonSize, _buttonSize);
}

void IconButton::setGlyph(Glyph glyph) {
    _glyph = glyph;
    update();
}

void IconButton::setGlyphColor(const QColor& color) {
    _color = color;
    update();
}

void IconButton::setGlyphSize(int size) {
    _glyphSize = size;
    update();
}

void IconButton::setButtonSize(int size) {
    _buttonSize = size;
    setFixedSize(size, size);
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(washFor(*this));
    painter.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    // Centres the glyph: with the default sizes, (48 - 24) / 2 leaves 12 on each side.
    const qreal inset = (_buttonSize - _glyphSize) / 2.0;
    paintGlyph(painter, QRectF(rect()).adjusted(inset, inset, -inset, -inset), _glyph,
               isEnabled() ? _color : theme::black(0.38));
}

void IconButton::keyPressEvent(QKeyEvent* event) {
    if (!clickOnEnter(*this, event)) {
        QAbstractButton::keyPressEvent(event);
    }
}

TextButton::TextButton(const QString& text, const QColor& color, const QFont& font, QWidget* parent)
    : QAbstractButton(parent), _color(color) {
    prepareButton(*this, text);
    setText(text);
    setFont(font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TextButton::setLeadingGlyph(Glyph glyph, int size) {
    _glyph = glyph;
    _glyphSize = size;
    // The glyph widens the size hint, and the Fixed size policy holds the button to that hint, so
    // the layout has to ask for it again.
    updateGeometry();
    update();
}

void TextButton::setColor(const QColor& color) {
    _color = color;
    update();
}

void TextButton::setPadding(const QMargins& padding) {
    _padding = padding;
    updateGeometry();
}

// Must add up the same parts that paintEvent lays out. A text 60 wide and 20 high with a glyph of
// 18 and the default padding gives 60 + 18 + 8 + 24 = 110 by 20 + 16 = 36.
QSize TextButton::sizeHint() const {
    const QFontMetrics metrics(font());
    int width = metrics.horizontalAdvance(text());
    int height = metrics.height();
    if (_glyph) {
        width += _glyphSize + _gap;
        height = std::max(height, _glyphSize);
    }
    return {width + _padding.left() + _padding.right(),
            height + _padding.top() + _padding.bottom()};
}

void TextButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(shape, washFor(*this));
    const QRect inner = rect().marginsRemoved(_padding);
    int x = inner.left();
    if (_glyph) {
        // QRect::center() is a whole pixel, and the 0.5 moves to its middle: for a top of 8 and a
        // height of 21 it gives 18, and 18.5 is the true centre.
        const QRectF box(x, inner.center().y() - _glyphSize / 2.0 + 0.5, _glyphSize, _glyphSize);
        paintGlyph(painter, box, *_glyph, _color);
        x += _glyphSize + _gap;
    }
    painter.setPen(isEnabled() ? _color : theme::black(0.38));
    painter.setFont(font());
    // QRect::right() is left + width - 1, hence the + 1. In a button 110 wide with a glyph of 18,
    // x is 38 and right() is 97, which leaves exactly the 60 the text needs.
    painter.drawText(QRect(x, inner.top(), inner.right() - x + 1, inner.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
}

void TextButton::keyPressEvent(QKeyEvent* event) {
    if (!clickOnEnter(*this, event)) {
        QAbstractButton::keyPressEvent(event);
    }
}

FilledButton::FilledButton(const QString& text, const QColor& fill, QWidget* parent)
    : QAbstractButton(parent), _fill(fill) {
    prepareButton(*this, text);
    setText(text);
    setFont(theme::font(16));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Creates the first spinner; setBusy uses it without a null check, so this has to happen
    // during construction.
    setBusyIndicatorSize(22, 2);
}

void FilledButton::setCornerRadius(qreal radius) {
    _radius = radius;
    update();
}

void FilledButton::setLabelFont(const QFont& font) {
    setFont(font);
}

void FilledButton::setBusyIndicatorSize(int diameter, qreal stroke) {
    // The spinner takes its diameter and stroke only at construction, so a new size means a new
    // object. A pointer obtained earlier from busyIndicator() is invalid after this.
    delete _indicator;
    _indicator = new BusyIndicator(diameter, stroke, Qt::white, this);
    _indicator->setObjectName(QStringLiteral("buttonBusyIndicator"));
    // Carries the current state over, so resizing the spinner while busy keeps it showing.
    _indicator->setVisible(_busy);
    // Centres the new spinner at once, without waiting for a real resize; the handler ignores its
    // event, so null is fine here.
    resizeEvent(nullptr);
}

void FilledButton::setBusy(bool busy) {
    _busy = busy;
    // Leaving the busy state enables the button whatever it was before; a caller that wants it
    // disabled has to do so afterwards.
    setEnabled(!busy);
    _indicator->setVisible(busy);
    setAccessibleDescription(busy ? QStringLiteral("正在处理") : QString());
    update();
}

QSize FilledButton::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 48, 48};
}

void FilledButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = _fill;
    // A busy button is disabled too, but keeps its full colour so that the white spinner stands
    // out; only a plainly disabled one turns grey.
    if (!isEnabled() && !_busy) {
        fill = theme::black(0.12);
    } else if (isDown()) {
        fill = _fill.darker(115);
    } else if (underMouse() && isEnabled()) {
        fill = _fill.darker(106);
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), _radius, _radius);
    painter.fillPath(shape, fill);
    if (hasKeyboardFocus(this)) {
        painter.setPen(QPen(_fill.darker(160), 2));
        // The pen is 2 wide and centred on its path, so an inset of 1 keeps the whole ring inside
        // the widget; the radius shrinks by the same 1 to follow the corner.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), _radius - 1, _radius - 1);
    }
    if (!_busy) {
        painter.setPen(isEnabled() ? QColor(Qt::white) : theme::black(0.38));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
}

void FilledButton::resizeEvent(QResizeEvent*) {
    if (_indicator) {
        _indicator->move((width() - _indicator->width()) / 2,
                         (height() - _indicator->height()) / 2);
    }
}

void FilledButton::keyPressEvent(QKeyEvent* event) {
    if (!clickOnEnter(*this, event)) {
        QAbstractButton::keyPressEvent(event);
    }
}

} // namespace veyra
