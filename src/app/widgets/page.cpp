#include "widgets/page.h"

namespace veyra {

void Page::discard() {
    if (!_shown) {
        return;
    }
    // The pages inside this one end with it.
    const QList<Page*> inner = findChildren<Page*>();
    for (Page* page : inner) {
        page->_shown = false;
    }
    _shown = false;
    hide();
    for (Page* page : inner) {
        Q_EMIT page->discarded();
    }
    Q_EMIT discarded();
    deleteLater();
}

} // namespace veyra
