/*
 * Supplies the colours, fonts and text scale that the screens draw with, and installs the
 * application-wide style, palette and default font. The scale is a single value shared by the
 * whole process: font() applies it when a font is created, so changing it affects later fonts and
 * not those already handed out.
 */
#include "theme.h"

#include <QApplication>
#include <QLocale>
#include <QPalette>
#include <QStyleFactory>
#include <cmath>

namespace veyra::theme {

QColor black(double opacity) {
    QColor color(Qt::black);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

// Uses fromRgba() because building a QColor directly from a QRgb ignores alpha; a value such as
// 0xDD000000 would turn opaque.
QColor rgb(QRgb value) {
    return QColor::fromRgba(value);
}

QString uiFontFamily() {
#ifdef Q_OS_WIN
    return QStringLiteral("Microsoft YaHei UI");
#else
    return QStringLiteral("Noto Sans CJK SC");
#endif
}

namespace {

double currentTextScale = 1;

} // namespace

double textScale() {
    return currentTextScale;
}

void setTextScale(double scale) {
    currentTextScale = scale;
}

// Rounds to the nearest whole pixel, with halves going up: 14 at a scale of 1.25 is 17.5 and
// becomes 18.
int scaledTextSize(int pixelSize) {
    return static_cast<int>(std::lround(pixelSize * currentTextScale));
}

// Takes the unscaled design size. Passing a size that is already scaled would apply the scale
// twice.
QFont font(int pixelSize, QFont::Weight weight) {
    QFont result(uiFontFamily());
    result.setPixelSize(scaledTextSize(pixelSize));
    result.setWeight(weight);
    return result;
}

namespace {

QPalette lightPalette() {
    QPalette palette;
    const QColor text = black(0.87);
    // Active and inactive get the same colours, so the screens don't change when the window loses
    // focus.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, rgb(pageBackground));
        palette.setColor(group, QPalette::Base, rgb(surface));
        palette.setColor(group, QPalette::AlternateBase, rgb(pageBackground));
        palette.setColor(group, QPalette::Button, rgb(surface));
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::PlaceholderText, black(0.38));
        palette.setColor(group, QPalette::Highlight, rgb(accent));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::Link, rgb(accent));
        palette.setColor(group, QPalette::ToolTipBase, rgb(messageBackground));
        palette.setColor(group, QPalette::ToolTipText, Qt::white);
    }
    // Disabled widgets keep the normal backgrounds and only their text fades, to 38 percent black.
    palette.setColor(QPalette::Disabled, QPalette::Window, rgb(pageBackground));
    palette.setColor(QPalette::Disabled, QPalette::Base, rgb(surface));
    palette.setColor(QPalette::Disabled, QPalette::Button, rgb(surface));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, black(0.38));
    palette.setColor(QPalette::Disabled, QPalette::Text, black(0.38));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, black(0.38));
    return palette;
}

} // namespace

void applyApplicationTheme(QApplication& application) {
    // The same look on every platform: the screens are drawn to one design, not to the host's
    // native widget style.
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    application.setPalette(lightPalette());
    // 14 is the same base size that applyTextScale() sets again after a change of scale.
    application.setFont(font(14));
    // The toolkit's own texts stay English; every text of the application is a Chinese literal.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

} // namespace veyra::theme
