/*
 * Builds the JSON login body, posts it to the catalog endpoint and hands back the decoded response
 * object. Failures surface in two stages: a failed request throws NetworkCatalogException, and
 * only a response that did arrive is judged for refusal, which throws CatalogApiException.
 */
#include "services/question_bank_catalog_api.h"

#include "services/api_envelope.h"
#include "services/api_exceptions.h"
#include "services/app_context.h"
#include "services/json_post.h"

namespace veyra {

QByteArray questionBankCatalogRequestBody(const QString& username, const QString& password) {
    Json body = Json::object();
    body["username"] = username.toStdString();
    body["password"] = password.toStdString();
    // Compact output; the replace handler puts a replacement character for invalid UTF-8, where
    // the default handler would throw.
    return QByteArray::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QCoro::Task<Json> fetchQuestionBankCatalog(QString username, QString password) {
    const auto deadline = AppContext::current().limits().catalogRequest;
    JsonPostResult result =
        co_await postJsonObject(QStringLiteral("/corvane/api/client/question-bank-catalog/"),
                                questionBankCatalogRequestBody(username, password), deadline);
    if (result.failure.has_value()) {
        throw NetworkCatalogException(classifyRequestFailure(*result.failure).message);
    }
    if (auto refusal = judgeApiEnvelope(result.object, "valid", QStringLiteral("请求失败"))) {
        throw CatalogApiException(std::move(refusal->message), std::move(refusal->reason));
    }
    // A member of a local is not moved implicitly; without std::move the whole catalog would be
    // copied.
    co_return std::move(result.object);
}

} // namespace veyra
