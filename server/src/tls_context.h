#pragma once

#include <filesystem>
#include <stdexcept>

using SSL_CTX = struct ssl_ctx_st;

namespace veyra::server {

// The server side of TLS: the certificate chain and private key every connection presents.
class TlsContext {
public:
    // Loads a PEM certificate chain (the server's certificate first) and its PEM private key.
    // Throws std::runtime_error saying what is wrong with them.
    TlsContext(const std::filesystem::path& certificateChain,
               const std::filesystem::path& privateKey);
    ~TlsContext();
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;

    SSL_CTX* context() const { return _context; }

private:
    SSL_CTX* _context = nullptr;
};

} // namespace veyra::server
