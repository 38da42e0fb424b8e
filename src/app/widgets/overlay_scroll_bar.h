#pragma once

class QScrollArea;
class QScrollBar;

namespace veyra {

// Replaces the vertical scroll bar of `area` by a thin one that floats over the right edge of
// its content, shown only while there is something to scroll. The content keeps the full width,
// so a column's margins stay even whether it scrolls or not. Returns the new bar, which `area`
// owns.
QScrollBar* attachOverlayScrollBar(QScrollArea* area);

} // namespace veyra
