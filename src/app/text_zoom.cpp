/*
 * Rescales the application's text by updating the theme's scale, the default font and then the
 * widgets that have a font of their own.
 */
#include "text_zoom.h"

#include "theme.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>
#include <cmath>

namespace veyra {

namespace {

// The size a widget's font was designed at, kept on the widget so that steps never round
// twice.
constexpr const char* designedSizeProperty = "veyraDesignedTextSize";

// On first use, recovers the size by dividing out the old scale: 18 shown at 1.25 gives 14.4, kept
// as 14.
int designedSize(QWidget& widget, int shownSize, double shownScale) {
    const QVariant kept = widget.property(designedSizeProperty);
    if (kept.isValid()) {
        return kept.toInt();
    }
    const int designed = static_cast<int>(std::lround(shownSize / shownScale));
    widget.setProperty(designedSizeProperty, designed);
    return designed;
}

} // namespace

void applyTextScale(double scale) {
    // Read before the theme changes, since the widgets' current sizes belong to the old scale.
    const double previous = theme::textScale();
    if (scale == previous) {
        return;
    }
    theme::setTextScale(scale);
    QApplication::setFont(theme::font(14));
    for (QWidget* widget : QApplication::allWidgets()) {
        // Widgets without their own font inherit the application font; a pixel size of -1 means
        // points were used.
        if (!widget->testAttribute(Qt::WA_SetFont) || widget->font().pixelSize() <= 0) {
            continue;
        }
        QFont font = widget->font();
        font.setPixelSize(static_cast<int>(
            std::lround(designedSize(*widget, font.pixelSize(), previous) * scale)));
        widget->setFont(font);
    }
}

} // namespace veyra
