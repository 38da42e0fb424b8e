/*
 * Goes once around Qt's circular focus chain, starting behind the container, and stops at the
 * first suitable descendant.
 */
#include "widgets/focus_chain.h"

#include <QWidget>

namespace veyra {

bool focusFirstIn(QWidget* container) {
    for (QWidget* widget = container->nextInFocusChain(); widget != container;
         widget = widget->nextInFocusChain()) {
        // Visibility is judged relative to the container, which may itself still be hidden.
        if (container->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) &&
            widget->isEnabled() && widget->isVisibleTo(container)) {
            widget->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return false;
}

} // namespace veyra
