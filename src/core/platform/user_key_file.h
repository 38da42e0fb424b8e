#pragma once

#include <QString>
#include <array>
#include <optional>

namespace veyra {

// The random per-user key that protects saved passwords where the system offers no per-user
// data protection. It lives in a file readable by its owner only (mode 0600).
using UserKey = std::array<unsigned char, 32>;

// The key in the file, or nothing when there is no usable key: the file is missing, has the
// wrong size, is not a regular file of the current user, or is a link. A key file that others
// may read is made private before its key is used.
std::optional<UserKey> readUserKey(const QString& keyFilePath);

// The key in the file; a missing or broken key file is replaced by a new random key, created
// with mode 0600 from the start and moved into place atomically. Throws std::runtime_error when
// no key can be read or made (for instance a key file owned by someone else).
UserKey readOrCreateUserKey(const QString& keyFilePath);

} // namespace veyra
