#include "widgets/dialog_answer.h"

#include <QApplication>
#include <QDialog>
#include <coroutine>
#include <memory>

namespace veyra {

namespace {

struct DialogOutcome {
    bool done = false;
    std::optional<bool> answer;
    std::coroutine_handle<> waiter;

    void complete(std::optional<bool> value) {
        if (done) {
            return;
        }
        done = true;
        answer = value;
        if (const std::coroutine_handle<> handle = std::exchange(waiter, {})) {
            QMetaObject::invokeMethod(
                qApp, [handle] { handle.resume(); }, Qt::QueuedConnection);
        }
    }
};

struct DialogFinished {
    std::shared_ptr<DialogOutcome> outcome;

    bool await_ready() const noexcept { return outcome->done; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { outcome->waiter = handle; }
    std::optional<bool> await_resume() const { return outcome->answer; }
};

} // namespace

QCoro::Task<std::optional<bool>> dialogAnswer(QDialog* dialog) {
    auto outcome = std::make_shared<DialogOutcome>();
    QObject::connect(dialog, &QDialog::finished, dialog, [outcome](int code) {
        if (code == QDialog::Accepted) {
            outcome->complete(true);
        } else if (code == dialogDeclined) {
            outcome->complete(false);
        } else {
            outcome->complete(std::nullopt);
        }
    });
    // Destroyed unfinished (the window closed): the wait ends without an answer instead of
    // never.
    QObject::connect(dialog, &QObject::destroyed, [outcome] { outcome->complete(std::nullopt); });
    // A named awaiter: GCC 12 destroys a temporary awaiter of a co_await twice, which would
    // release the shared outcome once too often.
    DialogFinished finished{outcome};
    co_return co_await finished;
}

} // namespace veyra
