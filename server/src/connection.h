#pragma once

#include <array>
#include <chrono>
#include <httplib.h>

using SSL = struct ssl_st;
using SSL_CTX = struct ssl_ctx_st;

namespace veyra::server {

// One accepted TCP connection, as the stream the HTTP layer reads requests from and writes
// answers to. The server owns the socket here rather than leaving it to cpp-httplib so that a
// fault mode can hold a connection open silently, cut it before the first byte, or cut it in
// the middle of a body: cpp-httplib itself always answers.
//
// With a TLS context the connection speaks TLS (after handshake() has succeeded) and everything
// above reads and writes clear text as before; the faults then act inside the TLS stream.
class Connection final : public httplib::Stream {
public:
    Connection(int socket, std::chrono::milliseconds readTimeout,
               std::chrono::milliseconds writeTimeout, SSL_CTX* tls = nullptr);
    ~Connection() override;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The TLS handshake, within the read timeout; true at once without TLS. False when the peer
    // does not complete it (a client that does not trust the certificate gives up here).
    bool handshake();

    // The connection whose request the calling thread is serving, or nullptr.
    static Connection* current();

    // Marks this connection as the calling thread's current one for its lifetime.
    class Scope {
    public:
        explicit Scope(Connection& connection);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Connection* _previous;
    };

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override;

    // Waits up to `idle` for the next request of a kept-alive connection; false when none
    // comes, the peer left or the server stops.
    bool waitForRequest(std::chrono::milliseconds idle);

    // Holds the connection without a word until the peer goes away, the server stops or
    // `bound` passes; true when the peer left or the server stopped.
    bool holdSilently(std::chrono::milliseconds bound);

    // Ends the connection at once (the peer sees the end of the stream); whatever the HTTP
    // layer still tries to write afterwards goes nowhere.
    void abort();
    bool aborted() const { return _aborted; }

private:
    bool _waitFor(short events, std::chrono::milliseconds timeout) const;
    bool _peerClosed() const;
    bool _hasBuffered() const;
    ssize_t _receive(char* ptr, size_t size);
    ssize_t _send(const char* ptr, size_t size);
    // After a TLS call returned `result`: waits for what it wants; false when it failed for good.
    bool _waitForTls(int result, std::chrono::milliseconds timeout);

    int _socket;
    SSL* _tls = nullptr;
    std::chrono::milliseconds _readTimeout;
    std::chrono::milliseconds _writeTimeout;
    bool _aborted = false;
    std::array<char, 4096> _buffer{};
    size_t _bufferStart = 0;
    size_t _bufferEnd = 0;
};

} // namespace veyra::server
