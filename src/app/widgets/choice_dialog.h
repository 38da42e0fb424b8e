#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace veyra {

class OverlayDialog;
class Page;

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

// Shows `dialog` over `owner` and waits for the code it finishes with (nothing when it is
// dismissed by the page going away or destroyed). The dialog belongs to the page: it closes
// when the page is discarded, and it is deleted once answered; the focus goes back where it
// was. Check the page is still shown after the wait.
QCoro::Task<std::optional<int>> askChoice(Page* owner, OverlayDialog* dialog);

} // namespace veyra
