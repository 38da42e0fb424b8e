/*
 * Shows queued messages one after another in a panel that places and paints itself at the bottom
 * of its parent. A request joins the queue and starts at once only if nothing is on screen; the
 * timer or a call to dismissCurrent then ends the current message and takes the next, until the
 * queue is empty and the bar hides. The current message also decides the look: placing and
 * painting both read its style, so it must be set before either runs.
 */
#include "widgets/message_bar.h"

#include "theme.h"
#include "widgets/soft_shadow.h"

#include <QAccessible>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace veyra {

namespace {

constexpr int floatingMargin = 12;
constexpr qreal floatingRadius = 4;
// The strip kept above a floating panel for its shadow; at the sides and below, floatingMargin
// leaves the room.
constexpr int shadowRoom = 8;

bool isFloating(const std::optional<BarMessage>& message) {
    return message && message->style == MessageStyle::floatingSuccess;
}

} // namespace

// The parent must not be null: its size decides the bar's place, and its resize events are watched
// from here on.
MessageBar::MessageBar(QWidget* parent) : QWidget(parent), _label(new QLabel(this)) {
    setObjectName(QStringLiteral("messageBar"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _label->setObjectName(QStringLiteral("messageBarText"));
    _label->setWordWrap(true);
    _label->setFont(theme::font(14));
    QPalette palette = _label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    _label->setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(_label);
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &MessageBar::dismissCurrent);
    parent->installEventFilter(this);
    hide();
}

// Found by object name within the widget's window; null for a null widget or a window without a
// bar.
MessageBar* MessageBar::of(const QWidget* widget) {
    return widget ? widget->window()->findChild<MessageBar*>(QStringLiteral("messageBar"))
                  : nullptr;
}

void MessageBar::setBottomInsetProvider(std::function<int()> provider) {
    _bottomInset = std::move(provider);
}

void MessageBar::showMessage(const QString& text, MessageStyle style,
                             std::chrono::milliseconds duration) {
    _queue.append(BarMessage{text, style, duration});
    if (!_current) {
        _showNext();
    }
}

void MessageBar::dismissCurrent() {
    // A dismissal by call can come before the time is up; stopped, the timer cannot fire later
    // with no message on screen.
    _timer.stop();
    _current.reset();
    _showNext();
}

void MessageBar::_showNext() {
    if (_queue.isEmpty()) {
        hide();
        return;
    }
    _current = _queue.takeFirst();
    // The text goes in before _place, which derives the height from how the label wraps it.
    _label->setText(_current->text);
    _place();
    show();
    raise();
    _timer.start(_current->duration);
    QAccessibleEvent announcement(_label, QAccessible::Alert);
    QAccessible::updateAccessibility(&announcement);
    Q_EMIT messageShown(_current->text);
}

// Spans the parent's width and grows upwards from the inset. Floating in a parent 400 wide and 800
// high with an inset of 56, the side padding is 28 and the text gets 344; a 20 pixel line makes a
// panel of 48 and a bar of 48 + 8 + 12 = 68, whose top is at 800 - 56 - 68 = 676.
void MessageBar::_place() {
    QWidget* host = parentWidget();
    const bool floating = isFloating(_current);
    const int side = floating ? floatingMargin : 0;
    const QMargins padding = floating ? QMargins(16 + side, 14 + shadowRoom, 16 + side, 14 + side)
                                      : QMargins(16, 14, 16, 14);
    layout()->setContentsMargins(padding);
    const int width = host->width();
    const int textWidth = width - padding.left() - padding.right();
    // The 28 is the padding of 14 above and below the text; a panel is never lower than 48.
    const int panelHeight = std::max(48, _label->heightForWidth(textWidth) + 28);
    const int height = panelHeight + (floating ? shadowRoom + side : 0);
    const int inset = _bottomInset ? _bottomInset() : 0;
    setGeometry(0, host->height() - inset - height, width, height);
}

void MessageBar::placeAgain() {
    if (_current) {
        _place();
    }
}

bool MessageBar::eventFilter(QObject* watched, QEvent* event) {
    // The bar sets its own geometry, so it has to follow the parent's size itself.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        placeAgain();
    }
    return QWidget::eventFilter(watched, event);
}

void MessageBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isFloating(_current)) {
        painter.fillRect(rect(), theme::rgb(theme::messageBackground));
        return;
    }
    // Takes off the same margins that _place added, so the panel comes out at the height computed
    // there.
    const QRectF panel =
        QRectF(rect()).adjusted(floatingMargin, shadowRoom, -floatingMargin, -floatingMargin);
    QPainterPath shape;
    shape.addRoundedRect(panel, floatingRadius, floatingRadius);
    // The panel is translucent: its shadow stays outside it, so that what shows through is the
    // page under 88 % green and not a shadow darkening it.
    QPainterPath outside;
    outside.addRect(QRectF(rect()));
    painter.save();
    painter.setClipPath(outside.subtracted(shape));
    paintSoftShadow(painter, panel, floatingRadius, 6, QColor(0, 0, 0, 60), QPointF(0, 2));
    painter.restore();
    QColor green = theme::rgb(theme::messageSuccess);
    green.setAlphaF(0.88f);
    painter.fillPath(shape, green);
}

} // namespace veyra
