/*
 * Lets a later start hand over to the process that owns the store, through a local socket whose
 * name both derive from the data folder. The owner reads one line per connection; the known
 * request runs the callback and gets the answer line, then the connection closes. The asking side
 * blocks while it connects, sends and reads, and reports any failure as false.
 */
#include "platform/running_instance.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QLocalSocket>

namespace veyra {

namespace {

constexpr int answerTimeoutMs = 2000;
constexpr qint64 longestLine = 64;
const QByteArray comeForwardRequest = QByteArrayLiteral("come-forward\n");
const QByteArray comeForwardAnswer = QByteArrayLiteral("ok\n");

} // namespace

QString runningInstanceSocketName(const QString& dataDir) {
    // Both processes must arrive at the same name, so the path is made absolute and cleaned first:
    // "/a/b/../c" and "/a/c" give one socket. The result has 30 characters, 6 of prefix and 24 of
    // hex.
    const QByteArray folder = QDir::cleanPath(QDir(dataDir).absolutePath()).toUtf8();
    const QByteArray digest = QCryptographicHash::hash(folder, QCryptographicHash::Sha256);
    return QStringLiteral("veyra-") + QString::fromLatin1(digest.toHex().left(24));
}

RunningInstanceListener::RunningInstanceListener(const QString& dataDir,
                                                 std::function<void()> comeForward)
    : _comeForward(std::move(comeForward)) {
    const QString name = runningInstanceSocketName(dataDir);
    _server.setSocketOptions(QLocalServer::UserAccessOption);
    // This process owns the store, so a socket left behind by a killed owner is nobody's now.
    QLocalServer::removeServer(name);
    if (!_server.listen(name)) {
        qWarning().noquote() << "Later starts cannot reach this process:" << _server.errorString();
        return;
    }
    connect(&_server, &QLocalServer::newConnection, this, &RunningInstanceListener::_serve);
}

void RunningInstanceListener::_serve() {
    while (QLocalSocket* socket = _server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { _answer(socket); });
    }
}

void RunningInstanceListener::_answer(QLocalSocket* socket) {
    // A request may arrive in pieces: until its newline is there the bytes stay buffered, and the
    // next readyRead calls this again.
    if (!socket->canReadLine()) {
        // A peer that sends a long line without an end gets no more of our memory.
        if (socket->bytesAvailable() > longestLine) {
            socket->abort();
        }
        return;
    }
    if (socket->readLine(longestLine + 1) == comeForwardRequest) {
        // Runs before the answer is written, so the asker hears back only once the callback has
        // returned.
        _comeForward();
        socket->write(comeForwardAnswer);
    }
    socket->disconnectFromServer();
}

bool askRunningInstanceToComeForward(const QString& dataDir) {
    QLocalSocket socket;
    socket.connectToServer(runningInstanceSocketName(dataDir));
    if (!socket.waitForConnected(answerTimeoutMs)) {
        return false;
    }
    socket.write(comeForwardRequest);
    if (!socket.waitForBytesWritten(answerTimeoutMs)) {
        return false;
    }
    // Each wait has its own 2 seconds and a partial line starts another, so the whole call can
    // take longer.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(answerTimeoutMs)) {
            return false;
        }
    }
    return socket.readLine(longestLine + 1) == comeForwardAnswer;
}

} // namespace veyra
