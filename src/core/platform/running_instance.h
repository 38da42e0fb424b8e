#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <functional>

namespace veyra {

// One process per user owns the store (StoreOwnerLock); a later start of the application hands
// over to it. The owner listens on a local socket named after the user's data folder, and the
// later start asks it there to bring its window forward before telling the user and ending.

// The local socket's name for the store in `dataDir`.
QString runningInstanceSocketName(const QString& dataDir);

// In the owning process: calls `comeForward` whenever a later start asks for it. Only the same
// user's processes may connect.
class RunningInstanceListener : public QObject {
    Q_OBJECT

public:
    RunningInstanceListener(const QString& dataDir, std::function<void()> comeForward);

    bool isListening() const { return _server.isListening(); }

private:
    void _serve();
    void _answer(class QLocalSocket* socket);

    QLocalServer _server;
    std::function<void()> _comeForward;
};

// In a later process: asks the owner of `dataDir` to bring its window forward and waits for its
// answer. False when no owner answered.
bool askRunningInstanceToComeForward(const QString& dataDir);

} // namespace veyra
