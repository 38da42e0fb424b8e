/*
 * Turns messages and optional reasons into exceptions whose what() text is converted once at
 * construction, so the returned pointer lives as long as the exception.
 */
#include "services/api_exceptions.h"

namespace veyra {

// _what reads the member _message, not the moved-from parameter, so _message must stay declared
// before it.
CatalogApiException::CatalogApiException(QString message, std::optional<QString> reason)
    : _message(std::move(message)), _reason(std::move(reason)), _what(_message.toStdString()) {}

QString CatalogApiException::text() const {
    if (_reason.has_value() && !_reason->isEmpty()) {
        return _message + QStringLiteral(" (") + *_reason + QStringLiteral(")");
    }
    return _message;
}

NetworkCatalogException::NetworkCatalogException(QString message)
    : _message(std::move(message)), _what(_message.toStdString()) {}

ByScopeApiException::ByScopeApiException(QString message, std::optional<QString> reason)
    : _message(std::move(message)), _reason(std::move(reason)), _what(_message.toStdString()) {}

} // namespace veyra
