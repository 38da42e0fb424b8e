#pragma once

#include "utils/safe_change_notifier_mixin.h"

namespace veyra {

class AppContext;

// How large the screens' text is drawn: 100 % (the designed sizes) up to 150 %, in steps of
// 10 %. Kept in the preferences ("text_zoom_percent"), so it is the user's on every start.
// Changes are reported after the next frame.
class TextZoomService : public SafeChangeNotifierMixin {
    Q_OBJECT

public:
    static constexpr int minimumPercent = 100;
    static constexpr int maximumPercent = 150;
    static constexpr int stepPercent = 10;

    explicit TextZoomService(AppContext& context);

    static TextZoomService& instance();

    int percent() const { return _percent; }
    double scale() const { return _percent / 100.0; }

    // One step larger or smaller, or back to 100 %; nothing past either end. A change is
    // stored before it shows; when storing fails the size stays and the failure propagates.
    void zoomIn();
    void zoomOut();
    void reset();

private:
    void _set(int percent);

    AppContext& _context;
    int _percent = minimumPercent;
};

} // namespace veyra
