#include "services/api_exceptions.h"
#include "services/app_context.h"
#include "services/app_settings_service.h"
#include "services/auth_service.h"
#include "services/exam_scope_catalog.h"
#include "services/question_bank_catalog_api.h"
#include "services/question_bank_service.h"
#include "services/user_exam_scope_storage.h"
#include "support/stand_in_server.h"
#include "support/task_failure.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace veyra {
namespace {

using test::failureAs;
using test::failureOf;

const QString demoAccount = QStringLiteral("demo");
const QString demoPassword = QStringLiteral("veyra2026");
const QString emptyInputMessage = QStringLiteral("请输入账号和密码");

// These three keys hold the session that a start replays. A failed replay removes all three, while
// the login form keys below survive it; logout removes both groups.
const QString authUsernameKey = QStringLiteral("auth_username");
const QString authPasswordKey = QStringLiteral("auth_password");
const QString authCatalogJsonKey = QStringLiteral("auth_catalog_json");
const QString formUsernameKey = QStringLiteral("login_form_username");
const QString formPasswordKey = QStringLiteral("login_form_password");
// While this flag is absent, bootstrap erases saved logins and then sets it. Tests that write
// login keys by hand set it to true first, or bootstrap would wipe what they prepared.
const QString resetDoneKey = QStringLiteral("windows_login_reset_v11_done");

// The service's state at one moment.
struct AuthState {
    bool isLoggedIn = false;
    bool isBootstrapping = false;
    // Can be set while isLoggedIn is still false: during a replay with a usable saved catalog the
    // account is already known.
    std::optional<QString> username;

    // Memberwise equality lets a whole list of notifications be compared in one expectation, which
    // checks their number and order too.
    friend bool operator==(const AuthState&, const AuthState&) = default;
};

// The quotes keep an empty text, printed as "", apart from a missing one, printed as absent.
std::string describe(const std::optional<QString>& text) {
    return text ? '"' + text->toStdString() + '"' : std::string("absent");
}

// GoogleTest finds this by argument-dependent lookup and uses it to print states in failure
// messages.
void PrintTo(const AuthState& state, std::ostream* os) {
    *os << (state.isLoggedIn ? "logged in" : "logged out")
        << (state.isBootstrapping ? " (bootstrapping)" : "") << " as " << describe(state.username);
}

// Start-up is over in this state. It differs from a fresh run before bootstrap, which is also
// logged out but still bootstrapping.
const AuthState loggedOut{false, false, std::nullopt};

AuthState loggedInAs(const QString& account) {
    return AuthState{true, false, account};
}

AuthState stateOf(const AuthService& auth) {
    return AuthState{auth.isLoggedIn(), auth.isBootstrapping(), auth.username()};
}

// The state seen by each notification while the recorder lives.
class NotificationRecorder {
public:
    // The lambda reads the service while the signal is being delivered, so each entry is what a
    // listener would see at that moment, not the state after the whole operation.
    explicit NotificationRecorder(AuthService& auth)
        : _connection(QObject::connect(&auth, &Observable::changed,
                                       [this, &auth] { _seen.push_back(stateOf(auth)); })) {}
    // The lambda holds this recorder's address, so a signal after its end would write into a
    // destroyed vector. The service may already be gone after a restart; disconnecting then does
    // nothing.
    ~NotificationRecorder() { QObject::disconnect(_connection); }
    // A copy would share the connection, whose lambda still fills the first recorder, and would
    // cut it off when the copy is destroyed.
    NotificationRecorder(const NotificationRecorder&) = delete;
    NotificationRecorder& operator=(const NotificationRecorder&) = delete;

    const std::vector<AuthState>& seen() const { return _seen; }

private:
    // Declared before the connection, so the list exists by the time a signal can append to it.
    std::vector<AuthState> _seen;
    QMetaObject::Connection _connection;
};

// What the preferences store holds of the login, keys absent as nothing.
struct SavedLogin {
    std::optional<QString> authUsername;
    std::optional<QString> authPassword;
    std::optional<QString> authCatalogJson;
    std::optional<QString> formUsername;
    std::optional<QString> formPassword;

    friend bool operator==(const SavedLogin&, const SavedLogin&) = default;
};

// Passwords show only as absent, empty or set, and the catalog only as its length, so a failing
// comparison prints neither in the test log.
void PrintTo(const SavedLogin& saved, std::ostream* os) {
    const auto secret = [](const std::optional<QString>& value) {
        return value ? std::string(value->isEmpty() ? "empty" : "set") : std::string("absent");
    };
    *os << "{auth_username " << describe(saved.authUsername) << ", auth_password "
        << secret(saved.authPassword) << ", auth_catalog_json "
        << (saved.authCatalogJson ? std::to_string(saved.authCatalogJson->size()) + " chars"
                                  : std::string("absent"))
        << ", login_form_username " << describe(saved.formUsername) << ", login_form_password "
        << secret(saved.formPassword) << "}";
}

// Wraps a fault in the shape that setFaults takes: for demo and {"mode":"html"} the result is
// {"accounts":{"demo":{"mode":"html"}}}, which leaves other accounts unaffected.
Json accountFault(const QString& account, Json fault) {
    Json accounts = Json::object();
    accounts[account.toStdString()] = std::move(fault);
    Json faults = Json::object();
    faults["accounts"] = std::move(accounts);
    return faults;
}

// A file that cannot be opened gives empty bytes, the same as an empty file.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The response is written through a reference once the answer arrives, so the caller must keep it
// alive until the task ends. The texts are taken by value because they have to outlive the
// suspension.
QCoro::Task<> fetchCatalogInto(Json& response, QString account, QString password) {
    response = co_await fetchQuestionBankCatalog(std::move(account), std::move(password));
}

// GoogleTest makes a new fixture object for each test, so the folders and the context are fresh
// every time, while the static server is shared by the suite. Accounts and request counts on that
// server therefore carry over between tests.
class AuthServiceTest : public ::testing::Test {
protected:
    // FailedLoginTest inherits this pair and is a suite of its own, so the server is started and
    // ended once for each of the two suites.
    static void SetUpTestSuite() { _server = StandInServer::start(); }
    static void TearDownTestSuite() { _server.reset(); }

    void SetUp() override {
        ASSERT_TRUE(_server);
        ASSERT_TRUE(_folders.isValid());
        // The server outlives the test, so faults left by an earlier one are cleared before the
        // first run begins.
        _server->setFaults(Json::object());
        start();
    }

    // Runs after a failed assertion as well, so a replay still under way is waited for before the
    // fixture goes.
    void TearDown() override { stop(); }

    // One run of the application over the test's folders.
    void start(TimeLimits limits = {}, std::optional<QUrl> server = std::nullopt) {
        AppContextOptions options;
        // Both folders stay the same for all runs of one test; this is what makes a second start
        // see the first one's data.
        options.dataDir = _folders.filePath(QStringLiteral("data"));
        options.documentsDir = _folders.filePath(QStringLiteral("documents"));
        QDir().mkpath(options.documentsDir);
        // Without an explicit address the run talks to the suite's shared server.
        options.serverBaseUrl = server.value_or(_server->baseUrl());
        options.limits = limits;
        options.frameMode = FrameScheduler::Mode::Manual;
        _context = std::make_unique<AppContext>(std::move(options));
        // Only the raw pointer is handed over; the fixture keeps ownership and replaces the
        // context in the next run.
        AppContext::setCurrent(_context.get());
    }

    // Ends the run, once no replay is left waiting for the server.
    void stop() {
        // There may be no context: a test can have called stop itself, or SetUp can have failed
        // before start.
        if (_context) {
            // A replay can go on after bootstrap has returned at its time limit. Destroying the
            // context first would take the service away from under it.
            QCoro::waitFor(auth().waitForReplayToEnd());
            _context.reset();
        }
    }

    // References taken from the accessors before this call are dangling afterwards. The defaults
    // apply afresh each time: a plain restart after one with short limits returns to the normal
    // limits and the shared server.
    void restart(TimeLimits limits = {}, std::optional<QUrl> server = std::nullopt) {
        stop();
        start(limits, std::move(server));
    }

    // The accessors look the service up on every call instead of caching it, because a restart
    // replaces the context.
    AuthService& auth() { return _context->service<AuthService>(); }
    ExamScopeCatalog& catalog() { return _context->service<ExamScopeCatalog>(); }
    AppSettingsService& settings() { return _context->service<AppSettingsService>(); }
    PreferencesStore& prefs() { return _context->preferences(); }

    // The count covers the shared server only and keeps growing over the suite, so tests compare
    // it with a value read beforehand.
    int catalogRequests() const { return _server->requestCount(QStringLiteral("catalog")); }

    // Waits for the login to finish and returns its exception, or null when it succeeded.
    std::exception_ptr login(const QString& account, const QString& password) {
        return failureOf(auth().login(account, password));
    }
    // Null here does not mean logged in: a refused or timed-out replay also ends without an
    // exception, so tests check the state as well.
    std::exception_ptr bootstrap() { return failureOf(auth().bootstrap()); }

    // A first start (the one-time reset happens) followed by a login on the login page.
    void firstStartAndLogin(const QString& account = demoAccount,
                            const QString& password = demoPassword) {
        // Bootstrap has to come before the login. In the other order the one-time reset would
        // still be due and the next start would erase the session just saved.
        ASSERT_EQ(bootstrap(), nullptr);
        ASSERT_EQ(login(account, password), nullptr);
        ASSERT_TRUE(auth().isLoggedIn());
    }

    // Passwords must be read through the protected getter, the counterpart of how they are stored;
    // the other keys are plain strings.
    SavedLogin savedLogin() {
        return SavedLogin{prefs().getString(authUsernameKey),
                          prefs().getProtectedString(authPasswordKey),
                          prefs().getString(authCatalogJsonKey), prefs().getString(formUsernameKey),
                          prefs().getProtectedString(formPasswordKey)};
    }

    // Every file below the test's folders, with its bytes.
    QHash<QString, QByteArray> filesOnDisk() const {
        QHash<QString, QByteArray> files;
        // Hidden files are included so that a check over the folder cannot miss one.
        QDirIterator it(_folders.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(path, fileBytes(path));
        }
        // Two such maps are equal only if no file was added, removed or changed, which is how
        // tests show that nothing was written in between.
        return files;
    }

    // The catalog the server gives the demo account, as the client decodes it.
    Json demoCatalogResponse() {
        // Sends a request of its own, so a test must check its request count before calling this.
        // On failure the response stays null, which callers catch with is_object.
        Json response;
        EXPECT_EQ(failureOf(fetchCatalogInto(response, demoAccount, demoPassword)), nullptr);
        return response;
    }

    static inline std::unique_ptr<StandInServer> _server;
    // Declared before the context and so destroyed after it; the folder is not removed while a
    // context still uses it.
    QTemporaryDir _folders;
    std::unique_ptr<AppContext> _context;
};

// A catalog answer that nests deeper than any stack reaches, ahead of the members that matter:
// read, stored and read again at the next start without following the nesting on the stack.
TEST_F(AuthServiceTest, ACatalogAnswerOfAnyNestingLogsInAndComesBackAtTheNextStart) {
    // The test overwrites this server's catalog file, so it starts its own and leaves the suite's
    // server alone.
    const std::unique_ptr<StandInServer> server = StandInServer::start();
    QFile sample(QStringLiteral(VEYRA_SAMPLE_DATA_DIR "/catalog.json"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray sampleCatalog = sample.readAll();
    const int depth = 200000;
    QFile catalogFile(server->dataDir() + QStringLiteral("/catalog.json"));
    ASSERT_TRUE(catalogFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Splices the nested member in front of the sample's own: the text after the sample's first
    // brace is appended, giving {"deep":[[...]],...} as one valid object with 200000 levels of
    // arrays.
    catalogFile.write("{\"deep\":" + QByteArray(depth, '[') + QByteArray(depth, ']') + ',' +
                      sampleCatalog.mid(sampleCatalog.indexOf('{') + 1));
    // Closing flushes the data, so the server reads the complete file when the login asks for it.
    catalogFile.close();

    // The run begun by SetUp points at the shared server; only a new run can be given another
    // address.
    restart({}, server->baseUrl());
    ASSERT_EQ(bootstrap(), nullptr); // the first start's one-time reset
    ASSERT_EQ(login(demoAccount, demoPassword), nullptr);
    EXPECT_TRUE(catalog().hasCatalog());
    const std::optional<QString> stored = prefs().getString(authCatalogJsonKey);
    ASSERT_TRUE(stored.has_value());
    // Member order survives storing: the nesting still comes before the catalog members, so
    // reading them back means getting past it.
    EXPECT_TRUE(stored->startsWith(QStringLiteral("{\"valid\":true,\"deep\":[[[[")));
    // Each level takes an opening and a closing bracket, so 200000 levels need 400000 characters.
    // A longer text shows that the nesting was not cut short.
    EXPECT_GT(stored->size(), 2 * depth);

    restart({}, server->baseUrl());
    ASSERT_EQ(bootstrap(), nullptr);
    EXPECT_EQ(stateOf(auth()), loggedInAs(demoAccount));
    EXPECT_TRUE(catalog().hasCatalog());
}

TEST_F(AuthServiceTest, LoginSavesTheSessionInstallsTheCatalogAndLoadsTheSelection) {
    // The user's scope file from an earlier session, with a scope the server no longer has.
    UserExamScopeStorage::save(
        {QStringLiteral("16"), QStringLiteral("99999"), QStringLiteral("11")}, demoAccount);
    const int requestsBefore = catalogRequests();
    NotificationRecorder notifications(auth());

    // The account must arrive as plain demo. U+FEFF is not a space to Qt, so QString::trimmed
    // alone would leave it in place.
    ASSERT_EQ(login(QStringLiteral("\u3000 demo\uFEFF\t"), demoPassword), nullptr);

    EXPECT_EQ(catalogRequests(), requestsBefore + 1);
    EXPECT_EQ(stateOf(auth()), loggedInAs(demoAccount));
    // Exactly one notification, already in the final state: listeners never see a half-finished
    // login.
    EXPECT_EQ(notifications.seen(), std::vector<AuthState>{loggedInAs(demoAccount)});

    const Json response = demoCatalogResponse();
    ASSERT_TRUE(response.is_object());
    // The session and the form both receive the trimmed account and the password, and the catalog
    // is stored as the compact dump of the decoded answer.
    EXPECT_EQ(savedLogin(),
              (SavedLogin{demoAccount, demoPassword, QString::fromStdString(response.dump()),
                          demoAccount, demoPassword}));

    ASSERT_TRUE(catalog().hasCatalog());
    EXPECT_EQ(catalog().root()->children().size(), 4);
    EXPECT_TRUE(isLeafScopeId(QStringLiteral("16")));
    EXPECT_EQ(settings().loginAccount(), demoAccount);
    // The unknown 99999 is dropped, and the other two come back as 11, 16 although they were saved
    // as 16, 11.
    EXPECT_EQ(settings().selectedScopeIds(),
              (QStringList{QStringLiteral("11"), QStringLiteral("16")}));
    EXPECT_TRUE(settings().isExamScopeConfigured());
}

TEST_F(AuthServiceTest, LoginTrimsTheAccountButKeepsThePasswordAsTyped) {
    const QString password = QStringLiteral(" pass word\u3000");
    _server->addAccount(QStringLiteral("spaced"), password);

    // Shows that the server tells the two passwords apart. Without this, the success below would
    // not prove that the client sent the surrounding spaces.
    const auto refused = failureAs<CatalogApiException>(
        login(QStringLiteral("spaced"), QStringLiteral("pass word")));
    EXPECT_TRUE(refused.has_value()) << "a trimmed password must not be accepted";

    ASSERT_EQ(login(QStringLiteral("\t spaced\u00A0"), password), nullptr);
    EXPECT_EQ(stateOf(auth()), loggedInAs(QStringLiteral("spaced")));
    EXPECT_EQ(auth().loadSavedCredentials().username, QStringLiteral("spaced"));
    EXPECT_EQ(auth().loadSavedCredentials().password, password);
    EXPECT_EQ(prefs().getProtectedString(authPasswordKey), password);
    EXPECT_EQ(prefs().getString(authUsernameKey), QStringLiteral("spaced"));
}

// An account made only of white space counts as empty after trimming. Such input fails with the
// same exception type as a refusal by the server, but before anything is sent, announced or saved.
TEST_F(AuthServiceTest, EmptyInputFailsWithoutARequest) {
    const std::vector<std::pair<QString, QString>> inputs{
        {QString(), QStringLiteral("x")},
        {QStringLiteral(" \t\u3000\u00A0\uFEFF\u2028"), QStringLiteral("x")},
        {demoAccount, QString()},
        {QString(), QString()},
    };
    const int requestsBefore = catalogRequests();
    NotificationRecorder notifications(auth());
    for (const auto& [account, password] : inputs) {
        SCOPED_TRACE(account.toStdString() + " / " + password.toStdString());
        const auto failure = failureAs<CatalogApiException>(login(account, password));
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->message(), emptyInputMessage);
        EXPECT_EQ(failure->reason(), std::nullopt);
        // With no reason the full text equals the message; a reason would be added in brackets, as
        // in the refused case further down.
        EXPECT_EQ(failure->text(), emptyInputMessage);
    }
    EXPECT_EQ(catalogRequests(), requestsBefore);
    EXPECT_TRUE(notifications.seen().empty());
    EXPECT_FALSE(auth().isLoggedIn());
    EXPECT_EQ(savedLogin(), SavedLogin{});
}

// A login that fails at the server leaves the store, the catalog and the settings as they were,
// whether or not a session was saved before.
struct FailedLoginCase {
    const char* name;
    QString password;
    // An empty object means that the server behaves normally.
    Json fault;
    bool unreachable = false;
    // Exactly one of the two is set: what the login page would show.
    std::optional<QString> refusalText;
    // Decides which exception type is expected: set for a network failure, absent for a refusal.
    // The wrong password case sets neither text, so only its type is checked.
    std::optional<QString> networkMessage;
};

std::vector<FailedLoginCase> failedLoginCases() {
    Json refuse = {{"mode", "refuse"}, {"message", "账号已停用"}, {"reason", "disabled"}};
    return {
        {"wrong password", QStringLiteral("wrong"), Json::object(), false, std::nullopt,
         std::nullopt},
        {"refused with reason", demoPassword, refuse, false,
         QStringLiteral("账号已停用 (disabled)"), std::nullopt},
        {"html page", demoPassword, Json{{"mode", "html"}}, false, std::nullopt,
         QStringLiteral("服务器响应格式异常")},
        {"connection closed", demoPassword, Json{{"mode", "close-before-response"}}, false,
         std::nullopt, QStringLiteral("网络连接失败，请检查网络")},
        {"server unreachable", demoPassword, Json::object(), true, std::nullopt,
         QStringLiteral("网络连接失败，请检查网络")},
    };
}

class FailedLoginTest : public AuthServiceTest {
protected:
    // Each case begins a new run and logs in without calling bootstrap, so a saved session is
    // never replayed. The catalog must therefore be missing afterwards even when one is in the
    // store.
    void checkFailedLoginsChangeNothing() {
        for (const FailedLoginCase& failed : failedLoginCases()) {
            SCOPED_TRACE(failed.name);
            const SavedLogin savedBefore = savedLogin();
            const QStringList selectionBefore = settings().selectedScopeIds();
            const QString accountBefore = settings().loginAccount();
            restart({}, failed.unreachable
                            ? std::optional(QUrl(QStringLiteral("http://127.0.0.1:1")))
                            : std::nullopt);
            // Faults are set per account, so the wrong password case, which has none, gets the
            // server's ordinary refusal.
            _server->setFaults(failed.fault.empty() ? Json::object()
                                                    : accountFault(demoAccount, failed.fault));
            NotificationRecorder notifications(auth());

            const std::exception_ptr failure = login(demoAccount, failed.password);

            ASSERT_NE(failure, nullptr);
            if (failed.networkMessage) {
                const auto network = failureAs<NetworkCatalogException>(failure);
                ASSERT_TRUE(network.has_value());
                EXPECT_EQ(network->message(), *failed.networkMessage);
            } else {
                const auto refusal = failureAs<CatalogApiException>(failure);
                ASSERT_TRUE(refusal.has_value());
                if (failed.refusalText) {
                    EXPECT_EQ(refusal->text(), *failed.refusalText);
                }
            }
            EXPECT_TRUE(notifications.seen().empty());
            EXPECT_FALSE(auth().isLoggedIn());
            EXPECT_EQ(auth().username(), std::nullopt);
            EXPECT_EQ(savedLogin(), savedBefore);
            EXPECT_FALSE(catalog().hasCatalog());
            // The next case starts from a server without faults.
            _server->setFaults(Json::object());
        }
    }
};

TEST_F(FailedLoginTest, SavesNothingOnAFreshStore) {
    checkFailedLoginsChangeNothing();
    // The helper only compares before with after in each case; this pins the result to a store
    // with no login keys at all.
    EXPECT_EQ(savedLogin(), SavedLogin{});
}

TEST_F(FailedLoginTest, KeepsTheSessionSavedBefore) {
    firstStartAndLogin();
    const SavedLogin saved = savedLogin();
    // Makes sure there is a session to lose, or the comparisons would pass on an empty store.
    ASSERT_TRUE(saved.authCatalogJson.has_value());
    checkFailedLoginsChangeNothing();
    EXPECT_EQ(savedLogin(), saved);
}

// Both the account and the password must be present and non-empty for a replay. Anything less ends
// start-up with one notification and no request, and the incomplete account entry stays as it was.
TEST_F(AuthServiceTest, StartWithoutAUsableSessionEndsLoggedOutWithoutARequest) {
    struct Case {
        const char* name;
        std::optional<QString> username;
        std::optional<QString> password;
    };
    const std::vector<Case> cases{
        {"nothing saved", std::nullopt, std::nullopt}, {"account only", demoAccount, std::nullopt},
        {"empty password", demoAccount, QString()},    {"empty account", QString(), demoPassword},
        {"password only", std::nullopt, demoPassword},
    };
    for (const Case& saved : cases) {
        SCOPED_TRACE(saved.name);
        restart();
        // Skips the one-time reset, which would erase the values written below and add a second
        // notification.
        prefs().setBool(resetDoneKey, true);
        // The cases share one store because a restart keeps the folders, so keys from the case
        // before must go.
        for (const QString& key : {authUsernameKey, authPasswordKey, authCatalogJsonKey}) {
            prefs().remove(key);
        }
        if (saved.username) {
            prefs().setString(authUsernameKey, *saved.username);
        }
        if (saved.password) {
            prefs().setProtectedString(authPasswordKey, *saved.password);
        }
        const int requestsBefore = catalogRequests();
        NotificationRecorder notifications(auth());
        // A new run counts as bootstrapping from the beginning, before bootstrap is even called.
        EXPECT_TRUE(auth().isBootstrapping());

        ASSERT_EQ(bootstrap(), nullptr);

        EXPECT_EQ(catalogRequests(), requestsBefore);
        EXPECT_EQ(stateOf(auth()), loggedOut);
        EXPECT_EQ(notifications.seen(), std::vector<AuthState>{loggedOut});
        EXPECT_EQ(prefs().getString(authUsernameKey), saved.username);
    }
}

TEST_F(AuthServiceTest, NextStartReplaysTheSavedSession) {
    firstStartAndLogin();
    settings().saveExamScope({QStringLiteral("21"), QStringLiteral("16")});
    const SavedLogin saved = savedLogin();

    restart();
    EXPECT_EQ(stateOf(auth()), (AuthState{false, true, std::nullopt}));
    // The form values are in the store already, but they are not handed out until the replay has
    // logged the user in.
    EXPECT_EQ(auth().credentialsForApi(), std::nullopt);
    const int requestsBefore = catalogRequests();
    NotificationRecorder notifications(auth());

    ASSERT_EQ(bootstrap(), nullptr);

    // One request is enough: the replay both checks the saved password and fetches the catalog.
    EXPECT_EQ(catalogRequests(), requestsBefore + 1);
    EXPECT_EQ(stateOf(auth()), loggedInAs(demoAccount));
    EXPECT_EQ(notifications.seen(), std::vector<AuthState>{loggedInAs(demoAccount)});
    EXPECT_EQ(savedLogin(), saved);
    EXPECT_TRUE(catalog().hasCatalog());
    EXPECT_EQ(settings().selectedScopeIds(),
              (QStringList{QStringLiteral("16"), QStringLiteral("21")}));
    const auto credentials = auth().credentialsForApi();
    ASSERT_TRUE(credentials.has_value());
    EXPECT_EQ(credentials->username, demoAccount);
    EXPECT_EQ(credentials->password, demoPassword);
}

TEST_F(AuthServiceTest, TheSavedCatalogServesWhileTheReplayWaits) {
    firstStartAndLogin();
    const QString savedCatalog = *prefs().getString(authCatalogJsonKey);
    // A catalog that differs from the server's, installed before the start-up replay.
    const Json otherCatalog = Json::parse(R"({"forensic_categories":[{"name":"别的","subfields":[
        {"name":"子","practice_scopes":[{"id":"900","name":"范围"}]}]}]})");

    struct Case {
        const char* name;
        QString savedText;
        // Whether the saved text can be used as a catalog until the server answers.
        bool restored;
    };
    const std::vector<Case> cases{
        {"saved catalog", savedCatalog, true},
        {"not JSON", QStringLiteral("{\"forensic_categories\": ["), false},
        {"not an object", QStringLiteral("[1, 2]"), false},
        {"categories not a list", QStringLiteral("{\"forensic_categories\": 5}"), false},
    };
    for (const Case& saved : cases) {
        SCOPED_TRACE(saved.name);
        restart();
        prefs().setString(authCatalogJsonKey, saved.savedText);
        // Scope 900 exists only in this catalog, so its disappearance shows that bootstrap drops
        // whatever was installed, even when the saved text is unusable.
        catalog().setFromApiResponse(otherCatalog);

        // A QCoro task starts at once and runs to its first suspension. No event loop turns until
        // failureOf waits for it, so the checks in between see the state before any answer.
        QCoro::Task<> running = auth().bootstrap();
        // The replay now waits for the server.
        EXPECT_TRUE(auth().isBootstrapping());
        EXPECT_FALSE(isLeafScopeId(QStringLiteral("900")));
        EXPECT_EQ(isLeafScopeId(QStringLiteral("16")), saved.restored);
        // The account is known early only together with a restored catalog; with unusable text
        // both stay absent until the server accepts.
        EXPECT_EQ(auth().username(), saved.restored ? std::optional(demoAccount) : std::nullopt);

        ASSERT_EQ(failureOf(std::move(running)), nullptr);
        EXPECT_EQ(stateOf(auth()), loggedInAs(demoAccount));
        EXPECT_TRUE(isLeafScopeId(QStringLiteral("16")));
        // The accepted replay replaces unusable text with the server's catalog, so the store mends
        // itself.
        EXPECT_EQ(prefs().getString(authCatalogJsonKey), savedCatalog);
    }
}

TEST_F(AuthServiceTest, AFailedReplayKeepsOnlyTheLoginForm) {
    const std::vector<std::pair<const char*, Json>> faults{
        {"refused", Json{{"mode", "refuse"}, {"message", "密码已修改"}}},
        {"format failure", Json{{"mode", "html"}}},
        {"connection closed", Json{{"mode", "close-mid-body"}}},
    };
    for (const auto& [name, fault] : faults) {
        SCOPED_TRACE(name);
        restart();
        // The fault of the previous case must be lifted first, or the login that prepares this
        // case would fail.
        _server->setFaults(Json::object());
        firstStartAndLogin();
        restart();
        _server->setFaults(accountFault(demoAccount, fault));
        NotificationRecorder notifications(auth());

        // The failure does not reach the caller; it shows only in the logged-out state and the
        // removed session keys.
        ASSERT_EQ(bootstrap(), nullptr);

        EXPECT_EQ(stateOf(auth()), loggedOut);
        EXPECT_EQ(notifications.seen(), std::vector<AuthState>{loggedOut});
        EXPECT_EQ(savedLogin(), (SavedLogin{std::nullopt, std::nullopt, std::nullopt, demoAccount,
                                            demoPassword}));
        EXPECT_FALSE(catalog().hasCatalog());
        EXPECT_EQ(settings().loginAccount(), QString());
        EXPECT_TRUE(settings().selectedScopeIds().isEmpty());
        // The form is still filled in, yet the API gets no credentials because nobody is logged
        // in. The login page can still offer them through loadSavedCredentials.
        EXPECT_EQ(auth().credentialsForApi(), std::nullopt);
        EXPECT_EQ(auth().loadSavedCredentials().username, demoAccount);
        EXPECT_EQ(auth().loadSavedCredentials().password, demoPassword);
    }
}

TEST_F(AuthServiceTest, AReplayPastItsLimitEndsLoggedOutAndStaysSo) {
    firstStartAndLogin();
    TimeLimits limits;
    // The replay limit must be well below the request deadline: bootstrap gives up after 200 ms
    // while the stalled request runs on to 1500 ms, leaving time to look at the state in between.
    limits.loginReplay = std::chrono::milliseconds(200);
    limits.catalogRequest = std::chrono::milliseconds(1500);
    restart(limits);
    _server->setFaults(accountFault(demoAccount, Json{{"mode", "stall"}}));
    NotificationRecorder notifications(auth());
    const int requestsBefore = catalogRequests();

    ASSERT_EQ(bootstrap(), nullptr);

    EXPECT_EQ(stateOf(auth()), loggedOut);
    EXPECT_EQ(savedLogin(),
              (SavedLogin{std::nullopt, std::nullopt, std::nullopt, demoAccount, demoPassword}));
    // Taken after the session was removed but before the request ends, so the later comparison
    // shows whether its late end writes anything.
    const auto filesAtLimit = filesOnDisk();

    // The request itself ends only at its own deadline.
    QCoro::waitFor(auth().waitForReplayToEnd());

    EXPECT_EQ(catalogRequests(), requestsBefore + 1);
    EXPECT_EQ(stateOf(auth()), loggedOut);
    EXPECT_EQ(notifications.seen(), std::vector<AuthState>{loggedOut});
    EXPECT_EQ(filesOnDisk(), filesAtLimit);
    EXPECT_FALSE(catalog().hasCatalog());
}

TEST_F(AuthServiceTest, AReplayAcceptedAfterItsLimitIsDiscarded) {
    firstStartAndLogin();
    TimeLimits limits;
    // No answer can arrive before a limit of zero: the server's acceptance always comes late.
    limits.loginReplay = std::chrono::milliseconds(0);
    restart(limits);
    NotificationRecorder notifications(auth());
    const int requestsBefore = catalogRequests();

    ASSERT_EQ(bootstrap(), nullptr);
    EXPECT_EQ(stateOf(auth()), loggedOut);
    const auto filesAtLimit = filesOnDisk();

    QCoro::waitFor(auth().waitForReplayToEnd());

    // Even a limit of zero lets the request go out; only its result is ignored.
    EXPECT_EQ(catalogRequests(), requestsBefore + 1);
    EXPECT_EQ(stateOf(auth()), loggedOut);
    EXPECT_EQ(notifications.seen(), std::vector<AuthState>{loggedOut});
    EXPECT_EQ(filesOnDisk(), filesAtLimit);
    EXPECT_FALSE(catalog().hasCatalog());
    EXPECT_EQ(settings().loginAccount(), QString());

    // The next start has no session to replay.
    restart();
    ASSERT_EQ(bootstrap(), nullptr);
    // The count has not moved since the discarded replay: reaching the limit removed the session,
    // so this start has nothing to send.
    EXPECT_EQ(catalogRequests(), requestsBefore + 1);
    EXPECT_EQ(stateOf(auth()), loggedOut);
}

TEST_F(AuthServiceTest, TheFirstStartForgetsSavedLoginsOnce) {
    // A login saved by an earlier version, which never did the reset.
    ASSERT_EQ(login(demoAccount, demoPassword), nullptr);
    // Login on its own does not set the flag; only bootstrap does, so the reset is still due at
    // the next start.
    ASSERT_EQ(prefs().getBool(resetDoneKey), std::nullopt);
    restart();
    NotificationRecorder notifications(auth());
    const int requestsBefore = catalogRequests();

    ASSERT_EQ(bootstrap(), nullptr);

    EXPECT_EQ(catalogRequests(), requestsBefore);
    EXPECT_EQ(stateOf(auth()), loggedOut);
    // The reset itself already ends the start-up state; the bootstrap then finds nothing.
    EXPECT_EQ(notifications.seen(), (std::vector<AuthState>{loggedOut, loggedOut}));
    // The reset clears the form keys too, whereas a failed replay keeps them.
    EXPECT_EQ(savedLogin(), SavedLogin{});
    EXPECT_EQ(prefs().getBool(resetDoneKey), true);
    EXPECT_EQ(auth().loadSavedCredentials().username, QString());

    // Later starts keep saved logins.
    ASSERT_EQ(login(demoAccount, demoPassword), nullptr);
    restart();
    ASSERT_EQ(bootstrap(), nullptr);
    EXPECT_EQ(stateOf(auth()), loggedInAs(demoAccount));
    // Two requests since the baseline: the login above and the replay at this start. The start
    // that did the reset sent none.
    EXPECT_EQ(catalogRequests(), requestsBefore + 2);
}

TEST_F(AuthServiceTest, LogoutForgetsTheLoginButNotTheScopeFile) {
    firstStartAndLogin();
    settings().saveExamScope({QStringLiteral("16")});
    QuestionBankService& bank = _context->service<QuestionBankService>();
    // Questions are loaded first so that their absence after logout means something.
    QCoro::waitFor(bank.reloadForCurrentScopes());
    ASSERT_TRUE(bank.hasQuestions());
    NotificationRecorder notifications(auth());

    ASSERT_EQ(failureOf(auth().logout()), nullptr);

    EXPECT_FALSE(bank.hasQuestions());
    EXPECT_EQ(stateOf(auth()), loggedOut);
    EXPECT_EQ(notifications.seen(), std::vector<AuthState>{loggedOut});
    EXPECT_EQ(savedLogin(), SavedLogin{});
    EXPECT_FALSE(catalog().hasCatalog());
    EXPECT_EQ(settings().loginAccount(), QString());
    EXPECT_TRUE(settings().selectedScopeIds().isEmpty());
    EXPECT_EQ(auth().credentialsForApi(), std::nullopt);
    EXPECT_EQ(auth().loadSavedCredentials().username, QString());
    EXPECT_EQ(auth().loadSavedCredentials().password, QString());
    // The scope file belongs to the account, not to the session, so logout leaves it for the next
    // login.
    EXPECT_TRUE(UserExamScopeStorage::load(demoAccount).has_value());

    const int requestsBefore = catalogRequests();
    restart();
    ASSERT_EQ(bootstrap(), nullptr);
    EXPECT_EQ(catalogRequests(), requestsBefore);
    EXPECT_EQ(stateOf(auth()), loggedOut);

    // The same user gets the same selection at the next login.
    ASSERT_EQ(login(demoAccount, demoPassword), nullptr);
    EXPECT_EQ(settings().selectedScopeIds(), QStringList{QStringLiteral("16")});
}

TEST_F(AuthServiceTest, CredentialsForApiNeedALoginAndBothSavedValues) {
    firstStartAndLogin();
    struct Case {
        const char* name;
        bool loggedIn;
        std::optional<QString> formUsername;
        std::optional<QString> formPassword;
        bool given;
    };
    // Only a missing or empty value withholds the credentials. A password of two spaces is passed
    // on as it is, because passwords are never trimmed.
    const std::vector<Case> cases{
        {"logged in", true, demoAccount, demoPassword, true},
        {"blank password counts as a password", true, demoAccount, QStringLiteral("  "), true},
        {"logged out", false, demoAccount, demoPassword, false},
        {"password missing", true, demoAccount, std::nullopt, false},
        {"password empty", true, demoAccount, QString(), false},
        {"account missing", true, std::nullopt, demoPassword, false},
        {"account empty", true, QString(), demoPassword, false},
    };
    for (const Case& saved : cases) {
        SCOPED_TRACE(saved.name);
        restart();
        prefs().setBool(resetDoneKey, true);
        // The logged-out case skips bootstrap, so its run stays in the state before any replay.
        if (saved.loggedIn) {
            ASSERT_EQ(bootstrap(), nullptr);
            ASSERT_TRUE(auth().isLoggedIn());
        }
        // The form is changed only after the login, which shows that credentialsForApi reads the
        // stored values at the time of the call.
        prefs().remove(formUsernameKey);
        prefs().remove(formPasswordKey);
        if (saved.formUsername) {
            prefs().setString(formUsernameKey, *saved.formUsername);
        }
        if (saved.formPassword) {
            prefs().setProtectedString(formPasswordKey, *saved.formPassword);
        }

        const std::optional<Credentials> credentials = auth().credentialsForApi();
        const Credentials form = auth().loadSavedCredentials();
        // The login form shows a missing value as empty text, so absent and empty look alike here.
        EXPECT_EQ(form.username, saved.formUsername.value_or(QString()));
        EXPECT_EQ(form.password, saved.formPassword.value_or(QString()));
        ASSERT_EQ(credentials.has_value(), saved.given);
        if (credentials) {
            EXPECT_EQ(credentials->username, form.username);
            EXPECT_EQ(credentials->password, form.password);
        }
        // Put the form back for the next start's replay.
        prefs().setString(formUsernameKey, demoAccount);
        prefs().setProtectedString(formPasswordKey, demoPassword);
    }
}

TEST_F(AuthServiceTest, NoFileHoldsASavedPasswordInClear) {
    const QString password = QStringLiteral("Pw-clear-check-7781");
    _server->addAccount(QStringLiteral("clearcheck"), password);
    firstStartAndLogin(QStringLiteral("clearcheck"), password);
    restart();
    ASSERT_EQ(bootstrap(), nullptr);
    ASSERT_EQ(stateOf(auth()), loggedInAs(QStringLiteral("clearcheck")));
    ASSERT_EQ(auth().loadSavedCredentials().password, password);
    // Ends the run first, so the files are read in the state that it leaves behind.
    stop();

    // The same password as UTF-8, as the UTF-16 bytes that QString holds in memory (19 characters,
    // 38 bytes) and as Base64 of the UTF-8 form.
    const QList<QByteArray> clearForms{
        password.toUtf8(),
        QByteArray(reinterpret_cast<const char*>(password.utf16()), password.size() * 2),
        password.toUtf8().toBase64(),
    };
    const auto files = filesOnDisk();
    // Without files the loop below would check nothing and still pass.
    ASSERT_FALSE(files.isEmpty());
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        for (const QByteArray& clear : clearForms) {
            EXPECT_FALSE(it.value().contains(clear)) << it.key().toStdString();
        }
    }
    start();
}

} // namespace
} // namespace veyra
