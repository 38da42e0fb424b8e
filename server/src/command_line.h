#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace veyra::server {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8750;
    // Without --data (and without --synthetic) the sample folder of the source tree is served.
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::size_t> syntheticQuestions;
    std::uint64_t seed = 1;
    bool testMode = false;
    // Both set for `--tls-cert FILE --tls-key FILE`: serve HTTPS with that certificate chain
    // and private key (PEM).
    std::optional<std::filesystem::path> tlsCertificate;
    std::optional<std::filesystem::path> tlsKey;
    // Set for `--add-account NAME`: store an account and exit instead of serving.
    std::optional<std::string> addAccount;
    bool help = false;
};

// A command line that cannot be served; the text says why.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

ServerOptions parseCommandLine(int argc, char** argv);

const char* usageText();

} // namespace veyra::server
