#include "services/question_bank_by_scope_api.h"

#include "data/ecma_text.h"
#include "services/api_envelope.h"
#include "services/api_exceptions.h"
#include "services/app_context.h"
#include "services/json_post.h"

namespace veyra {

QByteArray questionBankByScopeRequestBody(const QString& username, const QString& password,
                                          qint64 practiceScopeId,
                                          const QString& practiceScopeName) {
    Json body = Json::object();
    body["username"] = username.toStdString();
    body["password"] = password.toStdString();
    body["practice_scope_id"] = static_cast<std::int64_t>(practiceScopeId);
    if (const QString name = trimmedText(practiceScopeName); !name.isEmpty()) {
        body["practice_scope_name"] = name.toStdString();
    }
    return QByteArray::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QCoro::Task<Json> fetchQuestionBankByScope(QString username, QString password,
                                           qint64 practiceScopeId, QString practiceScopeName) {
    const auto deadline = AppContext::current().limits().byScopeRequest;
    JsonPostResult result = co_await postJsonObject(
        QStringLiteral("/corvane/api/client/question-bank-by-scope/"),
        questionBankByScopeRequestBody(username, password, practiceScopeId, practiceScopeName),
        deadline);
    if (result.failure.has_value()) {
        ClassifiedFailure failure = classifyRequestFailure(*result.failure);
        throw ByScopeApiException(std::move(failure.message), std::move(failure.reason));
    }
    if (auto refusal =
            judgeApiEnvelope(result.object, "authorized", QStringLiteral("拉取题库失败"))) {
        throw ByScopeApiException(std::move(refusal->message), std::move(refusal->reason));
    }
    co_return std::move(result.object);
}

} // namespace veyra
