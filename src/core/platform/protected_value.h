#pragma once

#include <QString>
#include <optional>

namespace veyra {

// Saved passwords are stored sealed, never in clear: on Windows with the system's data
// protection for the current user ("dpapi:v1:" + base64), elsewhere with a secret box under the
// per-user key kept in `keyFilePath` ("sodium:v1:" + base64 of nonce and cipher text).

// The stored form of `clear`. Throws std::runtime_error when the value cannot be sealed.
QString protectValue(const QString& clear, const QString& keyFilePath);

// The clear text of a stored form, or nothing when it cannot be opened here: another tag
// (including the other platform's), bad base64, altered bytes, another user's or a lost key.
std::optional<QString> unprotectValue(const QString& stored, const QString& keyFilePath);

} // namespace veyra
