#pragma once

#include <QString>

namespace veyra {

// An account and its password, exactly as they go into a server request.
struct Credentials {
    QString username;
    QString password;
};

} // namespace veyra
