/*
 * Converts question models into JSON by copying each value through its getter, with Qt strings
 * passed on as UTF-8, the encoding the JSON library expects. Subject and type are written as names
 * rather than enum numbers. The functions hold no state, and lists keep their input order.
 */
#include "question_json.h"

#include "data/question_from_json.h"

#include <nlohmann/json.hpp>

namespace veyra::inspect {

namespace {

// Starting from an explicit array makes an empty list print as [] instead of null.
Json textList(const QStringList& texts) {
    Json list = Json::array();
    for (const QString& text : texts) {
        list.push_back(text.toStdString());
    }
    return list;
}

} // namespace

Json questionToJson(const Question& question) {
    Json object = Json::object();
    object["id"] = question.id().toStdString();
    object["subject"] = trainingSubjectName(question.subject()).toStdString();
    object["type"] = questionTypeName(question.type()).toStdString();
    object["scopeId"] = question.scopeId().toStdString();
    object["number"] = question.number();
    object["stem"] = question.stem().toStdString();
    object["options"] = textList(question.options());
    object["correctOptions"] = textList(question.correctOptions());
    object["explanation"] = question.explanation().toStdString();
    object["difficulty"] = question.difficulty();
    object["personalAttempts"] = question.personalAttempts();
    object["personalCorrectRate"] = question.personalCorrectRate();
    object["globalAttempts"] = question.globalAttempts();
    object["globalCorrectRate"] = question.globalCorrectRate();
    // Computed from the finished question, not stored in it, so it reflects the values printed
    // above.
    object["dedupeKey"] = questionDedupeKeyFromQuestion(question).toStdString();
    return object;
}

Json questionsToJson(const QList<Question>& questions) {
    Json list = Json::array();
    for (const Question& question : questions) {
        list.push_back(questionToJson(question));
    }
    return list;
}

} // namespace veyra::inspect
