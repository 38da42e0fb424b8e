#include "widgets/dialog_answer.h"

#include <QApplication>
#include <QDialog>
#include <coroutine>
#include <memory>

namespace veyra {

namespace {

struct DialogOutcome {
    bool done = false;
    std::optional<int> code;
    std::coroutine_handle<> waiter;

    void complete(std::optional<int> value) {
        if (done) {
            return;
        }
        done = true;
        code = value;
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
    std::optional<int> await_resume() const { return outcome->code; }
};

} // namespace

QCoro::Task<std::optional<int>> dialogResult(QDialog* dialog) {
    auto outcome = std::make_shared<DialogOutcome>();
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [outcome](int code) { outcome->complete(code); });
    // Destroyed unfinished (the window closed): the wait ends without an answer instead of
    // never.
    QObject::connect(dialog, &QObject::destroyed, [outcome] { outcome->complete(std::nullopt); });
    // A named awaiter: GCC 12 destroys a temporary awaiter of a co_await twice, which would
    // release the shared outcome once too often.
    DialogFinished finished{outcome};
    co_return co_await finished;
}

QCoro::Task<std::optional<bool>> dialogAnswer(QDialog* dialog) {
    const std::optional<int> code = co_await dialogResult(dialog);
    if (code == QDialog::Accepted) {
        co_return true;
    }
    if (code == dialogDeclined) {
        co_return false;
    }
    co_return std::nullopt;
}

} // namespace veyra
