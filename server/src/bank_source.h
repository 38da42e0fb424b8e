#pragma once

#include "server_json.h"

#include <optional>
#include <string>

namespace veyra::server {

// Where the catalog and the question banks come from. Bodies are whole success answers,
// ready to send: the success flag first, then the payload's members.
class BankSource {
public:
    virtual ~BankSource() = default;

    // {"valid": true, "forensic_categories": [...], ...}. Throws DataError.
    virtual std::string catalogSuccessBody() const = 0;

    // {"authorized": true, ...the scope's payload...}, or nothing for an unknown scope.
    // `scopeId` is the canonical decimal form of an integer id. Throws DataError.
    virtual std::optional<std::string> scopeSuccessBody(const std::string& scopeId) const = 0;
};

// The success answer built from a payload object: `flag` set to true, then every other member
// of the payload in its order.
std::string successBody(const char* flag, const Json& payload);

} // namespace veyra::server
