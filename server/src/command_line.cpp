/*
 * Turns the argument vector into a ServerOptions in one pass from left to right, then checks the
 * rules that tie options to each other. The flags that stand alone are handled first; every other
 * accepted name must be in valueOptions and takes the next argument as its value. A repeated
 * option overwrites its earlier value. Bad input leaves as a UsageError, so options that are
 * returned have passed all the checks.
 */
#include "command_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <span>
#include <string_view>

namespace veyra::server {

namespace {

// A name added here also needs its own branch in parseCommandLine: the last branch takes whatever
// is left, so the new option's value would be stored as the account name.
constexpr std::array<std::string_view, 8> valueOptions{"--host",      "--port",   "--data",
                                                       "--synthetic", "--seed",   "--add-account",
                                                       "--tls-cert",  "--tls-key"};

// The whole text must be the number. from_chars stops at the first character it cannot use, so for
// "80x" `end` points at the x and the text is refused; empty and overflowing texts come back as an
// error. Both bounds are allowed: for --port, 65535 passes and 65536 throws.
template <typename Number>
Number parseNumber(std::string_view option, std::string_view text, Number minimum, Number maximum) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < minimum ||
        value > maximum) {
        throw UsageError(std::string(option) + " needs a number between " +
                         std::to_string(minimum) + " and " + std::to_string(maximum) + ", not '" +
                         std::string(text) + "'");
    }
    return value;
}

} // namespace

ServerOptions parseCommandLine(int argc, char** argv) {
    ServerOptions options;
    bool seedGiven = false;
    // With argc at 0 the count would be -1, which the cast would turn into a huge size.
    const std::span<char*> arguments(argv + 1, static_cast<std::size_t>(std::max(argc - 1, 0)));
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view option = arguments[i];
        if (option == "--help" || option == "-h") {
            options.help = true;
            continue;
        }
        if (option == "--test-mode") {
            options.testMode = true;
            continue;
        }
        if (std::find(valueOptions.begin(), valueOptions.end(), option) == valueOptions.end()) {
            throw UsageError("unknown option: " + std::string(option));
        }
        if (i + 1 >= arguments.size()) {
            throw UsageError(std::string(option) + " needs a value");
        }
        // The increment consumes the value, so the loop does not read it again as an option.
        // Nothing checks what it looks like: "--host --port" makes "--port" the host.
        const std::string_view value = arguments[++i];
        if (option == "--host") {
            options.host = value;
        } else if (option == "--port") {
            options.port = parseNumber<int>(option, value, 0, 65535);
        } else if (option == "--data") {
            options.dataDir = std::filesystem::path(value);
        } else if (option == "--synthetic") {
            options.syntheticQuestions =
                parseNumber<std::size_t>(option, value, 0, std::size_t{10'000'000});
        } else if (option == "--seed") {
            options.seed = parseNumber<std::uint64_t>(option, value, 0, UINT64_MAX);
            seedGiven = true;
        } else if (option == "--tls-cert") {
            options.tlsCertificate = std::filesystem::path(value);
        } else if (option == "--tls-key") {
            options.tlsKey = std::filesystem::path(value);
        } else {
            options.addAccount = std::string(value);
        }
    }
    // These checks wait for the end of the loop so that the order of options does not matter:
    // --seed may stand before --synthetic. They run with --help too.
    if (seedGiven && !options.syntheticQuestions) {
        throw UsageError("--seed needs --synthetic");
    }
    if (options.tlsCertificate.has_value() != options.tlsKey.has_value()) {
        throw UsageError("--tls-cert and --tls-key go together");
    }
    if (options.addAccount) {
        if (!options.dataDir) {
            throw UsageError("--add-account needs --data");
        }
        if (options.addAccount->empty()) {
            throw UsageError("--add-account needs a non-empty account name");
        }
    }
    return options;
}

const char* usageText() {
    return "usage: veyra_server [--host 127.0.0.1] [--port 8750] [--data DIR]\n"
           "                    [--synthetic N [--seed S]] [--test-mode]\n"
           "                    [--tls-cert FILE --tls-key FILE]\n"
           "       veyra_server --data DIR --add-account NAME   (password on standard input)\n"
           "\n"
           "Without --data and --synthetic the sample folder of the source tree is served.\n"
           "--port 0 binds a free port; the first line printed names the address.\n"
           "--tls-cert and --tls-key (PEM: the certificate chain and its private key) serve\n"
           "HTTPS instead of HTTP.\n";
}

} // namespace veyra::server
