/*
 * Builds QLabels with a set font and text colour; the wrapping variants start from textLabel and
 * add to it. The labels have no parent, so the caller has to give each one an owner, such as a
 * layout on a widget.
 */
#include "widgets/text_label.h"

#include <QLabel>

namespace veyra {

QLabel* textLabel(const QString& text, const QFont& font, const QColor& color) {
    auto* label = new QLabel(text);
    label->setFont(font);
    // A changed copy of the label's own palette keeps its other colours.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QLabel* wrappedTextLabel(const QString& text, const QFont& font, const QColor& color,
                         const QString& objectName) {
    QLabel* label = textLabel(text, font, color);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    return label;
}

QLabel* centredText(const QString& text, const QFont& font, const QColor& color) {
    QLabel* label = textLabel(text, font, color);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace veyra
