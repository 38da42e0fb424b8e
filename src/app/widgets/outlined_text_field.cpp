/*
 * Draws the outline, glyph and label around a frameless line edit, which does the actual text
 * input. The label rests inside the box like a placeholder while the edit is empty and unfocused,
 * and otherwise moves up onto the outline. All of that is painted by the outer widget from the
 * edit's state, so changes of text and focus in the edit must trigger a repaint here. An optional
 * trailing widget takes room from the edit's right end.
 */
#include "widgets/outlined_text_field.h"

#include "theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>

namespace veyra {

namespace {

// The box is 56 high; above it is room for the label when it sits on the outline.
constexpr int boxHeight = 56;
constexpr int labelRoom = 7;
// 56 + 7 = 63: the room above the box belongs to the widget, so positions inside the box start
// from labelRoom.
constexpr int fieldHeight = boxHeight + labelRoom;
constexpr qreal cornerRadius = 8;
constexpr int glyphSize = 24;
constexpr int glyphLeft = 12;
constexpr int textLeft = 48;
constexpr int trailingRoom = 48;
constexpr int floatingLabelLeft = 12;
constexpr int labelFontSize = 16;
constexpr int floatingLabelFontSize = 12;

// The application's style, except that hidden text shows as bullets whatever the platform's
// mask character is.
class BulletMaskStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter) {
            return 0x2022;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

OutlinedTextField::OutlinedTextField(const QString& label, Glyph leadingGlyph, QWidget* parent)
    : QWidget(parent), _label(label), _glyph(leadingGlyph), _edit(new QLineEdit(this)) {
    setFixedHeight(fieldHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Focus given to the field as a whole lands in the edit.
    setFocusProxy(_edit);
    setCursor(Qt::IBeamCursor);
    _edit->setFrame(false);
    auto* style = new BulletMaskStyle;
    // setStyle does not take ownership; as a child of the edit, the style is deleted with it.
    style->setParent(_edit);
    _edit->setStyle(style);
    _edit->setFont(theme::font(16));
    _edit->setAccessibleName(label);
    _edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = _edit->palette();
    // The resting label is painted by the widget behind the edit and would be hidden by an opaque
    // background.
    palette.setColor(QPalette::Base, Qt::transparent);
    _edit->setPalette(palette);
    // The edit's focus events do not reach this widget by themselves, yet outline and label depend
    // on them.
    _edit->installEventFilter(this);
    connect(_edit, &QLineEdit::textChanged, this, qOverload<>(&QWidget::update));
}

void OutlinedTextField::setTrailing(QWidget* widget) {
    _trailing = widget;
    widget->setParent(this);
    // setParent hides a widget, so it has to be shown again.
    widget->show();
    _arrange();
}

QSize OutlinedTextField::sizeHint() const {
    return {300, fieldHeight};
}

bool OutlinedTextField::_labelFloats() const {
    return _edit->hasFocus() || !_edit->text().isEmpty();
}

void OutlinedTextField::_arrange() {
    const int right = _trailing ? trailingRoom : 12;
    // In a field 300 wide the edit starts at 48 and is 240 wide, or 204 with a trailing widget; it
    // is 40 high, 8 clear of the box above and below.
    _edit->setGeometry(textLeft, labelRoom + 8, width() - textLeft - right, boxHeight - 16);
    if (_trailing) {
        // Centred in the 48 pixels at the right end, then moved 2 to the left: a widget 40 by 40
        // in a field 300 wide goes to x = 252 + 4 - 2 = 254 and y = 7 + 8 = 15. Only its position
        // is set; its size is used as it is.
        _trailing->move(width() - trailingRoom + (trailingRoom - _trailing->width()) / 2 - 2,
                        labelRoom + (boxHeight - _trailing->height()) / 2);
    }
}

void OutlinedTextField::resizeEvent(QResizeEvent*) {
    _arrange();
}

// A press beside the edit, such as on the glyph, starts typing too.
void OutlinedTextField::mousePressEvent(QMouseEvent*) {
    _edit->setFocus(Qt::MouseFocusReason);
}

bool OutlinedTextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _edit &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        update();
    }
    return QWidget::eventFilter(watched, event);
}

void OutlinedTextField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool focused = _edit->hasFocus();
    const QColor outline = focused ? theme::rgb(theme::accent) : theme::black(0.38);
    const qreal penWidth = focused ? 2.0 : 1.0;
    // Half the pen width is taken off each side so that the stroke stays within the widget:
    // focused, the path runs from 8 to 62 vertically and its 2 pixel line fills 7 to 63.
    const QRectF box = QRectF(0, labelRoom, width(), boxHeight)
                           .adjusted(penWidth / 2, penWidth / 2, -penWidth / 2, -penWidth / 2);

    QPainterPath border;
    border.addRoundedRect(box, cornerRadius, cornerRadius);
    const bool floats = _labelFloats();
    const QFont labelFont = theme::font(floats ? floatingLabelFontSize : labelFontSize);
    const QFontMetricsF metrics(labelFont);
    if (floats) {
        // The label sits on the outline, which is left open behind it.
        const qreal gapLeft = floatingLabelLeft - 4;
        const QRectF gap(gapLeft, labelRoom - 3, metrics.horizontalAdvance(_label) + 8,
                         penWidth + 6);
        QPainterPath cut;
        cut.addRect(gap);
        border = border.subtracted(cut);
    }
    painter.setPen(QPen(outline, penWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(border);

    paintGlyph(painter,
               QRectF(glyphLeft, labelRoom + (boxHeight - glyphSize) / 2.0, glyphSize, glyphSize),
               _glyph, theme::black(0.54));

    painter.setFont(labelFont);
    painter.setPen(focused ? theme::rgb(theme::accent) : theme::black(0.6));
    if (floats) {
        painter.drawText(
            QPointF(floatingLabelLeft, labelRoom + metrics.ascent() - metrics.height() / 2),
            _label);
    } else {
        // Starts at the edit's left edge, so the label rests about where typed text will begin.
        painter.drawText(QRectF(textLeft, labelRoom, width() - textLeft, boxHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, _label);
    }
}

} // namespace veyra
