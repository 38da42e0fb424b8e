#pragma once

#include "data/json_value.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

namespace veyra {

// Fetches the question list of one practice scope: completes with the server's decoded response
// object, or fails with ByScopeApiException for every failure, refusals included. Uses the
// current context's server address and its by-scope deadline.
QCoro::Task<Json> fetchQuestionBankByScope(QString username, QString password,
                                           qint64 practiceScopeId, QString practiceScopeName);

// fetchQuestionBankByScope in two steps, so that the answer can be read on another thread: the
// complete body as it arrived (fails with ByScopeApiException when there is none), then the body
// decoded and judged (throws ByScopeApiException when it is no answer or a refusal). The body is
// read into `answerStorage` when it fits (see postJson).
QCoro::Task<QByteArray> fetchQuestionBankByScopeBody(QString username, QString password,
                                                     qint64 practiceScopeId,
                                                     QString practiceScopeName,
                                                     QByteArray answerStorage = QByteArray());
Json readQuestionBankByScopeBody(const QByteArray& body);

// The UTF-8 body of a by-scope request: the id always, the trimmed name only when not empty.
QByteArray questionBankByScopeRequestBody(const QString& username, const QString& password,
                                          qint64 practiceScopeId, const QString& practiceScopeName);

} // namespace veyra
