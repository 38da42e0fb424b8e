#include "bank_source.h"

namespace veyra::server {

std::string successBody(const char* flag, const Json& payload) {
    Json body = {{flag, true}};
    for (const auto& [key, value] : payload.items()) {
        if (key != flag) {
            body[key] = value;
        }
    }
    return body.dump();
}

} // namespace veyra::server
