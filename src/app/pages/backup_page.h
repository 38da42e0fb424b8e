#pragma once

#include "widgets/page.h"

#include <qcoro/qcorotask.h>

class QLabel;

namespace veyra {

class FilledButton;

// "备份与恢复": exports the candidate's progress to one file, and imports such a file after a
// summary of what it holds and what merging or replacing would change. What happened (exported,
// imported, refused and why) stays in a line under the two cards until the next action.
class BackupPage : public Page {
    Q_OBJECT

public:
    explicit BackupPage(QWidget* parent = nullptr);

private:
    QWidget* _actionCard(const QString& title, const QString& text, FilledButton* button);
    QCoro::Task<> _export();
    QCoro::Task<> _import();
    void _showStatus(const QString& text, bool failed);
    void _close();

    FilledButton* _exportButton;
    FilledButton* _importButton;
    QLabel* _status;
    // An export or import is under way (a file dialog or the summary is open).
    bool _busy = false;
};

} // namespace veyra
