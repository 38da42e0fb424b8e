#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace veyra {

// Asks for the file a backup is saved to or read from, in a file dialog that is opened with
// open() and awaited, so the event loop runs on while it is shown. Tests and the screenshots
// answer the next question themselves with setNextPath, as KeePassXC's MessageBox does.
class BackupFileChooser {
public:
    // The chosen file to save to, starting at `suggested`; nothing when the candidate cancels.
    static QCoro::Task<std::optional<QString>> saveFile(QWidget* parent, const QString& suggested);
    // The chosen backup to read, starting in `folder`; nothing when the candidate cancels.
    static QCoro::Task<std::optional<QString>> openFile(QWidget* parent, const QString& folder);

    // The next question is answered with `path` (nothing: cancelled) without a dialog.
    static void setNextPath(std::optional<QString> path);

private:
    static QCoro::Task<std::optional<QString>> _ask(QWidget* parent, bool save,
                                                    const QString& start);
};

} // namespace veyra
