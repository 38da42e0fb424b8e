/*
 * Answers a request for a backup path either from a preset answer or from a file dialog. Saving
 * and opening share one coroutine that differs only in how it sets the dialog up, and cancelling,
 * a dialog destroyed meanwhile and an empty selection all come back as no path.
 */
#include "widgets/backup_file_chooser.h"

#include "widgets/dialog_answer.h"

#include <QFileDialog>
#include <QPointer>

namespace veyra {

namespace {

// Answers the next question when set: the path, or nothing for a cancel.
std::optional<std::optional<QString>>& nextAnswer() {
    static std::optional<std::optional<QString>> answer;
    return answer;
}

const QString nameFilter = QStringLiteral("Veyra 备份 (*.veyrabackup)");

} // namespace

// One slot serves both saving and opening; a second call before a question replaces the first
// answer.
void BackupFileChooser::setNextPath(std::optional<QString> path) {
    nextAnswer() = std::move(path);
}

QCoro::Task<std::optional<QString>> BackupFileChooser::saveFile(QWidget* parent,
                                                                const QString& suggested) {
    return _ask(parent, true, suggested);
}

QCoro::Task<std::optional<QString>> BackupFileChooser::openFile(QWidget* parent,
                                                                const QString& folder) {
    return _ask(parent, false, folder);
}

QCoro::Task<std::optional<QString>> BackupFileChooser::_ask(QWidget* parent, bool save,
                                                            const QString& start) {
    // Taking the answer empties the slot, so the following question shows a dialog again.
    if (std::optional<std::optional<QString>> answer = std::exchange(nextAnswer(), std::nullopt)) {
        co_return *answer;
    }
    // The parent may delete the dialog while the coroutine is suspended; the QPointer reveals that
    // afterwards.
    const QPointer<QFileDialog> dialog =
        new QFileDialog(parent, save ? QStringLiteral("导出备份") : QStringLiteral("导入备份"));
    dialog->setObjectName(save ? QStringLiteral("backupSaveDialog")
                               : QStringLiteral("backupOpenDialog"));
    dialog->setAccessibleName(save ? QStringLiteral("导出备份") : QStringLiteral("导入备份"));
    // The dialog must outlive its closing, because the selection is read from it later.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setNameFilter(nameFilter);
    if (save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        // A name typed as "exam" becomes "exam.veyrabackup".
        dialog->setDefaultSuffix(QStringLiteral("veyrabackup"));
        dialog->selectFile(start);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setDirectory(start);
    }
    QCoro::Task<std::optional<int>> answering = dialogResult(dialog.data());
    dialog->open();
    const std::optional<int> result = co_await std::move(answering);
    QFileDialog* const answered = dialog.data();
    if (!answered) {
        co_return std::nullopt;
    }
    // Deletion waits for the event loop, so the selection can still be read below.
    answered->deleteLater();
    const QStringList chosen = answered->selectedFiles();
    if (result != QDialog::Accepted || chosen.isEmpty()) {
        co_return std::nullopt;
    }
    co_return chosen.constFirst();
}

} // namespace veyra
