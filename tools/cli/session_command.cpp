/*
 * Runs the client's login, start-up, scope selection and logout from the command line. Each
 * command checks its arguments, makes an application context for the given server current, runs
 * one asynchronous task to its end and then prints state read back from the context's services.
 * The services share that context, so stored state has to be loaded before a session is replayed
 * or a login made. Failures inside a task come back as exception pointers and become a message and
 * exit code 1, while bad arguments leave as InspectError.
 */
#include "session_command.h"

#include "cli_io.h"
#include "data/ecma_text.h"
#include "services/api_exceptions.h"
#include "services/app_context.h"
#include "services/app_settings_service.h"
#include "services/auth_service.h"
#include "services/exam_scope_catalog.h"
#include "services/practice_progress_service.h"

#include <QTextStream>
#include <QUrl>
#include <cstdio>
#include <exception>
#include <qcoro/qcorotask.h>

namespace veyra::inspect {

namespace {

// Bad usage has no code here, because it is thrown as InspectError and main chooses the code.
constexpr int exitDone = 0;
constexpr int exitFailed = 1;

const QString serverOption = QStringLiteral("--server");
const QString accountOption = QStringLiteral("--account");
const QString setOption = QStringLiteral("--set");

void writeLine(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}

// The options of a session command: --server always, plus `required`; nothing positional.
CommandArguments sessionArguments(const QStringList& arguments, QStringList required) {
    // The list serves both as the options the parser accepts and as those that must be present.
    // With --server in front, "login" without options complains about --server first.
    required.prepend(serverOption);
    const CommandArguments parsed = parseCommandArguments(arguments, required);
    if (!parsed.positionals.isEmpty()) {
        throw InspectError(
            QStringLiteral("unexpected argument %1").arg(parsed.positionals.front()));
    }
    for (const QString& name : required) {
        if (!parsed.options.contains(name)) {
            throw InspectError(QStringLiteral("needs %1").arg(name));
        }
    }
    return parsed;
}

QUrl serverUrl(const CommandArguments& arguments) {
    const QString text = arguments.options.value(serverOption);
    // Strict parsing refuses malformed text instead of repairing it. The host check matters for
    // input such as "localhost:8080", which parses with "localhost" as the scheme and no host. The
    // scheme comparison can be in lower case because QUrl normalises it.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != u"http" && url.scheme() != u"https")) {
        throw InspectError(
            QStringLiteral("--server needs an http or https address, not \"%1\"").arg(text));
    }
    return url;
}

// Makes current a context over the running user's own folders that talks to `server`. Like the
// default context it lives until the process ends, so that a session replay abandoned at its
// time limit can still wind down after the command is over.
AppContext& userContext(const QUrl& server) {
    // Starting from the defaults changes nothing but the server address. An exception thrown while
    // the context is built is outside runToEnd, so it reaches the handlers in main.cpp.
    AppContextOptions options = AppContext::defaultOptions();
    options.serverBaseUrl = server;
    auto* context = new AppContext(std::move(options));
    AppContext::setCurrent(context);
    return *context;
}

// A failure must not stay inside a task: QCoro::waitFor never returns from a task that throws.
// A task's failure, boxed: QCoro keeps a task's result beside its own exception_ptr slot.
struct TaskEnd {
    // Null means that the task succeeded.
    std::exception_ptr failure;
};

// The task is taken by value so that it lives in this coroutine's frame while it is suspended. The
// catch-all is needed because a single exception type let through would bring back the endless
// wait.
QCoro::Task<TaskEnd> captureFailure(QCoro::Task<> task) {
    try {
        co_await task;
    } catch (...) {
        co_return TaskEnd{std::current_exception()};
    }
    co_return TaskEnd{};
}

// Blocks the caller while an event loop runs the task, so it needs the application object created
// in main. The result tests false on success, which lets callers write it as an if condition.
std::exception_ptr runToEnd(QCoro::Task<> task) {
    return QCoro::waitFor(captureFailure(std::move(task))).failure;
}

// The message a user would see for the failure, as the login page shows it.
QString failureMessage(const std::exception_ptr& failure) {
    // Rethrowing is the way to get at the type behind the pointer, and it requires a non-null one;
    // callers come here only with a captured failure. The two API exceptions are listed before the
    // general handler so that their own text is used.
    try {
        std::rethrow_exception(failure);
    } catch (const CatalogApiException& error) {
        return error.text();
    } catch (const NetworkCatalogException& error) {
        return error.message();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

// Returns the exit code so that a command can report and leave in one statement.
int reportFailure(const std::exception_ptr& failure) {
    writeLine(stderr, failureMessage(failure));
    return exitFailed;
}

// What the start-up does before the session is replayed.
void loadStoredState(AppContext& context) {
    context.service<AppSettingsService>().init();
    context.service<PracticeProgressService>().init();
}

// Ending without a failure does not prove that a session was restored, so callers that need a
// login must check isLoggedIn afterwards.
QCoro::Task<> startUp(AppContext& context) {
    loadStoredState(context);
    co_await context.service<AuthService>().bootstrap();
}

// Account and password are taken by value because the coroutine may still need them after a
// suspension. The context can be a reference since userContext never deletes it.
QCoro::Task<> logIn(AppContext& context, QString account, QString password) {
    loadStoredState(context);
    // Every start of the application forgets saved logins once before its login page can be
    // used; doing the same here keeps the next start from forgetting this login.
    AuthService& auth = context.service<AuthService>();
    auth.resetWindowsLoginCacheOnce();
    co_await auth.login(std::move(account), std::move(password));
}

// Prints a node before its children, depth first. A node at depth 2 gets four spaces, then its id,
// a space and its name.
void printTree(const ExamScopeNode& node, int depth) {
    writeLine(stdout, QString(depth * 2, u' ') + node.id() + u' ' + node.name());
    for (const ExamScopeNode& child : node.children()) {
        printTree(child, depth + 1);
    }
}

// The server's categories and everything below them; the fixed root above them is left out.
void printCatalog(AppContext& context) {
    // The optional is held by value for the whole loop, which keeps the children alive. Without a
    // root nothing is printed, and that is not treated as an error.
    if (const std::optional<ExamScopeNode> root = context.service<ExamScopeCatalog>().root()) {
        for (const ExamScopeNode& category : root->children()) {
            printTree(category, 0);
        }
    }
}

// Two selected ids print as "selection: 12,15"; an empty selection prints "(none)" so that the
// line is never blank after the colon.
void printSelection(AppContext& context) {
    const QStringList ids = context.service<AppSettingsService>().selectedScopeIds();
    writeLine(stdout, QStringLiteral("selection: ") +
                          (ids.isEmpty() ? QStringLiteral("(none)") : ids.join(u',')));
}

void printStatus(AppContext& context) {
    const AuthService& auth = context.service<AuthService>();
    if (auth.isLoggedIn()) {
        writeLine(stdout, QStringLiteral("status: logged in"));
        // A logged-in state without a user name still prints the line, with nothing after the
        // label.
        writeLine(stdout, QStringLiteral("account: ") + auth.username().value_or(QString()));
    } else {
        writeLine(stdout, QStringLiteral("status: logged out"));
    }
    printSelection(context);
}

// Empty parts are dropped, so "12,,15," gives 12 and 15. Order and duplicates are passed on
// unchanged, and text without any id gives an empty list.
QStringList scopeIdList(const QString& list) {
    QStringList ids;
    for (const QString& part : list.split(u',')) {
        if (const QString id = trimmedText(part); !id.isEmpty()) {
            ids << id;
        }
    }
    return ids;
}

int runLogin(const QStringList& argumentList) {
    const CommandArguments arguments = sessionArguments(argumentList, {accountOption});
    // The address is checked before the context exists and before the password is read, so a
    // mistyped server touches neither.
    AppContext& context = userContext(serverUrl(arguments));
    // The password is the first line of standard input, exactly as typed.
    QTextStream input(stdin);
    // readLine removes only the line ending, so spaces in the password are kept. Input that has
    // already ended gives an empty password, which goes to the login like any other.
    const QString password = input.readLine();
    if (const std::exception_ptr failure =
            runToEnd(logIn(context, arguments.options.value(accountOption), password))) {
        return reportFailure(failure);
    }
    printCatalog(context);
    printSelection(context);
    return exitDone;
}

// Being logged out is a valid answer here and exits with 0; only a failure thrown during start-up
// gives 1.
int runStatus(const QStringList& argumentList) {
    const CommandArguments arguments = sessionArguments(argumentList, {});
    AppContext& context = userContext(serverUrl(arguments));
    if (const std::exception_ptr failure = runToEnd(startUp(context))) {
        return reportFailure(failure);
    }
    printStatus(context);
    return exitDone;
}

int runScopes(const QStringList& argumentList) {
    const CommandArguments arguments = sessionArguments(argumentList, {setOption});
    const QStringList ids = scopeIdList(arguments.options.value(setOption));
    AppContext& context = userContext(serverUrl(arguments));
    if (const std::exception_ptr failure = runToEnd(startUp(context))) {
        return reportFailure(failure);
    }
    // Checked before anything is saved, so the stored selection stays as it was when no session
    // could be restored.
    if (!context.service<AuthService>().isLoggedIn()) {
        writeLine(stderr, QStringLiteral("not logged in: no saved session, or the server did "
                                         "not accept it"));
        return exitFailed;
    }
    // Saving is a plain call rather than a task, so runToEnd does not cover it and its exceptions
    // are caught here to get the same report.
    try {
        context.service<AppSettingsService>().saveExamScope(ids);
    } catch (const std::exception&) {
        return reportFailure(std::current_exception());
    }
    // Reads the selection back from the service instead of echoing the ids, since some of them may
    // have been dropped.
    printSelection(context);
    return exitDone;
}

int runLogout(const QStringList& argumentList) {
    const CommandArguments arguments = sessionArguments(argumentList, {});
    AppContext& context = userContext(serverUrl(arguments));
    // Logs out without running startUp first, so this command does not replay the saved session
    // before forgetting it.
    if (const std::exception_ptr failure = runToEnd(context.service<AuthService>().logout())) {
        return reportFailure(failure);
    }
    printStatus(context);
    return exitDone;
}

} // namespace

QList<InspectCommand> sessionCommands() {
    // The functions are only stored here; main calls the chosen one with the arguments that follow
    // the command name.
    return {
        {QStringLiteral("login"), QStringLiteral("--server URL --account ACCOUNT"),
         QStringLiteral(
             "Logs in as the application does, with the password read from the first line of\n"
             "standard input, and saves the session in the running user's own store. Prints\n"
             "the catalog (one node a line, \"ID NAME\", two spaces of indent a level, from\n"
             "the categories down) and the user's scope selection. A refused or failed login\n"
             "prints the message the login page would show on stderr and exits with 1."),
         runLogin},
        {QStringLiteral("status"), QStringLiteral("--server URL"),
         QStringLiteral("Starts up as the application does (the saved session is replayed\n"
                        "against the server) and prints whether it ended logged in, as whom,\n"
                        "and the scope selection."),
         runStatus},
        {QStringLiteral("scopes"), QStringLiteral("--server URL --set ID,ID..."),
         QStringLiteral("Starts up, then stores the given practice scopes as the selection\n"
                        "(ids that are not practice scopes of the catalog are dropped) and\n"
                        "prints the stored selection. Needs a saved session the server accepts."),
         runScopes},
        {QStringLiteral("logout"), QStringLiteral("--server URL"),
         QStringLiteral("Forgets the saved session and login form, as the mine page's logout\n"
                        "does; the user's scope file stays."),
         runLogout},
    };
}

} // namespace veyra::inspect
