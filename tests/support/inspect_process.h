#pragma once

#include <QByteArray>
#include <QStringList>

namespace veyra::test {

// One finished run of veyra_inspect.
struct InspectRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs veyra_inspect (VEYRA_INSPECT_BINARY) with `arguments`, writes `input` to its standard
// input and closes it, and waits for the end. A run that does not start, does not finish within
// a minute or crashes is a test failure and gives exit code -1.
InspectRun runInspect(const QStringList& arguments, const QByteArray& input = {});

} // namespace veyra::test
