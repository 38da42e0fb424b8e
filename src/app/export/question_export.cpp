/*
 * Leads an export from the choice of format through the choice of file to the writing and its
 * closing message, as one coroutine on the GUI thread. The writing itself runs in the background
 * and shares an ExportRun with the progress dialog: the writer stores its count and reads the
 * cancel flag, while a timer reads the count for the dialog. The result fields are plain members,
 * so they are read only after the dialog has ended with finishedCode, which the finished writing
 * gives it. The page can vanish during any wait and is checked again after each one.
 */
#include "export/question_export.h"

#include "export/export_file_chooser.h"
#include "export/export_progress_dialog.h"
#include "export/question_pdf_writer.h"
#include "services/app_context.h"
#include "services/export_error.h"
#include "services/question_csv_writer.h"
#include "theme.h"
#include "utils/background_job.h"
#include "widgets/choice_dialog.h"
#include "widgets/dialog_answer.h"
#include "widgets/message_bar.h"
#include "widgets/overlay_dialog.h"
#include "widgets/page.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QFutureWatcher>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <atomic>
#include <memory>

namespace veyra {

namespace {

enum class ExportFormat { pdf, csv };

constexpr int pdfCode = 10;
constexpr int csvCode = 11;
// The progress dialog's code once the writing has ended.
constexpr int finishedCode = 12;

// Taken over by the next export that reaches the writing, and cleared then.
bool holdNext = false;

// What the writing thread and the dialog share.
struct ExportRun {
    // Crosses threads while the writing runs, as does `cancelled`. `hold` is set before the thread
    // starts and belongs to it from then on.
    std::atomic<int> written{0};
    std::atomic<bool> cancelled{false};
    bool hold = false;
    // Set by the writing thread before it ends; read once it has.
    ExportOutcome outcome = ExportOutcome::cancelled;
    QString failure;

    void cancel() {
        // The flag must change before the notification: a writer waiting in goOn() wakes up only
        // to compare the value again. Calling this repeatedly does no harm, which matters as
        // several signals lead here.
        cancelled = true;
        cancelled.notify_all();
    }
    bool goOn(int count) {
        written = count;
        // Runs on the writing thread. Counts of 0, which the PDF layout reports, do not trigger
        // the hold; the first real count does, once. If the export is already cancelled, the wait
        // returns at once.
        if (hold && count >= 1) {
            hold = false;
            cancelled.wait(false);
        }
        return !cancelled;
    }
};

QDate today() {
    // The day comes from the app's exam clock, not straight from the system's, and is the date in
    // local time.
    const auto wall = AppContext::current().examClockNow().wall;
    return QDateTime::fromMSecsSinceEpoch(
               std::chrono::duration_cast<std::chrono::milliseconds>(wall.time_since_epoch())
                   .count())
        .date();
}

// `title` as a file name on every platform: the characters Windows forbids become "_".
QString fileNameOf(const QString& title, QDate date, const QString& suffix) {
    // Control characters are covered too. The title "A/B?" gives the name "A_B_", followed by the
    // date and the suffix.
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1F]"));
    QString name = title;
    name.replace(forbidden, QStringLiteral("_"));
    name = name.trimmed();
    // Reached for an empty title or one of blanks alone, which would otherwise leave a name that
    // starts with the date's space.
    if (name.isEmpty()) {
        name = QStringLiteral("题目");
    }
    return QStringLiteral("%1 %2.%3")
        .arg(name, date.toString(QStringLiteral("yyyy-MM-dd")), suffix);
}

void tell(const QPointer<Page>& page, const QString& text, MessageStyle style) {
    if (!Page::stillShown(page)) {
        return;
    }
    if (MessageBar* bar = MessageBar::of(page.data())) {
        bar->showMessage(text, style);
    }
}

void writeExport(ExportRun& run, ExportFormat format, const QString& path, const QString& title,
                 QDate date, const QList<ExportQuestion>& questions) {
    const ExportProgress progress = [&run](int written) { return run.goOn(written); };
    // Exceptions end here and become text for the message bar. After one, `outcome` keeps its
    // initial value of cancelled, so a reader has to look at `failure` first.
    try {
        run.outcome = format == ExportFormat::pdf
                          ? QuestionPdfWriter::write(path, title, date, questions, progress)
                          : QuestionCsvWriter::write(path, questions, progress);
    } catch (const ExportError& error) {
        run.failure = error.reason();
    } catch (const std::exception& error) {
        qWarning().noquote() << "Exporting questions failed:" << error.what();
        run.failure = QStringLiteral("写入文件时出错");
    }
}

} // namespace

void holdNextExportAfterFirstQuestion() {
    holdNext = true;
}

QCoro::Task<> exportQuestions(Page* owner, QString title, QList<ExportQuestion> questions) {
    const QPointer<Page> page(owner);
    OverlayDialog* formatDialog = choiceDialog(
        owner->window(), QStringLiteral("exportFormatDialog"), QStringLiteral("导出题目"),
        QStringLiteral("共 %1 题。PDF 适合打印和阅读，CSV 可用表格软件打开。")
            .arg(questions.size()),
        {{QStringLiteral("取消"), QStringLiteral("exportFormatCancelButton"), dialogDeclined, false,
          theme::grey},
         {QStringLiteral("导出 CSV"), QStringLiteral("exportCsvButton"), csvCode, false,
          theme::accent},
         {QStringLiteral("导出 PDF"), QStringLiteral("exportPdfButton"), pdfCode, true,
          theme::accent}});
    const std::optional<int> choice = co_await askChoice(owner, formatDialog);
    // `owner` may dangle after the wait, so the guarded pointer is tested before it is used again.
    // A dialog that closed without an answer matches neither code and ends the export like a
    // refusal.
    if (!Page::stillShown(page) || (choice != pdfCode && choice != csvCode)) {
        co_return;
    }
    const ExportFormat format = choice == pdfCode ? ExportFormat::pdf : ExportFormat::csv;
    const QString suffix =
        format == ExportFormat::pdf ? QStringLiteral("pdf") : QStringLiteral("csv");
    const QDate date = today();
    const QString suggested =
        QDir(AppContext::current().documentsDir()).filePath(fileNameOf(title, date, suffix));
    const std::optional<QString> chosen = co_await ExportFileChooser::choose(
        owner, suggested,
        format == ExportFormat::pdf ? QStringLiteral("PDF 文件 (*.pdf)")
                                    : QStringLiteral("CSV 文件 (*.csv)"),
        suffix);
    if (!Page::stillShown(page) || !chosen) {
        co_return;
    }
    const QString path = *chosen;

    // Shared, because the writing thread can outlive both this coroutine and the dialog; the last
    // holder frees it.
    auto run = std::make_shared<ExportRun>();
    run->hold = std::exchange(holdNext, false);
    auto* progress = new ExportProgressDialog(owner->window(), static_cast<int>(questions.size()));
    // Whatever ends the dialog before the writing does (the page or the window going away)
    // stops the writing too, so that no thread waits on a dialog that is gone.
    QObject::connect(progress, &ExportProgressDialog::cancelRequested, [run] { run->cancel(); });
    QObject::connect(progress, &QObject::destroyed, [run] { run->cancel(); });
    QObject::connect(owner, &Page::discarded, progress, [run] { run->cancel(); });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, progress, [run] { run->cancel(); });
    QTimer ticks;
    ticks.setInterval(50);
    // The count is polled 20 times a second instead of being signalled per question, so the writer
    // never touches a widget. With the dialog as context, the connection goes when the dialog
    // does.
    QObject::connect(&ticks, &QTimer::timeout, progress,
                     [progress, run] { progress->setWritten(run->written); });
    ticks.start();

    // Everything is captured by value, since the coroutine's frame may be gone before the writer
    // notices the cancel.
    QFuture<void> writing =
        runInBackground([run, format, path, title, date, questions = std::move(questions)] {
            writeExport(*run, format, path, title, date, questions);
        });
    // A watcher that goes with the dialog, so that the end of the writing never reaches a
    // dialog that is gone.
    auto* watcher = new QFutureWatcher<void>(progress);
    QObject::connect(watcher, &QFutureWatcher<void>::finished, progress,
                     [progress] { progress->done(finishedCode); });
    watcher->setFuture(writing);
    const std::optional<int> ended = co_await askChoice(owner, progress);
    ticks.stop();
    // Any other end means the thread may still be running, and `failure` and `outcome` must not be
    // read while it can write them.
    if (ended != finishedCode) {
        // Gone with the page or the window; the thread stops at its next question.
        co_return;
    }
    // A cancel that comes too late to stop the writer still ends as written, and is reported as
    // such.
    if (!run->failure.isEmpty()) {
        tell(page, QStringLiteral("导出失败：%1").arg(run->failure), MessageStyle::standard);
    } else if (run->outcome == ExportOutcome::written) {
        tell(page, QStringLiteral("已导出到 %1").arg(QFileInfo(path).fileName()),
             MessageStyle::floatingSuccess);
    } else {
        tell(page, QStringLiteral("已取消导出"), MessageStyle::standard);
    }
}

} // namespace veyra
