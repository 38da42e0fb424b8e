/*
 * Builds the message once, in the constructor, and keeps it as UTF-8 in the std::runtime_error
 * base, from which message() decodes it again.
 */
#include "services/store_in_use_error.h"

namespace veyra {

namespace {

// Without a process id the bracketed part is left out.
QString messageFor(std::optional<qint64> ownerProcessId) {
    if (ownerProcessId) {
        return QStringLiteral("Veyra 已在运行（进程 %1），本用户的数据正由它使用。")
            .arg(*ownerProcessId);
    }
    return QStringLiteral("Veyra 已在运行，本用户的数据正由它使用。");
}

} // namespace

StoreInUseError::StoreInUseError(std::optional<qint64> ownerProcessId)
    : std::runtime_error(messageFor(ownerProcessId).toStdString()),
      _ownerProcessId(ownerProcessId) {}

QString StoreInUseError::message() const {
    return QString::fromUtf8(what());
}

} // namespace veyra
