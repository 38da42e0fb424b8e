#pragma once

#include "data/json_value.h"
#include "services/request_failure.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QString>
#include <QUrl>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

namespace veyra {

// Either the decoded response object or the reason there is none.
struct JsonPostResult {
    Json object;
    std::optional<RequestFailure> failure;
};

// Either the complete body of the answer, not yet decoded, or the reason there is none.
struct JsonPostReply {
    QByteArray body;
    std::optional<RequestFailure> failure;
};

// Posts `body` (UTF-8 JSON) to `endpointPath` under the current context's server address and
// waits at most `deadline` for the complete answer, whatever its HTTP status. Exactly one
// request reaches the server: no redirects are followed and a request whose connection drops is
// never sent again. Failures are returned, not thrown. The answer is read into the storage of
// `answerStorage` when that has room for it and nothing else shares it: a caller that posts many
// requests hands back the storage of an answer it is done with, instead of having fresh memory
// filled for every answer.
QCoro::Task<JsonPostReply> postJson(QString endpointPath, QByteArray body,
                                    std::chrono::milliseconds deadline,
                                    QByteArray answerStorage = QByteArray());

// postJson, then the answer decoded by decodeJsonObjectBody.
QCoro::Task<JsonPostResult> postJsonObject(QString endpointPath, QByteArray body,
                                           std::chrono::milliseconds deadline);

// `path` appended to the base address's own path.
QUrl endpointUrl(const QUrl& baseUrl, const QString& path);

// Decodes a body as strict UTF-8 JSON that must be an object; the declared charset plays no part.
JsonPostResult decodeJsonObjectBody(const QByteArray& body);

// Errors of the connection itself: it could not be made, was refused, reset or closed, or failed
// while sending or receiving. These mean no complete answer arrived.
bool isTransportError(QNetworkReply::NetworkError error);

// Errors Qt derives from an HTTP status the server sent with a complete body; the body still
// decides the outcome.
bool isHttpStatusError(QNetworkReply::NetworkError error);

} // namespace veyra
