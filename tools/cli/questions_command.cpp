/*
 * Two commands that run the client's question parsing on local input and print the outcome as
 * JSON. Each parses its arguments, checks how many positionals there are, passes the data to the
 * shared parser functions and prints one array. Bad input is thrown as InspectError for the caller
 * to report, so both functions return only 0.
 */
#include "questions_command.h"

#include "cli_io.h"
#include "data/question_from_json.h"
#include "question_json.h"

#include <nlohmann/json.hpp>

namespace veyra::inspect {

namespace {

// Returns the subject passed to the parser as its default. A missing option becomes
// "professional"; a name the lookup does not know is rejected rather than replaced.
TrainingSubject subjectOption(const CommandArguments& arguments) {
    const QString name =
        arguments.option(QStringLiteral("--subject"), QStringLiteral("professional"));
    if (const auto subject = trainingSubjectFromName(name)) {
        return *subject;
    }
    throw InspectError(
        QStringLiteral("unknown subject \"%1\" (use legal or professional)").arg(name));
}

int runQuestions(const QStringList& argumentList) {
    const CommandArguments arguments = parseCommandArguments(
        argumentList,
        {QStringLiteral("--scope-id"), QStringLiteral("--start"), QStringLiteral("--subject")});
    if (arguments.positionals.size() != 1) {
        throw InspectError(arguments.positionals.isEmpty()
                               ? QStringLiteral("needs a FILE (- for stdin)")
                               : QStringLiteral("takes one FILE"));
    }
    // Options are resolved before the input is read, so an unknown subject fails without waiting
    // on standard input.
    const QString scopeId = arguments.option(QStringLiteral("--scope-id"), QStringLiteral("0"));
    const int start = integerOption(arguments, QStringLiteral("--start"), 1);
    const TrainingSubject subject = subjectOption(arguments);
    const Json rawList = readJsonInput(arguments.positionals.front());
    // Only the outer shape is checked here; the elements go to the parser as they are.
    if (!rawList.is_array()) {
        throw InspectError(
            QStringLiteral("%1 does not hold a JSON array").arg(arguments.positionals.front()));
    }
    printJson(questionsToJson(parseQuestionsFromApiList(rawList, scopeId, start, subject)));
    return 0;
}

int runOptionKey(const QStringList& argumentList) {
    // With no option names allowed, this command takes only lines. One key is pushed for each
    // line, so the output matches the arguments in count and order: three lines give three keys.
    const CommandArguments arguments = parseCommandArguments(argumentList, {});
    if (arguments.positionals.isEmpty()) {
        throw InspectError(QStringLiteral("needs at least one LINE"));
    }
    Json keys = Json::array();
    for (const QString& line : arguments.positionals) {
        keys.push_back(questionOptionKey(line).toStdString());
    }
    printJson(keys);
    return 0;
}

} // namespace

QList<InspectCommand> questionCommands() {
    return {
        {QStringLiteral("questions"),
         QStringLiteral("[--scope-id ID] [--start N] [--subject legal|professional] FILE"),
         QStringLiteral(
             "Normalises FILE (- for stdin), a JSON array of raw question objects as the\n"
             "by-scope endpoint delivers them, and prints the questions as a JSON array.\n"
             "Defaults: --scope-id 0, --start 1, --subject professional (the subject of\n"
             "questions that name none)."),
         runQuestions},
        {QStringLiteral("option-key"), QStringLiteral("[--] LINE..."),
         QStringLiteral("Prints the option keys of the given option lines as a JSON array.\n"
                        "Put -- before lines that begin with a minus sign."),
         runOptionKey},
    };
}

} // namespace veyra::inspect
