#pragma once

#include "widgets/overlay_dialog.h"

class QLabel;
class QProgressBar;
class QAbstractButton;

namespace veyra {

// The dialog over the window while an export is written: "导出题目", "正在导出 N / M 题…", a bar
// and "取消" (Escape cancels too). Only its owner closes it, once the writing has ended.
class ExportProgressDialog : public OverlayDialog {
    Q_OBJECT

public:
    ExportProgressDialog(QWidget* window, int total);

    void setWritten(int written);

Q_SIGNALS:
    // The candidate asked to stop; the dialog says so until its owner closes it.
    void cancelRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _cancel();

    int _total;
    QLabel* _label;
    QProgressBar* _bar;
    QAbstractButton* _cancelButton;
};

} // namespace veyra
