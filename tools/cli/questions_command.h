#pragma once

#include "cli_command.h"

namespace veyra::inspect {

// "questions" (normalise a file of raw question objects) and "option-key".
QList<InspectCommand> questionCommands();

} // namespace veyra::inspect
