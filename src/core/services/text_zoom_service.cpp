/*
 * Holds the text size as a whole percentage, read from the preferences at construction and changed
 * afterwards only in _set. The public changes compute a target clamped to the range; _set stores
 * it, then updates the field, then notifies the listeners.
 */
#include "services/text_zoom_service.h"

#include "platform/preferences_store.h"
#include "services/app_context.h"

#include <algorithm>

namespace veyra {

namespace {

const QString percentKey = QStringLiteral("text_zoom_percent");

// A stored value that is no step between the ends (edited by hand, or damaged) means 100 %.
int storedPercent(const PreferencesStore& store) {
    // A missing key becomes an empty string, which toInt rejects, so it gives 100. A stored 125 is
    // in range, but 125 % 10 is 5, so it gives 100 too.
    bool isNumber = false;
    const int percent = store.getString(percentKey).value_or(QString()).toInt(&isNumber);
    const bool isStep = isNumber && percent >= TextZoomService::minimumPercent &&
                        percent <= TextZoomService::maximumPercent &&
                        percent % TextZoomService::stepPercent == 0;
    return isStep ? percent : TextZoomService::minimumPercent;
}

} // namespace

TextZoomService::TextZoomService(AppContext& context)
    : SafeChangeNotifierMixin(context.frames()), _context(context),
      _percent(storedPercent(context.preferences())) {}

TextZoomService& TextZoomService::instance() {
    return AppContext::current().service<TextZoomService>();
}

void TextZoomService::zoomIn() {
    _set(std::min(_percent + stepPercent, maximumPercent));
}

void TextZoomService::zoomOut() {
    _set(std::max(_percent - stepPercent, minimumPercent));
}

void TextZoomService::reset() {
    _set(minimumPercent);
}

void TextZoomService::_set(int percent) {
    // At 150, zoomIn asks for min(160, 150) = 150 and ends here, with nothing stored and nobody
    // notified.
    if (percent == _percent) {
        return;
    }
    _context.preferences().setString(percentKey, QString::number(percent));
    _percent = percent;
    notifyListenersNextFrame();
}

} // namespace veyra
