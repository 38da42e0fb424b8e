#pragma once

#include "data/json_value.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

namespace veyra {

// The login check: posts the account and password and completes with the server's decoded
// response object (the catalog of exam scopes) when the server accepts them. Fails with
// CatalogApiException when the server refuses, NetworkCatalogException otherwise. Uses the
// current context's server address and its catalog deadline.
QCoro::Task<Json> fetchQuestionBankCatalog(QString username, QString password);

// The UTF-8 body of a catalog request.
QByteArray questionBankCatalogRequestBody(const QString& username, const QString& password);

} // namespace veyra
