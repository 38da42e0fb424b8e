#pragma once

#include <QList>
#include <QString>

namespace veyra {

class OverlayDialog;

// One answer of a choice dialog: its button, and the code the dialog finishes with.
struct DialogChoice {
    QString text;
    QString objectName;
    int code = 0;
    // Drawn filled in `color`, rather than as a text button.
    bool filled = false;
    unsigned int color = 0xFF4A9FE8;
};

// A dismissible dialog inside `window` with a title, a text and one button per choice, in a row
// at the bottom right in the order given (the filled, final choice last). Wait for it with
// dialogResult or dialogAnswer (dialog_answer.h); Escape or a click beside it dismisses it.
OverlayDialog* choiceDialog(QWidget* window, const QString& objectName, const QString& title,
                            const QString& text, const QList<DialogChoice>& choices);

} // namespace veyra
