#pragma once

#include "cli_command.h"

namespace veyra::inspect {

// "login", "status", "scopes" and "logout": the client's own authentication and settings
// services on the per-user store of whoever runs them, against the server given by --server.
QList<InspectCommand> sessionCommands();

} // namespace veyra::inspect
