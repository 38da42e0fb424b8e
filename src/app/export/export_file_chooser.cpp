/*
 * Asks for the target of an export. A path preset with setNextPath answers at once and is used up;
 * otherwise choose() builds a save dialog over the owner's window, opens it without blocking and
 * suspends until it is answered. Both ways give nothing for a cancelled choice.
 */
#include "export/export_file_chooser.h"

#include "widgets/dialog_answer.h"
#include "widgets/page.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QPointer>

namespace veyra {

namespace {

std::optional<QString> nextPath;

} // namespace

void ExportFileChooser::setNextPath(QString path) {
    nextPath = std::move(path);
}

QCoro::Task<std::optional<QString>> ExportFileChooser::choose(Page* owner, QString suggestedPath,
                                                              QString filter, QString suffix) {
    // Taking the value also clears it, so one preset serves one choice and the next call shows the
    // dialog again.
    if (nextPath) {
        const QString answer = *std::exchange(nextPath, std::nullopt);
        co_return answer.isEmpty() ? std::nullopt : std::optional<QString>(answer);
    }
    auto* dialog =
        new QFileDialog(owner->window(), QStringLiteral("导出到"), suggestedPath, filter);
    dialog->setObjectName(QStringLiteral("exportFileDialog"));
    dialog->setAccessibleName(QStringLiteral("选择导出的文件"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(suffix);
    dialog->selectFile(suggestedPath);
    // Without a desktop there is no native dialog to show.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        dialog->setOption(QFileDialog::DontUseNativeDialog);
    }
    QObject::connect(owner, &Page::discarded, dialog, &QDialog::reject);
    // The window is the dialog's parent and may delete it during the wait, so the raw pointer must
    // not be used after co_await.
    const QPointer<QFileDialog> guarded(dialog);
    QCoro::Task<std::optional<int>> answering = dialogResult(dialog);
    dialog->open();
    const std::optional<int> code = co_await std::move(answering);
    QFileDialog* const answered = guarded.data();
    if (!answered) {
        co_return std::nullopt;
    }
    // Deletion waits for the event loop, so the selected files can still be read below.
    answered->deleteLater();
    const QStringList files = answered->selectedFiles();
    if (code != QDialog::Accepted || files.isEmpty()) {
        co_return std::nullopt;
    }
    co_return files.first();
}

} // namespace veyra
