/*
 * Key presses come to handlePageKey by two ways, the page's own keyPressEvent and the event filter
 * on watched widgets; keys it declines get their usual handling.
 */
#include "widgets/keyed_page.h"

#include <QApplication>
#include <QKeyEvent>

namespace veyra {

void KeyedPage::watchKeys(QWidget* widget) {
    widget->installEventFilter(this);
}

void KeyedPage::keyPressEvent(QKeyEvent* event) {
    if (isStillShown() && handlePageKey(event)) {
        event->accept();
        return;
    }
    Page::keyPressEvent(event);
}

bool KeyedPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && isStillShown()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (handlePageKey(key)) {
            key->accept();
            // True keeps the watched widget from seeing the key, so an arrow does not also scroll
            // it.
            return true;
        }
    }
    return Page::eventFilter(watched, event);
}

void KeyedPage::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    if (!isAncestorOf(QApplication::focusWidget())) {
        setFocus(Qt::OtherFocusReason);
    }
}

} // namespace veyra
