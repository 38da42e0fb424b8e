#pragma once

#include "tls_context.h"

#include <httplib.h>

namespace veyra::server {

// cpp-httplib's server with the server's own connection handling: every connection is served
// through a `Connection`, which the handlers can reach (`Connection::current()`) to misbehave
// on the wire on purpose. Requests are parsed and routed by cpp-httplib as usual.
//
// With a TLS context every connection speaks TLS. cpp-httplib's SSLServer would serve its
// connections in a loop of its own, out of the fault modes' reach, so the Connection makes the
// same OpenSSL calls itself.
class HttpServer final : public httplib::Server {
public:
    explicit HttpServer(const TlsContext* tls = nullptr);

private:
    bool process_and_close_socket(socket_t sock) override;

    const TlsContext* _tls;
};

} // namespace veyra::server
