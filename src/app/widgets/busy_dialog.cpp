/*
 * Builds the busy dialog's single row, a spinner beside a wrapping text, inside the content layout
 * inherited from the overlay dialog; the text doubles as the accessible name.
 */
#include "widgets/busy_dialog.h"

#include "theme.h"
#include "widgets/busy_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace veyra {

BusyDialog::BusyDialog(QWidget* window, const QString& text)
    : OverlayDialog(window, false), _label(new QLabel(text)) {
    setObjectName(QStringLiteral("busyDialog"));
    setAccessibleName(text);
    _label->setObjectName(QStringLiteral("busyDialogText"));
    _label->setFont(theme::font(15));
    _label->setWordWrap(true);
    auto* row = new QHBoxLayout;
    row->setSpacing(20);
    row->addWidget(new BusyIndicator(32, 3, theme::rgb(theme::accent)));
    // Stretch 1 gives the label all width the fixed-size spinner leaves, so long texts wrap there.
    row->addWidget(_label, 1);
    content()->addLayout(row);
}

QString BusyDialog::text() const {
    return _label->text();
}

} // namespace veyra
