/*
 * Builds one OpenSSL server context from two PEM files and turns the first step that fails into a
 * std::runtime_error that carries OpenSSL's own reason when there is one.
 */
#include "tls_context.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <string>

namespace veyra::server {

namespace {

// Reports the oldest error in the thread's OpenSSL queue and drops the rest, so that a later
// failure does not pick up a stale reason.
std::string lastError(const std::string& what) {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) {
        return what;
    }
    char reason[256];
    ERR_error_string_n(code, reason, sizeof(reason));
    return what + ": " + reason;
}

} // namespace

TlsContext::TlsContext(const std::filesystem::path& certificateChain,
                       const std::filesystem::path& privateKey) {
    _context = SSL_CTX_new(TLS_server_method());
    if (_context == nullptr) {
        throw std::runtime_error(lastError("TLS cannot start"));
    }
    // Every client of the server speaks TLS 1.2 or later (Qt 6 included); older versions have
    // known weaknesses and nothing to offer.
    SSL_CTX_set_min_proto_version(_context, TLS1_2_VERSION);
    SSL_CTX_set_options(_context, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
    // The conditions run in order and stop at the first failure; an empty reason means that all
    // three steps passed.
    const std::string reason =
        SSL_CTX_use_certificate_chain_file(_context, certificateChain.c_str()) != 1
            ? lastError("cannot use the certificate " + certificateChain.string())
        : SSL_CTX_use_PrivateKey_file(_context, privateKey.c_str(), SSL_FILETYPE_PEM) != 1
            ? lastError("cannot use the private key " + privateKey.string())
        : SSL_CTX_check_private_key(_context) != 1
            ? lastError("the private key does not belong to the certificate")
            : std::string();
    if (!reason.empty()) {
        // The destructor does not run when a constructor throws, so the context is freed here.
        SSL_CTX_free(_context);
        throw std::runtime_error(reason);
    }
}

TlsContext::~TlsContext() {
    SSL_CTX_free(_context);
}

} // namespace veyra::server
