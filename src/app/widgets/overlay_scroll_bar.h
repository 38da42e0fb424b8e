#pragma once

class QAbstractScrollArea;
class QScrollArea;
class QScrollBar;
class QString;
class QWidget;

namespace veyra {

// Replaces the vertical scroll bar of `area` by a thin one that floats over the right edge of
// its content, shown only while there is something to scroll. The content keeps the full width,
// so a column's margins stay even whether it scrolls or not. Returns the new bar, which `area`
// owns.
QScrollBar* attachOverlayScrollBar(QAbstractScrollArea* area);

// A page's scrolling column: `column` in a frameless scroll area named `objectName` that
// scrolls only vertically, with the thin bar above, both showing the page's background.
QScrollArea* scrollingColumn(QWidget* column, const QString& objectName);

} // namespace veyra
