#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

namespace veyra {

// Another live process owns the user's store (see platform/store_owner_lock.h), so this one must
// leave it alone. Carries the ready-to-show Chinese message; what() is that message in UTF-8.
class StoreInUseError : public std::runtime_error {
public:
    explicit StoreInUseError(std::optional<qint64> ownerProcessId);

    // "Veyra 已在运行（进程 1234），本用户的数据正由它使用。"
    QString message() const;
    // The owner's process id as its lock file records it, when readable.
    std::optional<qint64> ownerProcessId() const { return _ownerProcessId; }

private:
    std::optional<qint64> _ownerProcessId;
};

} // namespace veyra
