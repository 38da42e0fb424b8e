#pragma once

#include <QPointer>
#include <QWidget>

namespace veyra {

// A screen, or a part of one with a life of its own. It is shown from its creation until its
// holder discards it; asynchronous work checks stillShown() after every wait before it touches
// the page again, because the page may have been closed in the meantime.
class Page : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    template <class P> static bool stillShown(const QPointer<P>& page) {
        const P* shown = page.data();
        return shown != nullptr && shown->isStillShown();
    }
    bool isStillShown() const { return _shown; }

    // Ends the page: it counts as no longer shown at once and is deleted when control returns
    // to the event loop (the call may come from inside one of its own handlers).
    void discard();

    // The height at the bottom of the page that bottom messages stay above (a navigation bar).
    virtual int bottomOverlayInset() const { return 0; }

Q_SIGNALS:
    void discarded();

private:
    bool _shown = true;
};

} // namespace veyra
