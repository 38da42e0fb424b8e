#pragma once

#include "widgets/page.h"

class QKeyEvent;

namespace veyra {

// A page with keys of its own that work wherever the focus is on it: key presses reach
// handlePageKey first, from the page itself and from every widget handed to watchKeys (buttons
// and scroll areas that would otherwise take the arrows). Shown, the page takes the focus unless
// one of its widgets has it.
class KeyedPage : public Page {
    Q_OBJECT

public:
    using Page::Page;

protected:
    // Whether the key was the page's; it is then accepted and goes no further.
    virtual bool handlePageKey(QKeyEvent* event) = 0;
    void watchKeys(QWidget* widget);

    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

} // namespace veyra
