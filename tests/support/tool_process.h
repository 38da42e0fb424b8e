#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace veyra::test {

// One finished run of veyra_inspect.
struct InspectRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The environment of a user that exists only for a test: home and XDG folders below `home`, so
// that a program's preferences, data and documents land there, and no server address of its own.
QProcessEnvironment isolatedUserEnvironment(const QString& home);

// Runs veyra_inspect (VEYRA_INSPECT_BINARY) with `arguments` in `environment`, writes `input` to
// its standard input and closes it, and waits for the end. A run that does not start, does not
// finish within two minutes or crashes is a test failure and gives exit code -1.
InspectRun
runInspect(const QStringList& arguments, const QByteArray& input = {},
           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

} // namespace veyra::test
