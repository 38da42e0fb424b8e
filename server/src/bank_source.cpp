#include "bank_source.h"

#include "data/json_document.h"

namespace veyra::server {

std::string successBody(const char* flag, const Json& payload) {
    // Written member by member rather than assembled as a document: a copy of the payload, and a
    // recursive dump of it, would follow its nesting on the stack.
    std::string body = "{" + Json(flag).dump() + ":true";
    for (const auto& [key, value] : payload.items()) {
        if (key != flag) {
            body += ',';
            body += veyra::compactJsonText(Json(key));
            body += ':';
            body += veyra::compactJsonText(value);
        }
    }
    body += '}';
    return body;
}

} // namespace veyra::server
