#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace veyra::inspect {

// One subcommand of veyra_inspect. `run` gets the arguments after the subcommand's name and
// returns the exit code; it reports bad input by throwing InspectError (cli_io.h). A command
// that waits on the network runs its own wait (blockingWait) inside `run`: the application
// object exists for the whole run.
struct InspectCommand {
    QString name;
    QString usage;       // the arguments, as shown after the name: "[--start N] FILE"
    QString description; // one or more lines for --help
    std::function<int(const QStringList& arguments)> run;
};

} // namespace veyra::inspect
