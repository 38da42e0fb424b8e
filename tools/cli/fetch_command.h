#pragma once

#include "cli_command.h"

namespace veyra::inspect {

// "fetch-catalog" and "fetch-scope": the client's two server requests against a given server,
// with the password read from the first line of standard input.
QList<InspectCommand> fetchCommands();

} // namespace veyra::inspect
