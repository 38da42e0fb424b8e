#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;

namespace veyra {

// A label in the given font and colour.
QLabel* textLabel(const QString& text, const QFont& font, const QColor& color);
// A named label in the given font and colour that wraps to its width.
QLabel* wrappedTextLabel(const QString& text, const QFont& font, const QColor& color,
                         const QString& objectName);
// The same, centred and wrapping to its width.
QLabel* centredText(const QString& text, const QFont& font, const QColor& color);

} // namespace veyra
