/*
 * Carries the bytes of one accepted socket, in clear or through OpenSSL, with limits on its waits
 * and an early end when the server stops. Reads are served from a small buffer that _receive
 * fills, while writes go straight to _send. The waits in both directions come down to _waitFor,
 * which polls the socket together with the stop descriptor. With TLS, handshake() has to succeed
 * before the first read or write. Once _aborted is set, read() and write() return -1 at once.
 */
#include "connection.h"

#include "stop_signal.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace veyra::server {

namespace {

thread_local Connection* currentConnection = nullptr;

using Clock = std::chrono::steady_clock;

// poll() takes a negative timeout as "wait forever", so a deadline that has already passed must
// become 0, a check without waiting.
int pollTimeout(std::chrono::milliseconds timeout) {
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, timeout.count()));
}

// On failure `ip` and `port` keep the values the caller gave them. The numeric flags avoid a name
// lookup and make the service a plain port number, which atoi can read.
void addressOf(int socket, bool peer, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    if ((peer ? ::getpeername(socket, raw, &length) : ::getsockname(socket, raw, &length)) != 0) {
        return;
    }
    std::array<char, NI_MAXHOST> host{};
    std::array<char, NI_MAXSERV> service{};
    if (::getnameinfo(raw, length, host.data(), host.size(), service.data(), service.size(),
                      NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
        ip = host.data();
        port = std::atoi(service.data());
    }
}

} // namespace

Connection::Connection(int socket, std::chrono::milliseconds readTimeout,
                       std::chrono::milliseconds writeTimeout, SSL_CTX* tls)
    : _socket(socket), _readTimeout(readTimeout), _writeTimeout(writeTimeout) {
    if (tls == nullptr) {
        return;
    }
    // TLS runs over a non-blocking socket, so that every wait goes through poll(), where the
    // timeouts and the stop signal apply, as they do for clear connections.
    ::fcntl(_socket, F_SETFL, ::fcntl(_socket, F_GETFL) | O_NONBLOCK);
    _tls = SSL_new(tls);
    if (_tls == nullptr || SSL_set_fd(_tls, _socket) != 1) {
        ERR_clear_error();
        // The failure is kept as an abort, so handshake() returns false. OpenSSL's error queue
        // belongs to the thread, so it is emptied here and after other failures; leftovers would
        // mislead SSL_get_error for the next connection on this thread.
        _aborted = true;
    }
}

Connection::~Connection() {
    if (_tls != nullptr) {
        if (!_aborted && SSL_is_init_finished(_tls) == 1) {
            // One close_notify, without waiting for the peer's.
            SSL_shutdown(_tls);
        }
        ERR_clear_error();
        SSL_free(_tls);
    }
    ::shutdown(_socket, SHUT_RDWR);
    ::close(_socket);
}

bool Connection::handshake() {
    if (_tls == nullptr || _aborted) {
        return !_aborted;
    }
    // One deadline covers all rounds of the handshake: a peer that sends its bytes one at a time
    // does not get a fresh timeout for each.
    const auto deadline = Clock::now() + _readTimeout;
    for (;;) {
        const int result = SSL_accept(_tls);
        if (result == 1) {
            return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || !_waitForTls(result, left)) {
            ERR_clear_error();
            return false;
        }
    }
}

// Has to follow the failed TLS call directly, since SSL_get_error judges that call's result and
// the thread's error queue. The direction to wait for comes from OpenSSL, because a TLS read can
// need to write first, and the reverse.
bool Connection::_waitForTls(int result, std::chrono::milliseconds timeout) {
    switch (SSL_get_error(_tls, result)) {
    case SSL_ERROR_WANT_READ:
        return _waitFor(POLLIN, timeout);
    case SSL_ERROR_WANT_WRITE:
        return _waitFor(POLLOUT, timeout);
    default:
        return false;
    }
}

// Bytes already decrypted inside OpenSSL do not show up in poll(), so a wait on the socket could
// time out with data at hand.
bool Connection::_hasBuffered() const {
    return _bufferStart < _bufferEnd || (_tls != nullptr && SSL_pending(_tls) > 0);
}

ssize_t Connection::_receive(char* ptr, size_t size) {
    if (_tls == nullptr) {
        ssize_t received = 0;
        do {
            received = ::recv(_socket, ptr, size, 0);
        } while (received < 0 && errno == EINTR);
        return received;
    }
    for (;;) {
        const int result = SSL_read(_tls, ptr, static_cast<int>(std::min<size_t>(size, INT_MAX)));
        if (result > 0) {
            return result;
        }
        // The peer's close_notify is an orderly end of the stream and becomes 0, as recv() reports
        // it; other failures become -1.
        if (SSL_get_error(_tls, result) == SSL_ERROR_ZERO_RETURN) {
            return 0;
        }
        if (!_waitForTls(result, _readTimeout)) {
            ERR_clear_error();
            return -1;
        }
    }
}

ssize_t Connection::_send(const char* ptr, size_t size) {
    if (_tls == nullptr) {
        ssize_t sent = 0;
        do {
            sent = ::send(_socket, ptr, size, MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
        return sent;
    }
    for (;;) {
        // After a wait OpenSSL expects the same write again, so `ptr` and `size` must not change
        // between rounds.
        const int result = SSL_write(_tls, ptr, static_cast<int>(std::min<size_t>(size, INT_MAX)));
        if (result > 0) {
            return result;
        }
        if (!_waitForTls(result, _writeTimeout)) {
            ERR_clear_error();
            return -1;
        }
    }
}

Connection* Connection::current() {
    return currentConnection;
}

// Keeping the previous pointer, rather than resetting to null, lets scopes nest on one thread; the
// inner one must end first.
Connection::Scope::Scope(Connection& connection) : _previous(currentConnection) {
    currentConnection = &connection;
}

Connection::Scope::~Scope() {
    currentConnection = _previous;
}

// True when the socket reports any event, including an error or hang-up, which the next read or
// write then meets. The fixed deadline keeps interrupted polls from stretching the wait, and a
// stop wins over a ready socket.
bool Connection::_waitFor(short events, std::chrono::milliseconds timeout) const {
    const auto deadline = Clock::now() + timeout;
    while (!_aborted && !StopSignal::triggered()) {
        std::array<pollfd, 2> entries{
            {{_socket, events, 0}, {StopSignal::descriptor(), POLLIN, 0}}};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        const int ready = ::poll(entries.data(), entries.size(), pollTimeout(left));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0 || entries[1].revents != 0) {
            return false;
        }
        return entries[0].revents != 0;
    }
    return false;
}

// Does not block. POLLRDHUP shows that the peer has ended its sending side even while unread bytes
// remain; the peek tells an end of stream (0) from waiting data (1) without taking the byte away.
bool Connection::_peerClosed() const {
    pollfd entry{_socket, POLLIN | POLLRDHUP, 0};
    if (::poll(&entry, 1, 0) <= 0) {
        return false;
    }
    if ((entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) {
        return true;
    }
    char byte = 0;
    return ::recv(_socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

bool Connection::is_readable() const {
    return _hasBuffered() || _waitFor(POLLIN, _readTimeout);
}

bool Connection::is_writable() const {
    return !_aborted && _waitFor(POLLOUT, _writeTimeout) && !_peerClosed();
}

// Refills only an empty buffer and may return less than asked. With 4096 bytes buffered and a
// `size` of 100 it hands out 100 and keeps 3996 for later calls.
ssize_t Connection::read(char* ptr, size_t size) {
    if (_aborted) {
        return -1;
    }
    if (_bufferStart == _bufferEnd) {
        // TLS may hold decrypted bytes the socket no longer shows; it waits for itself.
        if (_tls == nullptr && !_waitFor(POLLIN, _readTimeout)) {
            return -1;
        }
        const ssize_t received = _receive(_buffer.data(), _buffer.size());
        if (received <= 0) {
            return received;
        }
        _bufferStart = 0;
        _bufferEnd = static_cast<size_t>(received);
    }
    const size_t count = std::min(size, _bufferEnd - _bufferStart);
    std::memcpy(ptr, _buffer.data() + _bufferStart, count);
    _bufferStart += count;
    return static_cast<ssize_t>(count);
}

// TLS skips the wait here because _send waits for whichever direction OpenSSL asks for.
ssize_t Connection::write(const char* ptr, size_t size) {
    if (_aborted || (_tls == nullptr && !_waitFor(POLLOUT, _writeTimeout))) {
        return -1;
    }
    return _send(ptr, size);
}

void Connection::get_remote_ip_and_port(std::string& ip, int& port) const {
    addressOf(_socket, true, ip, port);
}

void Connection::get_local_ip_and_port(std::string& ip, int& port) const {
    addressOf(_socket, false, ip, port);
}

socket_t Connection::socket() const {
    return _socket;
}

// The buffer is looked at first, since an earlier read may already have taken in the start of the
// next request.
bool Connection::waitForRequest(std::chrono::milliseconds idle) {
    return !_aborted && (_hasBuffered() || _waitFor(POLLIN, idle));
}

bool Connection::holdSilently(std::chrono::milliseconds bound) {
    const auto deadline = Clock::now() + bound;
    while (Clock::now() < deadline) {
        if (_peerClosed() || StopSignal::triggered()) {
            return true;
        }
        // Only the peer's end of stream and the stop are waited for: a peer that sends more
        // bytes must not make this loop spin.
        std::array<pollfd, 2> entries{
            {{_socket, POLLRDHUP, 0}, {StopSignal::descriptor(), POLLIN, 0}}};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (::poll(entries.data(), entries.size(), pollTimeout(std::min(left, _readTimeout))) < 0 &&
            errno != EINTR) {
            return true;
        }
    }
    return false;
}

// Only shuts the socket down. The descriptor stays open until the destructor closes it, so its
// number cannot be reused while this object still works with it.
void Connection::abort() {
    if (!_aborted) {
        _aborted = true;
        ::shutdown(_socket, SHUT_RDWR);
    }
}

} // namespace veyra::server
