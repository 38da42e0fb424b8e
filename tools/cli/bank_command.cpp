/*
 * Runs the question bank reload over recorded by-scope responses or against a live server, and
 * prints the outcome as one JSON object. runBank picks the path from the arguments. A FILE is
 * parsed, checked entry by entry and fed to a QuestionBankReload; an address starts an AppContext
 * whose services restore the session and load the bank. Both paths build their output with
 * bankJson, and the server path adds "stats". Malformed input throws InspectError before anything
 * is printed, while an exception inside the file reload becomes the "loadMessage".
 */
#include "bank_command.h"

#include "cli_io.h"
#include "question_json.h"
#include "services/app_context.h"
#include "services/app_settings_service.h"
#include "services/auth_service.h"
#include "services/practice_progress_service.h"
#include "services/question_bank_loading.h"
#include "services/question_bank_service.h"

#include <nlohmann/json.hpp>
#include <optional>

namespace veyra::inspect {

namespace {

// One scope of a FILE: its response, or the message of its failed request.
struct ScopeEntry {
    QString scopeId;
    QString title;
    // Borrowed from the parsed document, which must outlive the entry; null marks a failed
    // request, whose message is then in failure.
    const Json* response = nullptr;
    QString failure;
};

// Returns a required text member. A missing member and one of another type give the same message,
// which counts entries from zero: a numeric "scopeId" in the first entry reports that "scopeId"
// must be a text in entry 0.
QString entryText(const Json& entry, std::string_view key, int index) {
    const Json* value = jsonMember(entry, key);
    if (value == nullptr || !value->is_string()) {
        throw InspectError(QStringLiteral("entry %1: \"%2\" must be a text")
                               .arg(index)
                               .arg(QString::fromUtf8(key.data(), qsizetype(key.size()))));
    }
    return jsonStringToQString(value->get_ref<const std::string&>());
}

ScopeEntry readEntry(const Json& entry, int index) {
    if (!entry.is_object()) {
        throw InspectError(QStringLiteral("entry %1 is not an object").arg(index));
    }
    ScopeEntry scope;
    scope.scopeId = entryText(entry, "scopeId", index);
    // When jsonMember finds no title, the scope id stands in for it; a title it does find must be
    // a text.
    scope.title =
        jsonMember(entry, "title") == nullptr ? scope.scopeId : entryText(entry, "title", index);
    const bool hasResponse = jsonMember(entry, "response") != nullptr;
    const bool hasError = jsonMember(entry, "error") != nullptr;
    // Equal flags mean both members or neither, so this one test refuses an ambiguous entry as
    // well as one that says nothing.
    if (hasResponse == hasError) {
        throw InspectError(
            QStringLiteral("entry %1 needs exactly one of \"response\" and \"error\"").arg(index));
    }
    if (hasError) {
        scope.failure = entryText(entry, "error", index);
        return scope;
    }
    scope.response = jsonMember(entry, "response");
    if (!scope.response->is_object()) {
        throw InspectError(QStringLiteral("entry %1: \"response\" must be an object").arg(index));
    }
    return scope;
}

std::vector<ScopeEntry> readEntries(const Json& document, const QString& source) {
    if (!document.is_array()) {
        throw InspectError(QStringLiteral("%1 does not hold a JSON array").arg(source));
    }
    std::vector<ScopeEntry> entries;
    int index = 0;
    // Iterating by reference matters: an entry keeps a pointer to its response inside the
    // document, and a pointer into a copied element would dangle.
    for (const Json& entry : document) {
        entries.push_back(readEntry(entry, index++));
    }
    return entries;
}

Json textArray(const QStringList& texts) {
    // Starting from an explicit array makes an empty list print as [], where a default Json value
    // would print as null.
    Json array = Json::array();
    for (const QString& text : texts) {
        array.push_back(text.toStdString());
    }
    return array;
}

Json bankJson(const QList<Question>& questions, const std::optional<QString>& loadMessage,
              const QStringList& loadedScopeIds) {
    Json object = Json::object();
    object["questions"] = questionsToJson(questions);
    // A null tells "no message" apart from a message that is empty.
    object["loadMessage"] = loadMessage ? Json(loadMessage->toStdString()) : Json(nullptr);
    object["loadedScopeIds"] = textArray(loadedScopeIds);
    return object;
}

// The reload's per-scope loop and its end, over the entries instead of the server.
Json reloadFromEntries(const std::vector<ScopeEntry>& entries) {
    // The ids of failed and skipped entries go in too, in file order, so finish gets the whole
    // selection and not just what loaded.
    QStringList scopeIds;
    for (const ScopeEntry& entry : entries) {
        scopeIds.append(entry.scopeId);
    }
    try {
        QuestionBankReload reload;
        for (const ScopeEntry& entry : entries) {
            // When this test fails, the entry adds neither a response nor a failure, though its id
            // stays in scopeIds.
            if (!reload.scopeNumber(entry.scopeId, entry.title)) {
                continue;
            }
            if (entry.response != nullptr) {
                reload.addScopeResponse(entry.scopeId, entry.title, *entry.response);
            } else {
                reload.addScopeFailure(entry.title, entry.failure);
            }
        }
        const QuestionBankReloadResult result = reload.finish(scopeIds);
        return bankJson(result.bank.questions(), result.loadMessage, result.loadedScopeIds);
    } catch (const std::exception& unexpected) {
        // As in the service: the failure's text, and the bank as it was before (empty here).
        return bankJson({}, QString::fromUtf8(unexpected.what()), {});
    }
}

Json statsJson(const QuestionBankStats& stats) {
    Json scopes = Json::array();
    for (const ScopeItemStats& scope : stats.scopes) {
        // Each inner pair starts with a string, so the JSON library builds an object from the
        // braces, not a nested array.
        scopes.push_back({{"title", scope.title.toStdString()},
                          {"singleCount", scope.singleCount},
                          {"multipleCount", scope.multipleCount},
                          {"indefiniteCount", scope.indefiniteCount},
                          {"judgeCount", scope.judgeCount}});
    }
    return {{"totalCount", stats.totalCount},
            {"legalCount", stats.legalCount},
            {"professionalCount", stats.professionalCount},
            {"scopes", scopes}};
}

// The start-up path of the application without its screens: the stored state is loaded, the
// saved session replayed, then the bank reloaded for the stored selection by the real service.
// The context lives until the process ends, like the application's, so that a replay abandoned
// at its time limit can still wind down.
int runBankFromServer(const QString& url) {
    const QUrl serverUrl(url, QUrl::StrictMode);
    if (!serverUrl.isValid() || (serverUrl.scheme() != u"http" && serverUrl.scheme() != u"https")) {
        throw InspectError(
            QStringLiteral("--server needs an http or https address, not \"%1\"").arg(url));
    }
    AppContextOptions options = AppContext::defaultOptions();
    options.serverBaseUrl = serverUrl;
    auto* context = new AppContext(std::move(options));
    AppContext::setCurrent(context);
    context->service<AppSettingsService>().init();
    context->service<PracticeProgressService>().init();
    // waitFor runs an event loop until the coroutine is done, so bootstrap has finished before the
    // reload below starts.
    QCoro::waitFor(context->service<AuthService>().bootstrap());
    QuestionBankService& bank = context->service<QuestionBankService>();
    QCoro::waitFor(bank.reloadForCurrentScopes());
    Json output = bankJson(bank.questions(), bank.loadMessage(), bank.loadedScopeIds());
    output["stats"] = statsJson(bank.statsForSelectedScope());
    printJson(output);
    return 0;
}

int runBankFile(const QString& path) {
    // The document needs a name here: the entries made from it in the next statement point into it
    // until the reload is done.
    const Json document = readJsonInput(path);
    printJson(reloadFromEntries(readEntries(document, inputName(path))));
    return 0;
}

int runBank(const QStringList& argumentList) {
    const CommandArguments arguments =
        parseCommandArguments(argumentList, {QStringLiteral("--server")});
    // Tests for presence, not for a value: "--server=" still selects the server path and fails
    // there on its empty address.
    if (arguments.options.contains(QStringLiteral("--server"))) {
        if (!arguments.positionals.isEmpty()) {
            throw InspectError(QStringLiteral("takes either --server URL or a FILE"));
        }
        return runBankFromServer(arguments.options.value(QStringLiteral("--server")));
    }
    if (arguments.positionals.size() != 1) {
        throw InspectError(arguments.positionals.isEmpty()
                               ? QStringLiteral("needs a FILE (- for stdin) or --server URL")
                               : QStringLiteral("takes one FILE"));
    }
    return runBankFile(arguments.positionals.front());
}

} // namespace

QList<InspectCommand> bankCommands() {
    return {
        {QStringLiteral("bank"), QStringLiteral("FILE | --server URL"),
         QStringLiteral(
             "FILE (- for stdin): a JSON array of scope entries, in selection order, each\n"
             "{\"scopeId\": text, \"title\": text or null, \"response\": object} or\n"
             "{\"scopeId\": text, \"title\": ..., \"error\": message} for a failed request.\n"
             "Runs the bank reload over them and prints {\"questions\", \"loadMessage\",\n"
             "\"loadedScopeIds\"}, each question as the questions command prints it.\n"
             "--server URL: replays the saved session against URL, reloads the bank for the\n"
             "stored scope selection and prints the same object with its \"stats\"."),
         runBank},
    };
}

} // namespace veyra::inspect
