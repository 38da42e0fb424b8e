#pragma once

#include "data/json_value.h"

#include <QString>
#include <optional>
#include <string_view>

namespace veyra {

// Why the server turned a request down, read from the envelope of its answer.
struct ApiRefusal {
    QString message;
    std::optional<QString> reason;
};

// Judges a decoded response object. The request succeeded only when `flagMember` holds the JSON
// literal true (not the text "true", not 1); then there is no refusal. Otherwise the refusal's
// message is the text form of `message`, or `defaultMessage` when that member is absent, and its
// reason the text form of `reason` when present.
std::optional<ApiRefusal> judgeApiEnvelope(const Json& response, std::string_view flagMember,
                                           const QString& defaultMessage);

} // namespace veyra
