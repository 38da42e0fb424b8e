/*
 * Signs the user in, keeps the login in the preferences and repeats it at the next start. Both
 * login and bootstrap lead to _authenticate, which fetches the catalog, passes it to
 * ExamScopeCatalog, loads the user's settings, stores the login and only then reports the
 * logged-in state. bootstrap runs it as a replay under a time limit, with a shared
 * SessionReplayAttempt carrying the result between the replay, the timer and the waiting caller.
 * Paths into the logged-out state go through _finishLoggedOut.
 */
#include "services/auth_service.h"

#include "data/ecma_text.h"
#include "data/json_value.h"
#include "services/api_exceptions.h"
#include "services/app_context.h"
#include "services/app_settings_service.h"
#include "services/exam_scope_catalog.h"
#include "services/question_bank_catalog_api.h"
#include "services/question_bank_service.h"
#include "services/session_replay_attempt.h"

#include <QLoggingCategory>
#include <QTimer>
#include <nlohmann/json.hpp>
#include <qcoro/qcorosignal.h>

namespace veyra {

namespace {

Q_LOGGING_CATEGORY(lcAuth, "veyra.auth")

const QString authUsernameKey = QStringLiteral("auth_username");
const QString authPasswordKey = QStringLiteral("auth_password");
const QString authCatalogJsonKey = QStringLiteral("auth_catalog_json");
// Kept apart from the auth_ keys, because a failed replay removes those through _clearSession and
// leaves this pair for loadSavedCredentials.
const QString loginFormUsernameKey = QStringLiteral("login_form_username");
const QString loginFormPasswordKey = QStringLiteral("login_form_password");
const QString loginResetDoneKey = QStringLiteral("windows_login_reset_v11_done");

// The saved catalog response, when it is well-formed JSON holding an object.
std::optional<Json> parseSavedCatalog(const QString& text) {
    Json parsed = parseJson(text.toStdString(), /*allowExceptions=*/false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        return std::nullopt;
    }
    return parsed;
}

} // namespace

AuthService::AuthService(AppContext& context) : _context(context) {}

AuthService::~AuthService() {
    // A replay still waiting for its request must not come back to a service that is gone.
    if (_replayAttempt) {
        _replayAttempt->abandonQuietly();
    }
}

AuthService& AuthService::instance() {
    return AppContext::current().service<AuthService>();
}

QCoro::Task<> AuthService::bootstrap() {
    _isBootstrapping = true;
    _isLoggedIn = false;
    _username.reset();

    // Must come before the reads: on its first run it removes the session keys, so the account
    // below is empty and the start ends logged out.
    resetWindowsLoginCacheOnce();

    const PreferencesStore& preferences = _context.preferences();
    const QString account = preferences.getString(authUsernameKey).value_or(QString());
    const QString password = preferences.getProtectedString(authPasswordKey).value_or(QString());
    const QString catalogText = preferences.getString(authCatalogJsonKey).value_or(QString());
    if (account.isEmpty() || password.isEmpty()) {
        _finishLoggedOut();
        co_return;
    }
    if (!catalogText.isEmpty()) {
        // Makes the last catalog available while the replay waits for the server; _isLoggedIn
        // stays false until the replay succeeds.
        _restoreSavedCatalog(account, catalogText);
    }
    const bool replayed = co_await _replayWithinLimit(account, password);
    // On success _authenticate has already set the state and notified. A refusal, an error and the
    // time limit all arrive here as false and drop the saved session.
    if (!replayed) {
        _clearSession();
        _finishLoggedOut();
    }
}

void AuthService::resetWindowsLoginCacheOnce() {
    PreferencesStore& preferences = _context.preferences();
    if (preferences.getBool(loginResetDoneKey).value_or(false)) {
        return;
    }
    clearAllStoredLogin();
    // Set after the clearing, so a run that ends in between clears again at the next start.
    preferences.setBool(loginResetDoneKey, true);
}

QCoro::Task<> AuthService::login(QString account, QString password) {
    const QString trimmedAccount = trimmedText(account);
    if (trimmedAccount.isEmpty() || password.isEmpty()) {
        throw CatalogApiException(QStringLiteral("请输入账号和密码"));
    }
    co_await _authenticate(trimmedAccount, std::move(password));
}

// The account and password are taken by value because they are used after the wait, when a
// caller's reference could be dangling.
QCoro::Task<> AuthService::_authenticate(QString account, QString password,
                                         const SessionReplayAttempt* replay) {
    const Json response = co_await fetchQuestionBankCatalog(account, password);
    // The request is the only waiting point. A replay abandoned meanwhile leaves no trace, and
    // must not touch this service, which may be gone by now.
    if (replay != nullptr && replay->isAbandoned()) {
        co_return;
    }

    // The catalog goes first, because revalidateScopeSelection checks the user's ids against it.
    // If this throws, the settings and the stored login are still as they were.
    _context.service<ExamScopeCatalog>().setFromApiResponse(response);

    AppSettingsService& settings = _context.service<AppSettingsService>();
    settings.loadForUser(account);
    settings.revalidateScopeSelection();

    PreferencesStore& preferences = _context.preferences();
    preferences.setString(loginFormUsernameKey, account);
    preferences.setProtectedString(loginFormPasswordKey, password);
    preferences.setString(authUsernameKey, account);
    preferences.setProtectedString(authPasswordKey, password);
    // The text form is dump()'s compact text, written without following the nesting on the
    // stack: the response is the server's, nested as deep as it likes.
    preferences.setString(authCatalogJsonKey, jsonTextForm(response));

    // The state changes only after all the storing, so a listener that calls credentialsForApi
    // from this notification finds the new pair.
    _username = account;
    _isLoggedIn = true;
    _isBootstrapping = false;
    notifyListeners();
}

QCoro::Task<bool> AuthService::_replayWithinLimit(QString account, QString password) {
    auto attempt = std::make_shared<SessionReplayAttempt>();
    _replayAttempt = attempt;

    QTimer limit;
    limit.setSingleShot(true);
    limit.setTimerType(Qt::PreciseTimer);
    connect(&limit, &QTimer::timeout, attempt.get(), &SessionReplayAttempt::abandon);
    limit.start(_context.limits().loginReplay);

    // Not awaited on purpose: when the limit wins, the replay goes on waiting for its request
    // with nobody awaiting it. It catches and reports its own failures and never throws.
    const QCoro::Task<> replay = _runReplay(attempt, std::move(account), std::move(password));
    // The replay starts as soon as it is called and may finish without ever waiting; its signal
    // would then be past, and awaiting it would never resume.
    if (!attempt->isSettled()) {
        co_await qCoro(attempt.get(), &SessionReplayAttempt::settled);
    }
    co_return attempt->outcome() == SessionReplayAttempt::Outcome::succeeded;
}

// Takes its own share of the attempt, which keeps it alive after _replayWithinLimit has returned.
// After the co_await the service may be destroyed, so the code from there on uses only the attempt
// and the log, no member.
QCoro::Task<> AuthService::_runReplay(std::shared_ptr<SessionReplayAttempt> attempt,
                                      QString account, QString password) {
    bool succeeded = false;
    try {
        co_await _authenticate(std::move(account), std::move(password), attempt.get());
        // _authenticate also returns normally when the attempt was abandoned, so a plain return
        // does not prove a login.
        succeeded = !attempt->isAbandoned();
    } catch (const std::exception& error) {
        qCInfo(lcAuth) << "Saved session not accepted:" << error.what();
    } catch (...) {
        qCWarning(lcAuth) << "Saved session replay failed with an unknown error";
    }
    if (attempt->isAbandoned()) {
        qCInfo(lcAuth) << "Saved session replay ended after its time limit; result discarded";
    }
    attempt->finish(succeeded);
}

QCoro::Task<> AuthService::waitForReplayToEnd() {
    // A copy, because a further bootstrap would replace _replayAttempt during the wait.
    const std::shared_ptr<SessionReplayAttempt> attempt = _replayAttempt;
    if (attempt && attempt->isRunning()) {
        co_await qCoro(attempt.get(), &SessionReplayAttempt::ended);
    }
}

void AuthService::_restoreSavedCatalog(const QString& account, const QString& catalogText) {
    ExamScopeCatalog& catalog = _context.service<ExamScopeCatalog>();
    if (const std::optional<Json> saved = parseSavedCatalog(catalogText)) {
        try {
            catalog.setFromApiResponse(*saved);
            _username = account;
            return;
        } catch (const std::exception& error) {
            qCInfo(lcAuth) << "Saved catalog not usable:" << error.what();
        }
    }
    // Reached for unreadable text and for a rejected object alike; _username is not set then.
    catalog.clear();
}

QCoro::Task<> AuthService::logout() {
    clearAllStoredLogin();
    co_return;
}

void AuthService::clearAllStoredLogin() {
    _clearSession();
    PreferencesStore& preferences = _context.preferences();
    preferences.remove(loginFormUsernameKey);
    preferences.remove(loginFormPasswordKey);
    _finishLoggedOut();
}

// Leaves _isLoggedIn and _username alone: both callers follow it with _finishLoggedOut, whose
// notification then finds the session already cleared.
void AuthService::_clearSession() {
    PreferencesStore& preferences = _context.preferences();
    preferences.remove(authUsernameKey);
    preferences.remove(authPasswordKey);
    preferences.remove(authCatalogJsonKey);
    _context.service<ExamScopeCatalog>().clear();
    _context.service<QuestionBankService>().clear();
    _context.service<AppSettingsService>().clearLoginAccount();
}

void AuthService::_finishLoggedOut() {
    _isLoggedIn = false;
    _username.reset();
    // Lowered before the notification, since the root gate ignores notifications while the flag
    // holds.
    _isBootstrapping = false;
    notifyListeners();
}

std::optional<Credentials> AuthService::credentialsForApi() const {
    if (!_isLoggedIn) {
        return std::nullopt;
    }
    Credentials saved = loadSavedCredentials();
    if (saved.username.isEmpty() || saved.password.isEmpty()) {
        return std::nullopt;
    }
    return saved;
}

Credentials AuthService::loadSavedCredentials() const {
    const PreferencesStore& preferences = _context.preferences();
    return Credentials{preferences.getString(loginFormUsernameKey).value_or(QString()),
                       preferences.getProtectedString(loginFormPasswordKey).value_or(QString())};
}

} // namespace veyra
