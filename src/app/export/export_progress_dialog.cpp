/*
 * Shows how far an export has come and passes on the wish to stop it. The owner feeds counts in
 * through setWritten(), while the button and Escape both lead to _cancel(), which emits
 * cancelRequested() and leaves the dialog open. The enabled state of the cancel button doubles as
 * the flag for "not cancelled yet", and both setWritten() and _cancel() test it.
 */
#include "export/export_progress_dialog.h"

#include "theme.h"
#include "widgets/buttons.h"
#include "widgets/text_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace veyra {

namespace {

QString progressText(int written, int total) {
    return QStringLiteral("正在导出 %1 / %2 题…").arg(written).arg(total);
}

} // namespace

ExportProgressDialog::ExportProgressDialog(QWidget* window, int total)
    : OverlayDialog(window, false), _total(total), _label(new QLabel(progressText(0, total))),
      _bar(new QProgressBar) {
    setObjectName(QStringLiteral("exportProgressDialog"));
    setAccessibleName(QStringLiteral("导出题目"));
    QVBoxLayout* column = content();
    column->addWidget(wrappedTextLabel(QStringLiteral("导出题目"), theme::font(18, QFont::DemiBold),
                                       theme::black(0.87),
                                       QStringLiteral("exportProgressDialogTitle")));
    column->addSpacing(16);
    _label->setObjectName(QStringLiteral("exportProgressText"));
    _label->setFont(theme::font(15));
    _label->setWordWrap(true);
    column->addWidget(_label);
    column->addSpacing(16);

    _bar->setObjectName(QStringLiteral("exportProgressBar"));
    _bar->setAccessibleName(QStringLiteral("导出进度"));
    // An empty export would give the range 0 to 0, which QProgressBar shows as a busy indicator;
    // the maximum of 1 keeps it an empty bar.
    _bar->setRange(0, std::max(total, 1));
    _bar->setValue(0);
    _bar->setTextVisible(false);
    _bar->setFixedHeight(6);
    _bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; border-radius: 3px; "
                                       "background: #E3F2FD; }"
                                       "QProgressBar::chunk { border-radius: 3px; "
                                       "background: #4A9FE8; }"));
    column->addWidget(_bar);
    column->addSpacing(20);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new TextButton(QStringLiteral("取消"), theme::rgb(theme::grey),
                                  theme::font(14, QFont::Medium));
    cancel->setObjectName(QStringLiteral("exportCancelButton"));
    cancel->setFixedHeight(40);
    connect(cancel, &QAbstractButton::clicked, this, &ExportProgressDialog::_cancel);
    actions->addWidget(cancel);
    column->addLayout(actions);
    _cancelButton = cancel;
    cancel->setFocus(Qt::OtherFocusReason);
}

void ExportProgressDialog::setWritten(int written) {
    // Counts may still arrive after a cancel, and they must not overwrite the "正在取消…" text.
    if (!_cancelButton->isEnabled()) {
        return;
    }
    _label->setText(progressText(written, _total));
    _bar->setValue(written);
}

void ExportProgressDialog::keyPressEvent(QKeyEvent* event) {
    // Escape is handled here and kept from the base class, so it asks to stop exactly as the
    // button does.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        _cancel();
        return;
    }
    OverlayDialog::keyPressEvent(event);
}

void ExportProgressDialog::_cancel() {
    if (!_cancelButton->isEnabled()) {
        return;
    }
    // Disabled before the signal goes out, so a second click or Escape returns early and
    // cancelRequested() is emitted once per dialog.
    _cancelButton->setEnabled(false);
    _label->setText(QStringLiteral("正在取消…"));
    Q_EMIT cancelRequested();
}

} // namespace veyra
