#pragma once

#include "cli_command.h"

namespace veyra::inspect {

// "bank": the bank pipeline over a file of by-scope responses, or a real reload from a server.
QList<InspectCommand> bankCommands();

} // namespace veyra::inspect
