/*
 * Settles an attempt at most once: finish and the two ways to abandon it each check isSettled()
 * before they write the outcome.
 */
#include "services/session_replay_attempt.h"

namespace veyra {

void SessionReplayAttempt::finish(bool succeeded) {
    // Cleared before the signals, so their slots already see isRunning() as false.
    _running = false;
    if (!isSettled()) {
        _outcome = succeeded ? Outcome::succeeded : Outcome::failed;
        Q_EMIT settled();
    }
    Q_EMIT ended();
}

void SessionReplayAttempt::abandon() {
    if (isSettled()) {
        return;
    }
    _outcome = Outcome::abandoned;
    Q_EMIT settled();
}

void SessionReplayAttempt::abandonQuietly() {
    if (!isSettled()) {
        _outcome = Outcome::abandoned;
    }
}

} // namespace veyra
