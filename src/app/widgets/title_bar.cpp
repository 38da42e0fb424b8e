/*
 * Places a title, an optional leading button and a list of actions by hand, without a layout.
 * Changes to the buttons, resizes and layout requests from children all end in _arrange, which
 * computes every position anew. The bar becomes the parent of the widgets it is given and deletes
 * those that are replaced.
 */
#include "widgets/title_bar.h"

#include "theme.h"
#include "widgets/buttons.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>

namespace veyra {

namespace {

constexpr int edge = 4;
constexpr int actionsEdge = 8;

} // namespace

TitleBar::TitleBar(const QString& title, QWidget* parent)
    : QWidget(parent), _title(new QLabel(title, this)) {
    setObjectName(QStringLiteral("titleBar"));
    setFixedHeight(theme::titleBarHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _title->setObjectName(QStringLiteral("titleBarTitle"));
    _title->setFont(theme::font(18, QFont::DemiBold));
    _title->setAlignment(Qt::AlignCenter);
    QPalette palette = _title->palette();
    palette.setColor(QPalette::WindowText, theme::black(0.87));
    _title->setPalette(palette);
}

// Needs no new arrangement: the title's area depends on the bar and the buttons, not on its text.
void TitleBar::setTitle(const QString& title) {
    _title->setText(title);
}

QString TitleBar::title() const {
    return _title->text();
}

void TitleBar::setLeading(IconButton* button) {
    if (_leading != button) {
        // The old button is destroyed at once, so callers must not use pointers to it afterwards.
        delete _leading;
        _leading = button;
        if (button) {
            button->setParent(this);
            button->show();
        }
    }
    _arrange();
}

void TitleBar::setActions(const QList<QWidget*>& actions) {
    // Widgets that are also in the new list survive, so a caller may pass some of the current
    // actions again.
    for (QWidget* old : std::as_const(_actions)) {
        if (!actions.contains(old)) {
            delete old;
        }
    }
    _actions = actions;
    for (QWidget* action : actions) {
        action->setParent(this);
        // Qt hides a widget when it moves to a new parent, so it has to be shown again.
        action->show();
    }
    _arrange();
}

QSize TitleBar::sizeHint() const {
    return {390, theme::titleBarHeight};
}

void TitleBar::resizeEvent(QResizeEvent*) {
    _arrange();
}

bool TitleBar::event(QEvent* event) {
    // A child asks for room of another size (its text grew or shrank): place them all again.
    if (event->type() == QEvent::LayoutRequest) {
        _arrange();
    }
    return QWidget::event(event);
}

void TitleBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}

void TitleBar::_arrange() {
    int leadingRoom = 0;
    if (_leading) {
        _leading->move(edge, (height() - _leading->height()) / 2);
        leadingRoom = edge + _leading->width();
    }
    int x = width() - actionsEdge;
    // Walks from the last action to the first, so that the last one ends at the trailing edge and
    // the list order reads left to right.
    for (auto it = _actions.rbegin(); it != _actions.rend(); ++it) {
        QWidget* action = *it;
        const QSize size = action->sizeHint();
        x -= size.width();
        action->setGeometry(x, (height() - size.height()) / 2, size.width(), size.height());
    }
    const int actionsRoom = width() - x;
    // The title stays centred on the bar: it gets the width that both sides leave free.
    const int side = std::max({leadingRoom, _actions.isEmpty() ? 0 : actionsRoom, 16});
    _title->setGeometry(side, 0, std::max(0, width() - 2 * side), height());
}

} // namespace veyra
