/*
 * Starts the process: options are parsed first, then the program prints the usage, stores one
 * account whose password comes from standard input, or serves a question bank over HTTP or HTTPS
 * until a stop signal arrives. Serving blocks the signals before it starts a thread, builds the
 * bank, the accounts and the handlers in that order, binds the port, and only then starts
 * listening. The exit code is 0 on success, 1 for a failure at run time, and 2 for wrong usage or
 * an empty password.
 */
#include "account_store.h"
#include "api_handlers.h"
#include "command_line.h"
#include "folder_bank.h"
#include "http_server.h"
#include "stop_signal.h"
#include "synthetic_bank.h"
#include "tls_context.h"

#include <csignal>
#include <iostream>
#include <memory>
#include <pthread.h>
#include <sodium.h>
#include <thread>

using namespace veyra::server;

namespace {

constexpr const char* demoAccount = "demo";
constexpr const char* demoPassword = "veyra2026";

int addAccount(const ServerOptions& options) {
    std::string password;
    std::getline(std::cin, password);
    // getline removes only the line feed, so input with CRLF line ends would otherwise yield
    // "abc\r" instead of "abc".
    if (!password.empty() && password.back() == '\r') {
        password.pop_back();
    }
    if (password.empty()) {
        std::cerr << "veyra_server: no password on standard input\n";
        return 2;
    }
    const auto file = *options.dataDir / "accounts.json";
    AccountStore::addAccount(file, *options.addAccount, password);
    std::cout << "stored account " << *options.addAccount << " in " << file.string() << '\n';
    return 0;
}

// An IPv6 address needs brackets to keep its colons apart from the port: "::1" becomes "[::1]",
// while "localhost" stays as it is.
std::string urlHost(const std::string& host) {
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

int serve(const ServerOptions& options) {
    // SIGINT and SIGTERM are taken by sigwait below; every thread started from here on
    // inherits the blocked mask. Writes to vanished peers must fail, not kill the process.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    StopSignal::initialise();

    const std::filesystem::path sampleDir = VEYRA_SERVER_SAMPLE_DIR;
    std::unique_ptr<BankSource> bank;
    std::optional<std::size_t> readableQuestions;
    std::map<std::string, std::string> builtInAccounts;
    // Stays empty for a synthetic bank started without a data directory; the account store then
    // gets no file path, just the built-in account.
    std::optional<std::filesystem::path> dataDir = options.dataDir;
    if (options.syntheticQuestions) {
        auto synthetic = std::make_unique<SyntheticBank>(*options.syntheticQuestions, options.seed);
        // Read before the move, which leaves `synthetic` null.
        readableQuestions = synthetic->readableQuestions();
        bank = std::move(synthetic);
        builtInAccounts.emplace(demoAccount, AccountStore::hashPassword(demoPassword));
    } else {
        dataDir = dataDir.value_or(sampleDir);
        bank = std::make_unique<FolderBank>(*dataDir);
    }
    AccountStore accounts(dataDir ? std::optional(*dataDir / "accounts.json") : std::nullopt,
                          std::move(builtInAccounts));
    ApiHandlers handlers(*bank, accounts, dataDir, options.testMode);

    std::unique_ptr<TlsContext> tls;
    if (options.tlsCertificate) {
        tls = std::make_unique<TlsContext>(*options.tlsCertificate, *options.tlsKey);
    }
    HttpServer server(tls.get());
    handlers.install(server);
    int port = options.port;
    // Port 0 lets the system choose a free port, and `port` then holds the real number for the
    // line printed below. Either way of binding ends in a negative value on failure.
    if (port == 0) {
        port = server.bind_to_any_port(options.host);
    } else if (!server.bind_to_port(options.host, port)) {
        port = -1;
    }
    if (port < 0) {
        std::cerr << "veyra_server: cannot listen on " << options.host << ":" << options.port
                  << '\n';
        return 1;
    }
    std::cout << "listening on " << (tls ? "https" : "http") << "://" << urlHost(options.host)
              << ":" << port << std::endl;
    if (readableQuestions) {
        std::cout << "synthetic bank: " << *readableQuestions << " questions a client can read"
                  << std::endl;
    }

    const pthread_t mainThread = pthread_self();
    std::thread listener([&server, mainThread] {
        server.listen_after_bind();
        // Should listening end by itself, the main thread stops waiting for a signal.
        if (!StopSignal::triggered()) {
            // The main thread has SIGTERM blocked, so the signal stays pending and is not lost if
            // listening ends before sigwait is reached.
            pthread_kill(mainThread, SIGTERM);
        }
    });
    int received = 0;
    sigwait(&stopSignals, &received);
    // Must come before server.stop(): the listener then finds the signal triggered and sends no
    // SIGTERM of its own, and waits on the signal end early.
    StopSignal::trigger();
    server.stop();
    listener.join();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    ServerOptions options;
    try {
        options = parseCommandLine(argc, argv);
    } catch (const UsageError& error) {
        std::cerr << "veyra_server: " << error.what() << '\n' << usageText();
        return 2;
    }
    if (options.help) {
        std::cout << usageText();
        return 0;
    }
    // A result of 1 means the library was already initialised, so only a negative one is a
    // failure.
    if (sodium_init() < 0) {
        std::cerr << "veyra_server: libsodium cannot start\n";
        return 1;
    }
    try {
        return options.addAccount ? addAccount(options) : serve(options);
    } catch (const std::exception& error) {
        std::cerr << "veyra_server: " << error.what() << '\n';
        return 1;
    }
}
