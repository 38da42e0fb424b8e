#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QApplication;

namespace veyra::theme {

// Sizes are logical pixels throughout (text included), so that a screen looks the same at
// every device pixel ratio.

// The blue that marks primary actions; the light scheme is derived from it.
inline constexpr QRgb accent = 0xFF4A9FE8;
inline constexpr QRgb pageBackground = 0xFFF5F5F5;
inline constexpr QRgb surface = 0xFFFFFFFF;
inline constexpr QRgb grey = 0xFF757575;
inline constexpr QRgb lightGrey = 0xFFBDBDBD;
// The labels and row names of the exam tab's entries.
inline constexpr QRgb entryText = 0xDD000000;
inline constexpr QRgb errorRed = 0xFFD32F2F;
// The default bottom message and the confirmation variant.
inline constexpr QRgb messageBackground = 0xFF323232;
inline constexpr QRgb messageSuccess = 0xFF43A047;

// Black at the given opacity (0.87 for body text, 0.54 for secondary text, 0.26 for hints).
QColor black(double opacity);
QColor rgb(QRgb value);

inline constexpr int titleBarHeight = 56;
inline constexpr int bottomNavHeight = 64;

// The text font of the platform: Microsoft YaHei UI on Windows, Noto Sans CJK SC elsewhere.
QString uiFontFamily();
// The font of a designed text size, at the current text scale.
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);
// How much larger than designed text is drawn (1 by default); see text_zoom.h.
double textScale();
void setTextScale(double scale);
// A designed text size at the current text scale, in whole pixels.
int scaledTextSize(int pixelSize);

// Fonts, palette and the application-wide settings of the application object.
void applyApplicationTheme(QApplication& application);

} // namespace veyra::theme
