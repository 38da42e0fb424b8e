#pragma once

#include <httplib.h>

namespace veyra::server {

// cpp-httplib's server with the server's own connection handling: every connection is served
// through a `Connection`, which the handlers can reach (`Connection::current()`) to misbehave
// on the wire on purpose. Requests are parsed and routed by cpp-httplib as usual.
class HttpServer final : public httplib::Server {
public:
    HttpServer();

private:
    bool process_and_close_socket(socket_t sock) override;
};

} // namespace veyra::server
