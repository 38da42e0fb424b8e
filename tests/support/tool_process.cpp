/*
 * Runs a command line tool for tests and prepares an environment that keeps it away from the real
 * user's files.
 */
#include "support/tool_process.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

namespace veyra::test {

QProcessEnvironment isolatedUserEnvironment(const QString& home) {
    const QDir folder(home);
    // Starts from the real environment so that PATH and the like still work; only the variables
    // below change.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder.filePath(QStringLiteral("cache")));
    environment.remove(QStringLiteral("XDG_DATA_DIRS"));
    environment.remove(QStringLiteral("VEYRA_SERVER_URL"));
    return environment;
}

#ifdef VEYRA_INSPECT_BINARY
InspectRun runInspect(const QStringList& arguments, const QByteArray& input,
                      const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VEYRA_INSPECT_BINARY), arguments);
    if (!process.waitForStarted()) {
        // ADD_FAILURE records the failure without leaving the function, so each branch returns by
        // itself; the default InspectRun carries exit code -1.
        ADD_FAILURE() << "veyra_inspect did not start";
        return {};
    }
    process.write(input);
    // Takes effect once the written input has gone out; a tool that reads to the end of its input
    // would otherwise wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(120000)) {
        ADD_FAILURE() << "veyra_inspect did not finish";
        process.kill();
        // Collects the killed process before the QProcess is destroyed.
        process.waitForFinished();
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "veyra_inspect crashed";
        // The exit code means nothing after a crash, so -1 replaces it, while the output so far is
        // kept for diagnosis.
        return {-1, process.readAllStandardOutput(), process.readAllStandardError()};
    }
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}
#endif

} // namespace veyra::test
