#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;

namespace veyra {

// A label in the given font and colour.
QLabel* textLabel(const QString& text, const QFont& font, const QColor& color);
// The same, centred and wrapping to its width.
QLabel* centredText(const QString& text, const QFont& font, const QColor& color);

} // namespace veyra
