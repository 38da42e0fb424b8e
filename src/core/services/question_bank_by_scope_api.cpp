/*
 * Requests one scope's questions by JSON POST and turns failed transfers, undecodable bodies and
 * refusals into ByScopeApiException. Fetching yields raw bytes, reading decodes and judges them,
 * and fetchQuestionBankByScope runs the two in sequence.
 */
#include "services/question_bank_by_scope_api.h"

#include "data/ecma_text.h"
#include "services/api_envelope.h"
#include "services/api_exceptions.h"
#include "services/app_context.h"
#include "services/json_post.h"

namespace veyra {

namespace {

// Shared by the transfer and decoding steps, so both classify a RequestFailure the same way.
[[noreturn]] void throwByScopeFailure(const RequestFailure& failure) {
    ClassifiedFailure classified = classifyRequestFailure(failure);
    throw ByScopeApiException(std::move(classified.message), std::move(classified.reason));
}

} // namespace

QByteArray questionBankByScopeRequestBody(const QString& username, const QString& password,
                                          qint64 practiceScopeId,
                                          const QString& practiceScopeName) {
    Json body = Json::object();
    body["username"] = username.toStdString();
    body["password"] = password.toStdString();
    body["practice_scope_id"] = static_cast<std::int64_t>(practiceScopeId);
    // A name made up only of whitespace counts as empty after trimming, and its key is then left
    // out of the body.
    if (const QString name = trimmedText(practiceScopeName); !name.isEmpty()) {
        body["practice_scope_name"] = name.toStdString();
    }
    // An indent of -1 writes compact JSON. The replace handler substitutes invalid UTF-8, where
    // the default strict handler would throw.
    return QByteArray::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// The strings are taken by value because a coroutine keeps its parameters in its frame, whereas
// references could dangle once the caller's temporaries are gone.
QCoro::Task<QByteArray> fetchQuestionBankByScopeBody(QString username, QString password,
                                                     qint64 practiceScopeId,
                                                     QString practiceScopeName,
                                                     QByteArray answerStorage) {
    const auto deadline = AppContext::current().limits().byScopeRequest;
    JsonPostReply reply = co_await postJson(
        QStringLiteral("/corvane/api/client/question-bank-by-scope/"),
        questionBankByScopeRequestBody(username, password, practiceScopeId, practiceScopeName),
        deadline, std::move(answerStorage));
    if (reply.failure.has_value()) {
        throwByScopeFailure(*reply.failure);
    }
    co_return std::move(reply.body);
}

// Works from the body alone and doesn't suspend, so its exceptions reach a direct caller at once.
Json readQuestionBankByScopeBody(const QByteArray& body) {
    JsonPostResult result = decodeJsonObjectBody(body);
    if (result.failure.has_value()) {
        throwByScopeFailure(*result.failure);
    }
    // Judged only after decoding succeeded, since the envelope check needs an object. A refusal
    // already carries its message and reason, so it bypasses classifyRequestFailure.
    if (auto refusal =
            judgeApiEnvelope(result.object, "authorized", QStringLiteral("拉取题库失败"))) {
        throw ByScopeApiException(std::move(refusal->message), std::move(refusal->reason));
    }
    return std::move(result.object);
}

QCoro::Task<Json> fetchQuestionBankByScope(QString username, QString password,
                                           qint64 practiceScopeId, QString practiceScopeName) {
    const QByteArray body = co_await fetchQuestionBankByScopeBody(
        std::move(username), std::move(password), practiceScopeId, std::move(practiceScopeName));
    // An exception thrown here is stored in the task and rethrown to whoever awaits it, just like
    // one from the fetch above.
    co_return readQuestionBankByScopeBody(body);
}

} // namespace veyra
