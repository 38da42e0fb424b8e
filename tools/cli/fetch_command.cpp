/*
 * Sends a single catalog or by-scope request to a chosen server and prints either the response or
 * a description of the failure as JSON. Both commands check their arguments first, then read the
 * password from standard input, then set up a temporary AppContext that stays current while
 * blockingWait runs the request. Bad usage leaves as an InspectError; the API exceptions caught
 * here become a printed report and exit code 1.
 */
#include "fetch_command.h"

#include "cli_io.h"
#include "services/api_exceptions.h"
#include "services/app_context.h"
#include "services/question_bank_by_scope_api.h"
#include "services/question_bank_catalog_api.h"
#include "utils/blocking_wait.h"

#include <QTemporaryDir>
#include <QUrl>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace veyra::inspect {

namespace {

// Differs from exitBadInput, so a script can tell a failed request from wrong usage.
constexpr int exitRequestFailed = 1;

struct FetchArguments {
    QUrl server;
    QString account;
    QString password;
};

QUrl serverOption(const CommandArguments& arguments) {
    // A missing option becomes an empty text and so gets the same message as an unusable address.
    const QString text = arguments.option(QStringLiteral("--server"), QString());
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid() || url.host().isEmpty() ||
        (url.scheme() != u"http" && url.scheme() != u"https")) {
        throw InspectError(QStringLiteral("--server needs an http or https address"));
    }
    return url;
}

// The first line of standard input without its line ending. The password never travels on the
// command line, where other users of the machine could read it.
QString passwordFromStandardInput() {
    std::string line;
    // Fails only when there is no line to read; an empty first line is accepted as an empty
    // password.
    if (!std::getline(std::cin, line)) {
        throw InspectError(QStringLiteral("the password must be the first line of standard input"));
    }
    // getline removes the line feed but leaves the carriage return of a Windows line ending:
    // "abc\r\n" arrives as "abc\r" and becomes "abc".
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return QString::fromStdString(line);
}

// Checks what both commands have in common: no positionals, a usable server address and an account
// option, in that order. It does not touch standard input.
FetchArguments fetchArguments(const CommandArguments& arguments) {
    if (!arguments.positionals.isEmpty()) {
        throw InspectError(
            QStringLiteral("unexpected argument %1").arg(arguments.positionals.front()));
    }
    FetchArguments result;
    result.server = serverOption(arguments);
    if (!arguments.options.contains(QStringLiteral("--account"))) {
        throw InspectError(QStringLiteral("--account is required"));
    }
    result.account = arguments.options.value(QStringLiteral("--account"));
    return result;
}

qint64 scopeIdOption(const CommandArguments& arguments) {
    bool ok = false;
    // A missing option yields an empty text, which fails to parse like any other non-number, so no
    // separate check is needed. Zero and negative numbers pass, and the range is that of 64 bits.
    const qint64 id = arguments.options.value(QStringLiteral("--scope-id")).toLongLong(&ok, 10);
    if (!ok) {
        throw InspectError(QStringLiteral("--scope-id needs a decimal integer"));
    }
    return id;
}

// Gives failures of different exception types the same four keys. An absent reason is printed as
// null, and callers whose exception has no separate text pass the message twice.
Json failureReport(const char* exceptionName, const QString& message,
                   const std::optional<QString>& reason, const QString& text) {
    Json report = Json::object();
    report["exception"] = exceptionName;
    report["message"] = message.toStdString();
    report["reason"] = reason.has_value() ? Json(reason->toStdString()) : Json(nullptr);
    report["text"] = text.toStdString();
    return report;
}

// Holds a throw-away context pointed at the given server while a request runs, so that nothing
// of the user's own preferences is read or written.
class ServerContext {
public:
    // optionsFor reads the two directory members, which works because they are declared, and
    // therefore constructed, before _context.
    explicit ServerContext(const QUrl& server) : _context(optionsFor(server)) {
        AppContext::setCurrent(&_context);
    }
    // The destructor body runs before the members are destroyed, so the current pointer is cleared
    // while _context still exists.
    ~ServerContext() { AppContext::setCurrent(nullptr); }
    // The address of _context is registered as current, and a copy's destructor would clear that
    // registration while the first object is still in use.
    ServerContext(const ServerContext&) = delete;
    ServerContext& operator=(const ServerContext&) = delete;

private:
    AppContextOptions optionsFor(const QUrl& server) const {
        AppContextOptions options;
        options.dataDir = _dataDir.path();
        options.documentsDir = _documentsDir.path();
        options.serverBaseUrl = server;
        return options;
    }

    // Keep both directories above _context: members are destroyed in reverse order, so the folders
    // are removed only after the context that uses them is gone.
    QTemporaryDir _dataDir;
    QTemporaryDir _documentsDir;
    AppContext _context;
};

int runFetchCatalog(const QStringList& argumentList) {
    const FetchArguments arguments = fetchArguments(parseCommandArguments(
        argumentList, {QStringLiteral("--server"), QStringLiteral("--account")}));
    // Read after the arguments have been checked, so a usage error is reported without waiting for
    // input.
    const QString password = passwordFromStandardInput();
    // Must be a named object: a temporary would be destroyed at the end of this statement, before
    // the request starts.
    const ServerContext context(arguments.server);
    try {
        printJson(blockingWait(fetchQuestionBankCatalog(arguments.account, password)));
        return 0;
    } catch (const CatalogApiException& error) {
        printJson(
            failureReport("CatalogApiException", error.message(), error.reason(), error.text()));
    } catch (const NetworkCatalogException& error) {
        // This exception is reported without a reason, and its message also fills "text".
        printJson(failureReport("NetworkCatalogException", error.message(), std::nullopt,
                                error.message()));
    }
    return exitRequestFailed;
}

int runFetchScope(const QStringList& argumentList) {
    const CommandArguments options = parseCommandArguments(
        argumentList, {QStringLiteral("--server"), QStringLiteral("--account"),
                       QStringLiteral("--scope-id"), QStringLiteral("--scope-name")});
    const FetchArguments arguments = fetchArguments(options);
    // Checked before the password is read, like the other arguments; the scope name is optional
    // and is empty when not given.
    const qint64 scopeId = scopeIdOption(options);
    const QString scopeName = options.option(QStringLiteral("--scope-name"), QString());
    const QString password = passwordFromStandardInput();
    const ServerContext context(arguments.server);
    try {
        printJson(blockingWait(
            fetchQuestionBankByScope(arguments.account, password, scopeId, scopeName)));
        return 0;
    } catch (const ByScopeApiException& error) {
        // The message stands in for "text" too, which keeps the report in the same shape as that
        // of fetch-catalog.
        printJson(
            failureReport("ByScopeApiException", error.message(), error.reason(), error.message()));
    }
    return exitRequestFailed;
}

} // namespace

QList<InspectCommand> fetchCommands() {
    return {
        {QStringLiteral("fetch-catalog"), QStringLiteral("--server URL --account A < PASSWORD"),
         QStringLiteral(
             "Sends the catalog request (the login check) to the server at URL and prints the\n"
             "response object. The password is the first line of standard input. A failure\n"
             "prints {\"exception\", \"message\", \"reason\", \"text\"} and exits with 1."),
         runFetchCatalog},
        {QStringLiteral("fetch-scope"),
         QStringLiteral("--server URL --account A --scope-id N [--scope-name NAME] < PASSWORD"),
         QStringLiteral(
             "Sends the by-scope request for practice scope N to the server at URL and prints\n"
             "the response object. The password is the first line of standard input. A failure\n"
             "prints {\"exception\", \"message\", \"reason\", \"text\"} and exits with 1."),
         runFetchScope},
    };
}

} // namespace veyra::inspect
