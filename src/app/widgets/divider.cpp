#include "widgets/divider.h"

#include "theme.h"

#include <QPainter>

namespace veyra {

Divider::Divider(int bandHeight, QWidget* parent) : QWidget(parent), _color(theme::black(0.12)) {
    setFixedHeight(bandHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Divider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // One logical pixel, on whole pixels so that it stays crisp at every ratio.
    painter.fillRect(QRect(0, height() / 2, width(), 1), _color);
}

} // namespace veyra
