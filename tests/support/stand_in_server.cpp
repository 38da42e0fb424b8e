/*
 * Runs veyra_server as a child process over a temporary copy of a data folder, so tests can change
 * the data without touching the original. Starting it copies the files, launches the program and
 * reads the base address from its first output line; requestCount() later connects to that
 * address. Faults and other data files are written into the copy, and accounts are added by a
 * second, short run of the same program. Failures to start, copy, write or read the statistics are
 * thrown as runtime errors.
 */
#include "support/stand_in_server.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QSslSocket>
#include <nlohmann/json.hpp>
#include <stdexcept>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace veyra {

namespace {

// The longer limit is for work that may take a while, namely the server's start up to its first
// line and adding an account; the shorter one is for single exchanges.
constexpr int startTimeoutMs = 120000;
constexpr int ioTimeoutMs = 10000;

[[noreturn]] void fail(const QString& what) {
    throw std::runtime_error(what.toStdString());
}

void copyFolder(const QString& from, const QString& to) {
    const QDir source(from);
    if (!source.exists()) {
        fail(QStringLiteral("data folder %1 does not exist").arg(from));
    }
    // Lists files only, so the folders are created from each file's path and empty folders are not
    // copied. A file x/y.json below `from` ends up as x/y.json below `to`.
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + QLatin1Char('/') + source.relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QFile::copy() does not overwrite, so a target that already exists counts as a failure.
        if (!QFile::copy(file, target)) {
            fail(QStringLiteral("cannot copy %1 to %2").arg(file, target));
        }
    }
}

void writeFileAtOnce(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place on commit(), so the running server
    // never reads a half-written file. If a step fails, the old content stays.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
        !file.commit()) {
        fail(QStringLiteral("cannot write %1").arg(path));
    }
}

} // namespace

std::unique_ptr<StandInServer> StandInServer::start(const Options& options) {
    // The pointer owns the object before _launch() runs, so an exception there still destroys it
    // and stops a process that has already started.
    std::unique_ptr<StandInServer> server(new StandInServer());
    server->_launch(options);
    return server;
}

void StandInServer::_launch(const Options& options) {
    if (!_folder.isValid()) {
        fail(QStringLiteral("cannot create a temporary folder"));
    }
    _dataDir = _folder.filePath(QStringLiteral("data"));
    QDir().mkpath(_dataDir);
    copyFolder(options.dataDir.isEmpty() ? QStringLiteral(VEYRA_SAMPLE_DATA_DIR) : options.dataDir,
               _dataDir);

    // Port 0 lets the system choose a free port, so several servers can run side by side. The real
    // port is known only from the line read below.
    QStringList arguments{QStringLiteral("--host"),
                          QStringLiteral("127.0.0.1"),
                          QStringLiteral("--port"),
                          QStringLiteral("0"),
                          QStringLiteral("--test-mode"),
                          QStringLiteral("--data"),
                          _dataDir};
    if (options.synthetic) {
        arguments << QStringLiteral("--synthetic") << QString::number(*options.synthetic)
                  << QStringLiteral("--seed") << QString::number(options.seed);
    }
    if (options.tls) {
        arguments << QStringLiteral("--tls-cert") << options.tls->certificate
                  << QStringLiteral("--tls-key") << options.tls->key;
        // Kept for requestCount(), which opens its own TLS connection and needs the same
        // certificates and name.
        _trusted = options.tls->trusted;
        _peerName = options.tls->peerName;
    }
    arguments << options.extraArgs;
    // The server's diagnostics (and a sanitizer's report) go straight to the test's output.
    _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
#ifdef Q_OS_LINUX
    // A test that crashes never runs this object's destructor: the server goes with it anyway.
    _process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    _process.start(QStringLiteral(VEYRA_SERVER_BINARY), arguments);
    if (!_process.waitForStarted(ioTimeoutMs)) {
        fail(QStringLiteral("cannot start veyra_server: %1").arg(_process.errorString()));
    }
    // Output may arrive in pieces, so the loop waits until a whole line is there. The time limit
    // starts anew with each piece.
    while (!_process.canReadLine()) {
        if (!_process.waitForReadyRead(startTimeoutMs)) {
            fail(QStringLiteral("veyra_server did not report its address"));
        }
    }
    const QString line = QString::fromUtf8(_process.readLine()).trimmed();
    static const QRegularExpression pattern(
        QStringLiteral("^listening on (https?://127\\.0\\.0\\.1:([0-9]+))$"));
    const auto match = pattern.match(line);
    if (!match.hasMatch()) {
        fail(QStringLiteral("unexpected first line from veyra_server: %1").arg(line));
    }
    _baseUrl = QUrl(match.captured(1));
}

// Gives an empty string when no full line arrives in time or the process has ended; a blank line
// from the server looks the same to the caller.
QString StandInServer::nextOutputLine() {
    while (!_process.canReadLine()) {
        if (!_process.waitForReadyRead(ioTimeoutMs)) {
            return {};
        }
    }
    return QString::fromUtf8(_process.readLine()).trimmed();
}

StandInServer::~StandInServer() {
    if (_process.state() != QProcess::NotRunning) {
        terminate();
    }
}

// Asks the process to end and kills it if it does not comply in time. Returns its exit code, or -1
// if it was killed or crashed. After a call that ended the process, the destructor has nothing
// left to do.
int StandInServer::terminate() {
    _process.terminate();
    if (!_process.waitForFinished(ioTimeoutMs)) {
        _process.kill();
        _process.waitForFinished(ioTimeoutMs);
        return -1;
    }
    return _process.exitStatus() == QProcess::NormalExit ? _process.exitCode() : -1;
}

void StandInServer::setFaults(const nlohmann::ordered_json& faults) {
    // Replaces the whole file, so faults set earlier are gone unless they are passed again.
    writeDataFile(QStringLiteral("faults.json"), faults);
}

void StandInServer::writeDataFile(const QString& relativePath,
                                  const nlohmann::ordered_json& content) {
    writeFileAtOnce(_dataDir + QLatin1Char('/') + relativePath,
                    QByteArray::fromStdString(content.dump(2)));
}

int StandInServer::requestCount(const QString& endpoint) const {
    // A blocking exchange on a socket of its own: no event loop runs, so nothing else the
    // test has started moves on while the count is read.
    QSslSocket socket;
    const auto port = static_cast<quint16>(_baseUrl.port());
    if (_baseUrl.scheme() == u"https") {
        QSslConfiguration tls = socket.sslConfiguration();
        tls.setCaCertificates(_trusted);
        socket.setSslConfiguration(tls);
        // Connects to the address but checks the certificate against _peerName, which may differ
        // from 127.0.0.1.
        socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port, _peerName);
        if (!socket.waitForEncrypted(ioTimeoutMs)) {
            fail(QStringLiteral("cannot reach the stand-in server over TLS: %1")
                     .arg(socket.errorString()));
        }
    } else {
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        if (!socket.waitForConnected(ioTimeoutMs)) {
            fail(QStringLiteral("cannot reach the stand-in server for its statistics"));
        }
    }
    // "Connection: close" makes the end of the connection mark the end of the answer, so the loop
    // below need not interpret a length.
    socket.write("GET /__stats HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    while (socket.state() == QAbstractSocket::ConnectedState &&
           socket.waitForReadyRead(ioTimeoutMs)) {
        answer += socket.readAll();
    }
    // Picks up bytes that arrived together with the disconnection, after which the loop no longer
    // runs.
    answer += socket.readAll();
    const qsizetype bodyStart = answer.indexOf("\r\n\r\n");
    if (!answer.startsWith("HTTP/1.1 200") || bodyStart < 0) {
        fail(QStringLiteral("unexpected statistics answer: %1").arg(QString::fromUtf8(answer)));
    }
    // The body starts after the four characters of the blank line: found at 120, it begins at 124.
    const auto stats = nlohmann::ordered_json::parse(answer.mid(bodyStart + 4).toStdString());
    const auto count = stats.find(endpoint.toStdString());
    // An endpoint missing from the statistics is an error and not a count of 0, so a misspelt name
    // cannot pass as "never requested".
    if (count == stats.end() || !count->is_number_integer()) {
        fail(QStringLiteral("the statistics have no count for %1").arg(endpoint));
    }
    return count->get<int>();
}

void StandInServer::addAccount(const QString& name, const QString& password) {
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QStringLiteral(VEYRA_SERVER_BINARY),
               {QStringLiteral("--data"), _dataDir, QStringLiteral("--add-account"), name});
    if (!tool.waitForStarted(ioTimeoutMs)) {
        fail(QStringLiteral("cannot start veyra_server --add-account"));
    }
    // The password goes through standard input, which keeps it out of the process's argument list.
    // Closing the channel tells the tool that no more input follows.
    tool.write(password.toUtf8() + '\n');
    tool.closeWriteChannel();
    if (!tool.waitForFinished(startTimeoutMs) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
        fail(QStringLiteral("veyra_server --add-account %1 failed").arg(name));
    }
}

} // namespace veyra
