/*
 * Reads a response's success flag and, unless it is the boolean true, builds a refusal from the
 * response's message and reason.
 */
#include "services/api_envelope.h"

#include <nlohmann/json.hpp>

namespace veyra {

std::optional<ApiRefusal> judgeApiEnvelope(const Json& response, std::string_view flagMember,
                                           const QString& defaultMessage) {
    const Json* flag = jsonMember(response, flagMember);
    // A missing flag, the text "true" or the number 1 all count as refusal.
    if (flag != nullptr && flag->is_boolean() && flag->get<bool>()) {
        return std::nullopt;
    }
    ApiRefusal refusal;
    const Json* message = jsonMember(response, "message");
    refusal.message = message != nullptr ? jsonTextForm(*message) : defaultMessage;
    if (const Json* reason = jsonMember(response, "reason"); reason != nullptr) {
        refusal.reason = jsonTextForm(*reason);
    }
    return refusal;
}

} // namespace veyra
