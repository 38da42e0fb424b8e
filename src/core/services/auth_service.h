#pragma once

#include "models/credentials.h"
#include "utils/observable.h"

#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace veyra {

class AppContext;
class SessionReplayAttempt;

// The signed-in state of the application: whether a user is logged in and as whom, the saved
// session that signs the next start in again, and the saved contents of the login form.
// Unlike the other services it notifies its listeners at once, on every transition into the
// logged-in or the logged-out state.
//
// Storage is synchronous here, so only the operations that wait for the server (and the
// operations other modules await) are coroutines.
class AuthService : public Observable {
    Q_OBJECT

public:
    explicit AuthService(AppContext& context);
    ~AuthService() override;

    static AuthService& instance();

    bool isLoggedIn() const { return _isLoggedIn; }
    // True from creation until the start-up replay has finished; the root gate ignores
    // notifications while it holds.
    bool isBootstrapping() const { return _isBootstrapping; }
    std::optional<QString> username() const { return _username; }

    // Replays the saved session against the server within the context's replay limit, or ends
    // logged out. Never fails on the replay itself.
    QCoro::Task<> bootstrap();
    // Logs in with the account (trimmed here) and the password (as typed). Fails with
    // CatalogApiException "请输入账号和密码" when either is empty, else with the failure of the
    // request, the catalog or the settings.
    QCoro::Task<> login(QString account, QString password);
    QCoro::Task<> logout();

    // Forgets every saved login once per installation.
    void resetWindowsLoginCacheOnce();
    // Forgets the saved session and the login form, clears the per-user state, logs out.
    void clearAllStoredLogin();

    // The saved login-form pair while logged in, when both members are non-empty.
    std::optional<Credentials> credentialsForApi() const;
    // The saved login-form pair, missing members as empty texts.
    Credentials loadSavedCredentials() const;

    // Completes once the last start-up replay has stopped, including one that outlived its limit
    // and is only waiting for its request to end. Lets a caller that is about to tear the
    // context down (a test, a tool) leave nothing running.
    QCoro::Task<> waitForReplayToEnd();

private:
    QCoro::Task<> _authenticate(QString account, QString password,
                                const SessionReplayAttempt* replay = nullptr);
    QCoro::Task<bool> _replayWithinLimit(QString account, QString password);
    QCoro::Task<> _runReplay(std::shared_ptr<SessionReplayAttempt> attempt, QString account,
                             QString password);
    void _restoreSavedCatalog(const QString& account, const QString& catalogText);
    void _clearSession();
    void _finishLoggedOut();

    AppContext& _context;
    bool _isLoggedIn = false;
    bool _isBootstrapping = true;
    std::optional<QString> _username;
    std::shared_ptr<SessionReplayAttempt> _replayAttempt;
};

} // namespace veyra
