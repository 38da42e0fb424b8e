/*
 * Replaces cpp-httplib's handling of an accepted socket with a loop over a Connection: handshake,
 * then wait for a request and process it, until the peer leaves, a fault cuts in, the server stops
 * or the request limit is reached.
 */
#include "http_server.h"

#include "connection.h"
#include "stop_signal.h"

#include <chrono>

namespace veyra::server {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Stalled and trickling connections each hold a worker for a long time; the pool is large
// enough that a handful of them never starves ordinary requests.
constexpr size_t workerCount = 96;
constexpr size_t keepAliveRequestLimit = 100;
constexpr milliseconds keepAliveIdle = seconds(5);
constexpr milliseconds readTimeout = seconds(5);
constexpr milliseconds writeTimeout = seconds(5);
constexpr size_t maximumBodyBytes = 1024 * 1024;

} // namespace

// The context is not owned and is used for each new connection, so it must outlive the server.
HttpServer::HttpServer(const TlsContext* tls) : _tls(tls) {
    new_task_queue = [] { return new httplib::ThreadPool(workerCount); };
    set_payload_max_length(maximumBodyBytes);
    set_keep_alive_max_count(keepAliveRequestLimit);
}

bool HttpServer::process_and_close_socket(socket_t sock) {
    // Takes over the socket and closes it on every return path.
    Connection connection(sock, readTimeout, writeTimeout,
                          _tls != nullptr ? _tls->context() : nullptr);
    Connection::Scope scope(connection);
    if (!connection.handshake()) {
        return false;
    }
    bool served = false;
    for (size_t left = keepAliveRequestLimit; left > 0; --left) {
        if (svr_sock_ == INVALID_SOCKET || !connection.waitForRequest(keepAliveIdle)) {
            break;
        }
        bool closedByRequest = false;
        // On the 100th request `left` is 1, which tells httplib to close the connection after this
        // answer.
        served = process_request(connection, left == 1, closedByRequest, nullptr);
        if (!served || closedByRequest || connection.aborted()) {
            break;
        }
    }
    return served;
}

} // namespace veyra::server
