#pragma once

#include "widgets/overlay_dialog.h"

class QLabel;

namespace veyra {

// A dialog that says the window is busy: a spinner and a text. Nothing but its owner closes it.
class BusyDialog : public OverlayDialog {
    Q_OBJECT

public:
    BusyDialog(QWidget* window, const QString& text);

    QString text() const;

private:
    QLabel* _label;
};

} // namespace veyra
