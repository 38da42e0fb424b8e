#include "connection.h"

#include "stop_signal.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace veyra::server {

namespace {

thread_local Connection* currentConnection = nullptr;

using Clock = std::chrono::steady_clock;

int pollTimeout(std::chrono::milliseconds timeout) {
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, timeout.count()));
}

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
                       std::chrono::milliseconds writeTimeout)
    : _socket(socket), _readTimeout(readTimeout), _writeTimeout(writeTimeout) {}

Connection::~Connection() {
    ::shutdown(_socket, SHUT_RDWR);
    ::close(_socket);
}

Connection* Connection::current() {
    return currentConnection;
}

Connection::Scope::Scope(Connection& connection) : _previous(currentConnection) {
    currentConnection = &connection;
}

Connection::Scope::~Scope() {
    currentConnection = _previous;
}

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
    return _bufferStart < _bufferEnd || _waitFor(POLLIN, _readTimeout);
}

bool Connection::is_writable() const {
    return !_aborted && _waitFor(POLLOUT, _writeTimeout) && !_peerClosed();
}

ssize_t Connection::read(char* ptr, size_t size) {
    if (_aborted) {
        return -1;
    }
    if (_bufferStart == _bufferEnd) {
        if (!_waitFor(POLLIN, _readTimeout)) {
            return -1;
        }
        ssize_t received = 0;
        do {
            received = ::recv(_socket, _buffer.data(), _buffer.size(), 0);
        } while (received < 0 && errno == EINTR);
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

ssize_t Connection::write(const char* ptr, size_t size) {
    if (_aborted || !_waitFor(POLLOUT, _writeTimeout)) {
        return -1;
    }
    ssize_t sent = 0;
    do {
        sent = ::send(_socket, ptr, size, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent;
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

bool Connection::waitForRequest(std::chrono::milliseconds idle) {
    return !_aborted && (_bufferStart < _bufferEnd || _waitFor(POLLIN, idle));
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

void Connection::abort() {
    if (!_aborted) {
        _aborted = true;
        ::shutdown(_socket, SHUT_RDWR);
    }
}

} // namespace veyra::server
