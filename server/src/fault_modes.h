#pragma once

#include "server_json.h"

#include <filesystem>
#include <httplib.h>
#include <optional>
#include <string>

namespace veyra::server {

// Ways the server misbehaves on purpose, set per account and per practice scope id in
// `<data>/faults.json`:
//   {"accounts": {"<account>": FAULT}, "scopes": {"<scope id>": FAULT}}
//   FAULT = {"mode": "...", "message": any JSON, "reason": any JSON}
// The file is read on every request. An account's fault applies to both endpoints and wins over
// a scope's; a fault replaces the answer whatever the password.
enum class FaultMode {
    stall,               // no answer at all; the connection is held until the peer leaves
    trickle,             // 200 and the success body, a few bytes at a time over about 2 minutes
    closeBeforeResponse, // the connection ends before the first byte
    closeMidBody,        // headers with the full Content-Length, half the body, then the end
    html,                // 502 with an HTML error page
    array,               // 200 with a JSON array
    invalidUtf8,         // 200 with the success body carrying invalid UTF-8 inside a string
    status500Valid,      // 500 with the success body
    refuse,              // 200 with a refusal carrying the fault's message and reason
};

struct Fault {
    FaultMode mode;
    std::optional<Json> message;
    std::optional<Json> reason;
};

// The fault for a request, from the folder's faults.json: the account's (when `account` is
// given) else the scope's (when `scopeId` is given). Throws DataError for an unusable file.
std::optional<Fault> findFault(const std::filesystem::path& dataDir, const std::string* account,
                               const std::optional<std::string>& scopeId);

// Answers (or refuses to answer) with the fault. `flag` is the endpoint's success member,
// `successBody` the answer the request would get without a fault.
void applyFault(const Fault& fault, const char* flag, const std::string& successBody,
                httplib::Response& response);

} // namespace veyra::server
