/*
 * An application-wide event filter notes on each widget, as a dynamic property, whether its latest
 * focus-in came from Tab, Backtab or a shortcut. The query joins that note with the widget's
 * present focus, so an old note on a widget that has since lost the focus counts for nothing.
 */
#include "widgets/keyboard_focus.h"

#include <QApplication>
#include <QFocusEvent>
#include <QWidget>

namespace veyra {

namespace {

constexpr const char* keyboardFocusProperty = "veyraKeyboardFocus";

class FocusReasonTracker : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            watched->setProperty(keyboardFocusProperty, reason == Qt::TabFocusReason ||
                                                            reason == Qt::BacktabFocusReason ||
                                                            reason == Qt::ShortcutFocusReason);
        }
        // False lets the event go on to its widget: the filter only watches.
        return false;
    }
};

} // namespace

bool hasKeyboardFocus(const QWidget* widget) {
    return widget->hasFocus() && widget->property(keyboardFocusProperty).toBool();
}

void trackKeyboardFocus(QApplication& application) {
    application.installEventFilter(new FocusReasonTracker(&application));
}

} // namespace veyra
