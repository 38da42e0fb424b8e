#include "utils/detached_task.h"

#include <QDebug>
#include <exception>

namespace veyra {

namespace {

QCoro::Task<> watched(QCoro::Task<> task, QString label) {
    try {
        co_await std::move(task);
    } catch (const std::exception& failure) {
        qWarning().noquote() << label << "failed:" << QString::fromUtf8(failure.what());
    } catch (...) {
        qWarning().noquote() << label << "failed";
    }
}

} // namespace

void startDetached(QCoro::Task<> task, const QString& label) {
    // The watching coroutine runs on by itself and frees itself when it ends.
    [[maybe_unused]] QCoro::Task<> running = watched(std::move(task), label);
}

} // namespace veyra
