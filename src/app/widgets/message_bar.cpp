/*
 * Shows messages one at a time along the lower edge of the parent widget. showMessage appends to a
 * queue; _showNext takes the first entry, fills the label and the optional action button, places
 * the bar and starts the timer. The timeout and a press on the action both go through
 * dismissCurrent, which moves on to the next message or hides the bar. The focus methods put the
 * action into the Tab order while it is offered and give the focus back when it goes.
 */
#include "widgets/message_bar.h"

#include "theme.h"
#include "widgets/buttons.h"
#include "widgets/keyboard_focus.h"
#include "widgets/soft_shadow.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <utility>

namespace veyra {

namespace {

constexpr int floatingMargin = 12;
constexpr qreal floatingRadius = 4;
// Space for the shadow above the floating panel; the other three sides have floatingMargin.
constexpr int shadowRoom = 8;
constexpr int actionSpacing = 8;

bool isFloating(const std::optional<BarMessage>& message) {
    return message && message->style == MessageStyle::floatingSuccess;
}

} // namespace

MessageBar::MessageBar(QWidget* parent)
    : QWidget(parent), _label(new QLabel(this)),
      _action(new TextButton(QString(), Qt::white, theme::font(14, QFont::Medium), this)) {
    setObjectName(QStringLiteral("messageBar"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _label->setObjectName(QStringLiteral("messageBarText"));
    _label->setWordWrap(true);
    _label->setFont(theme::font(14));
    QPalette palette = _label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    _label->setPalette(palette);
    _action->setObjectName(QStringLiteral("messageBarAction"));
    _action->setPadding(QMargins(8, 6, 8, 6));
    _action->hide();
    connect(_action, &QAbstractButton::clicked, this, &MessageBar::_triggerAction);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(actionSpacing);
    layout->addWidget(_label, 1);
    layout->addWidget(_action, 0, Qt::AlignVCenter);
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &MessageBar::dismissCurrent);
    connect(qApp, &QApplication::focusChanged, this, &MessageBar::_onFocusChanged);
    // The parent must not be null. Its resize events arrive in eventFilter, which keeps the bar
    // along the lower edge.
    parent->installEventFilter(this);
    hide();
}

// Searches the whole window of `widget` by the object name set in the constructor, so the two
// strings must agree. Null when the window has no bar.
MessageBar* MessageBar::of(const QWidget* widget) {
    return widget ? widget->window()->findChild<MessageBar*>(QStringLiteral("messageBar"))
                  : nullptr;
}

void MessageBar::setBottomInsetProvider(std::function<int()> provider) {
    _bottomInset = std::move(provider);
}

void MessageBar::showMessage(const QString& text, MessageStyle style,
                             std::chrono::milliseconds duration) {
    _enqueue(BarMessage{text, style, duration, std::nullopt});
}

void MessageBar::showMessage(const QString& text, BarAction action, MessageStyle style,
                             std::chrono::milliseconds duration) {
    _enqueue(BarMessage{text, style, duration, std::move(action)});
}

void MessageBar::_enqueue(BarMessage message) {
    _queue.append(std::move(message));
    // A message on show is not cut short; its end calls _showNext for this one.
    if (!_current) {
        _showNext();
    }
}

void MessageBar::dismissCurrent() {
    _timer.stop();
    _current.reset();
    _showNext();
}

QAbstractButton* MessageBar::actionButton() const {
    return _action;
}

void MessageBar::_showNext() {
    // Comes first, while the button still belongs to the message that is ending, so that the focus
    // is handed back before the button is reused or the bar hides.
    _leaveAction();
    if (_queue.isEmpty()) {
        hide();
        return;
    }
    _current = _queue.takeFirst();
    _label->setText(_current->text);
    const bool hasAction = _current->action.has_value();
    // Only a bar with an action takes the mouse; otherwise clicks reach the page below.
    setAttribute(Qt::WA_TransparentForMouseEvents, !hasAction);
    _action->setVisible(hasAction);
    if (hasAction) {
        _action->setText(_current->action->text);
        _action->setAccessibleName(_current->action->text);
        _action->setAccessibleDescription(_current->text);
        // Light blue reads on the dark bar; on the green one only white does.
        _action->setColor(isFloating(_current) ? QColor(Qt::white)
                                               : theme::rgb(theme::accent).lighter(130));
        _actionReached = false;
        _focusBeforeAction.clear();
        // Puts the action behind the control that has the focus now; later moves arrive through
        // focusChanged.
        _onFocusChanged(nullptr, QApplication::focusWidget());
    }
    _place();
    show();
    raise();
    _timer.start(_current->duration);
    // Lets a screen reader speak the message although the focus stays where it is.
    QAccessibleEvent announcement(_label, QAccessible::Alert);
    QAccessible::updateAccessibility(&announcement);
    Q_EMIT messageShown(_current->text);
}

void MessageBar::_place() {
    QWidget* host = parentWidget();
    const bool floating = isFloating(_current);
    const int side = floating ? floatingMargin : 0;
    const QMargins padding = floating ? QMargins(16 + side, 14 + shadowRoom, 16 + side, 14 + side)
                                      : QMargins(16, 14, 16, 14);
    layout()->setContentsMargins(padding);
    const int width = host->width();
    const int actionWidth =
        _current && _current->action ? _action->sizeHint().width() + actionSpacing : 0;
    const int textWidth = width - padding.left() - padding.right() - actionWidth;
    const int panelHeight = std::max(48, _label->heightForWidth(textWidth) + 28);
    // The extra height matches the extra padding of the floating style. A label 20 high gives a
    // panel of 48 and a widget of 68, of which 22 above and 26 below are padding.
    const int height = panelHeight + (floating ? shadowRoom + side : 0);
    // Asked anew at each placing, so placeAgain is enough to follow a changed inset.
    const int inset = _bottomInset ? _bottomInset() : 0;
    setGeometry(0, host->height() - inset - height, width, height);
}

void MessageBar::_triggerAction() {
    if (!_current || !_current->action) {
        return;
    }
    // The message ends first, so that whatever the action shows comes after it.
    const std::function<void()> run = _current->action->run;
    // `run` is a copy because this call destroys the message that holds the original.
    dismissCurrent();
    if (run) {
        run();
    }
}

void MessageBar::_onFocusChanged(QWidget* old, QWidget* now) {
    if (!_current || !_current->action) {
        return;
    }
    if (now == _action || old == _action) {
        // The focus ring around the action is the bar's to paint.
        update();
    }
    if (now == _action) {
        // Only the first arrival records where the focus came from; _leaveAction returns it there.
        if (!std::exchange(_actionReached, true)) {
            _focusBeforeAction = old;
        }
        return;
    }
    // Once the action has been reached the order stays as it is. Null and other windows are passed
    // over, since a tab order only links widgets of one window.
    if (_actionReached || !now || now->window() != window()) {
        return;
    }
    setTabOrder(now, _action);
}

void MessageBar::_leaveAction() {
    // Hiding a focused widget makes Qt pick the next focus itself, so the focus is moved before
    // the button is hidden.
    if (!_action->hasFocus()) {
        _action->hide();
        return;
    }
    QWidget* back = _focusBeforeAction.data();
    if (!back || !back->isVisible() || !back->isEnabled()) {
        // Where the keyboard came from has gone: the next control Tab reaches takes it.
        back = nullptr;
        // The focus chain is a ring, so the walk ends back at the action when no control
        // qualifies.
        for (QWidget* next = _action->nextInFocusChain(); next != _action;
             next = next->nextInFocusChain()) {
            if (next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)) {
                back = next;
                break;
            }
        }
    }
    if (back) {
        back->setFocus(Qt::OtherFocusReason);
    }
    _action->hide();
}

void MessageBar::placeAgain() {
    if (_current) {
        _place();
    }
}

bool MessageBar::eventFilter(QObject* watched, QEvent* event) {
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
        _paintActionFocus(painter);
        return;
    }
    // These insets repeat the room _place adds around the panel: 8 above, 12 at the sides and
    // below. Change both together.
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
    _paintActionFocus(painter);
}

void MessageBar::_paintActionFocus(QPainter& painter) const {
    // The button's own focus wash is a darkening, which the dark bar would swallow.
    if (_action->isVisible() && hasKeyboardFocus(_action)) {
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(Qt::NoBrush);
        // The bar paints beneath its children. A pen of 2 centred 1 pixel outside the button
        // covers the 2 pixels around it, so the button does not hide the ring.
        painter.drawRoundedRect(QRectF(_action->geometry()).adjusted(-1, -1, 1, 1), 8, 8);
    }
}

} // namespace veyra
