#pragma once

#include "data/json_value.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <stdexcept>

// What every veyra_inspect subcommand shares: reading its input, parsing its arguments, printing
// JSON, and the exit codes (0 done, 1 failure of the run itself, 2 bad input or usage).

namespace veyra::inspect {

constexpr int exitBadInput = 2;

// Bad input or bad usage: main prints the message on one line on stderr and exits with 2.
class InspectError : public std::runtime_error {
public:
    explicit InspectError(const QString& message);
    QString message() const;
};

// The bytes of a file, or of standard input for "-".
QByteArray readInputBytes(const QString& path);

// A JSON document in strict UTF-8; `source` names the input in messages.
Json parseJsonDocument(const QByteArray& bytes, const QString& source);

// How messages name an input path: "stdin" for "-".
QString inputName(const QString& path);

// readInputBytes and parseJsonDocument together.
Json readJsonInput(const QString& path);

// Prints a JSON value as indented UTF-8 text (not ASCII-escaped) and a line break on stdout.
void printJson(const Json& value);

// The arguments of one subcommand: "--name value" or "--name=value" for the options it accepts,
// everything else positional ("-" included; "--" ends the options). Unknown options and options
// without a value are InspectErrors.
struct CommandArguments {
    QHash<QString, QString> options;
    QStringList positionals;

    QString option(const QString& name, const QString& fallback) const;
};
CommandArguments parseCommandArguments(const QStringList& arguments,
                                       const QStringList& valueOptions);

// An option value that must be a decimal integer.
int integerOption(const CommandArguments& arguments, const QString& name, int fallback);

} // namespace veyra::inspect
