/*
 * Entry point that turns a command line into one subcommand run and a process exit code. The
 * command groups are joined into one list, which serves both the help text and the lookup by name;
 * the first entry whose name matches is run with the remaining arguments. Commands return their
 * own code on success or handled failure, while exceptions that escape them are turned into a
 * stderr line and a code here. Requested help and results go to stdout, complaints to stderr.
 */
#include "bank_command.h"
#include "cli_command.h"
#include "cli_io.h"
#include "fetch_command.h"
#include "questions_command.h"
#include "services/store_in_use_error.h"
#include "session_command.h"

#include <QCoreApplication>
#include <cstdio>
#include <exception>

using namespace veyra::inspect;

namespace {

// Every subcommand group; a new group adds its function here.
QList<InspectCommand> allCommands() {
    QList<InspectCommand> commands;
    // The braced list deduces one element type, so each group function must have the same
    // signature. Its order is also the order of the help text.
    for (const auto& group : {questionCommands, fetchCommands, sessionCommands, bankCommands}) {
        commands.append(group());
    }
    return commands;
}

// Writes by byte count rather than as a C string, and as UTF-8 whatever the locale.
void printLine(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}

QString commandHelp(const InspectCommand& command) {
    QString text = QStringLiteral("  %1 %2\n").arg(command.name, command.usage);
    for (const QString& line : command.description.split(u'\n')) {
        text += QStringLiteral("      %1\n").arg(line);
    }
    return text;
}

QString helpText(const QList<InspectCommand>& commands) {
    QString text = QStringLiteral("Usage: veyra_inspect COMMAND [ARGUMENTS]\n"
                                  "Runs the Veyra client's own code on files or against a server.\n"
                                  "Exit codes: 0 done, 1 the run failed, 2 bad input or usage.\n"
                                  "COMMAND --help describes one command.\n"
                                  "\nCommands:\n");
    for (const InspectCommand& command : commands) {
        text += u'\n' + commandHelp(command);
    }
    return text;
}

// Scanning stops at "--", so "option-key -- --help" treats --help as a line to process, while
// "option-key --help" prints the help.
bool asksForHelp(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        if (argument == u"--") {
            return false;
        }
        if (argument == u"--help") {
            return true;
        }
    }
    return false;
}

int runCommand(const InspectCommand& command, const QStringList& arguments) {
    if (asksForHelp(arguments)) {
        printLine(stdout, commandHelp(command));
        return 0;
    }
    // Handlers are tried in order, so the std::exception one stays last to let the specific ones
    // choose their own text and code.
    try {
        return command.run(arguments);
    } catch (const InspectError& error) {
        printLine(stderr,
                  QStringLiteral("veyra_inspect %1: %2").arg(command.name, error.message()));
        return exitBadInput;
    } catch (const veyra::StoreInUseError& busy) {
        // The commands on the user's own store wait for nobody: they leave it to its owner.
        printLine(stderr, QStringLiteral("veyra_inspect %1: %2请先退出 Veyra 再运行此命令。")
                              .arg(command.name, busy.message()));
        return 1;
    } catch (const std::exception& error) {
        printLine(stderr, QStringLiteral("veyra_inspect %1: %2")
                              .arg(command.name, QString::fromUtf8(error.what())));
        return 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    // The application object must exist before arguments() is read and before a command waits on
    // an event loop.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Veyra"));
    const QList<InspectCommand> commands = allCommands();
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    // Running with nothing is a usage error, so the same help goes to stderr with a failing code.
    if (arguments.isEmpty()) {
        printLine(stderr, helpText(commands));
        return exitBadInput;
    }
    const QString& name = arguments.front();
    if (name == u"--help" || name == u"-h" || name == u"help") {
        printLine(stdout, helpText(commands));
        return 0;
    }
    for (const InspectCommand& command : commands) {
        if (command.name == name) {
            return runCommand(command, arguments.mid(1));
        }
    }
    printLine(stderr, QStringLiteral("veyra_inspect: unknown command %1 (see --help)").arg(name));
    return exitBadInput;
}
