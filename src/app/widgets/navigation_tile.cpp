/*
 * A button that paints its title and chevron itself and keeps its height fixed to its font. The
 * constructor sets that height and every font change sets it again. Keys go to clickOnEnter first,
 * and those it declines get the button's usual handling.
 */
#include "widgets/navigation_tile.h"

#include "theme.h"
#include "widgets/buttons.h"
#include "widgets/icon_glyph.h"

#include <QEvent>
#include <QPainter>

namespace veyra {

namespace {

constexpr int paddingX = 16;
constexpr int paddingY = 16;
constexpr int chevronSize = 24;

} // namespace

NavigationTile::NavigationTile(const QString& title, QWidget* parent) : QAbstractButton(parent) {
    setText(title);
    setAccessibleName(title);
    setFont(theme::font(16));
    makeTappable(*this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _fitHeight();
}

void NavigationTile::_fitHeight() {
    setFixedHeight(paddingY + std::max(fontMetrics().height(), chevronSize) + paddingY);
}

void NavigationTile::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        _fitHeight();
    }
}

QSize NavigationTile::sizeHint() const {
    return {fontMetrics().horizontalAdvance(text()) + 2 * paddingX + chevronSize, height()};
}

void NavigationTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintTilePanel(painter, *this);
    const qreal chevronLeft = width() - paddingX - chevronSize;
    paintGlyph(painter,
               QRectF(chevronLeft, (height() - chevronSize) / 2.0, chevronSize, chevronSize),
               Glyph::chevronRight, theme::rgb(theme::lightGrey));
    painter.setPen(theme::black(0.87));
    painter.setFont(font());
    // The text stops 8 pixels short of the chevron: in a tile 360 wide the chevron starts at 320
    // and the text runs from 16 to 312.
    painter.drawText(QRectF(paddingX, 0, chevronLeft - paddingX - 8, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
}

void NavigationTile::keyPressEvent(QKeyEvent* event) {
    if (!clickOnEnter(*this, event)) {
        QAbstractButton::keyPressEvent(event);
    }
}

} // namespace veyra
