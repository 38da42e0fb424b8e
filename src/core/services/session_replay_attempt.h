#pragma once

#include <QObject>

namespace veyra {

// One start-up replay of the saved session, raced against its time limit. Whichever comes first
// settles it: the replay with its outcome, or the limit, which abandons it. An abandoned replay
// keeps waiting for its request, which cannot be withdrawn, but it must leave no trace: it checks
// `isAbandoned` before it touches anything.
class SessionReplayAttempt : public QObject {
    Q_OBJECT

public:
    enum class Outcome { pending, succeeded, failed, abandoned };

    Outcome outcome() const { return _outcome; }
    bool isSettled() const { return _outcome != Outcome::pending; }
    bool isAbandoned() const { return _outcome == Outcome::abandoned; }
    // True until the replay itself has stopped, whether or not it was abandoned first.
    bool isRunning() const { return _running; }

    // The replay has stopped. Settles the attempt with the result unless the limit came first.
    void finish(bool succeeded);
    // The limit has passed. Settles the attempt as abandoned unless the replay came first.
    void abandon();
    // Abandons without announcing it, for an owner that is going away and must not be resumed.
    void abandonQuietly();

Q_SIGNALS:
    void settled();
    void ended();

private:
    Outcome _outcome = Outcome::pending;
    bool _running = true;
};

} // namespace veyra
