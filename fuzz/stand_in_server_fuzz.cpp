// Arbitrary request bodies → the stand-in server's request handling (cpp-httplib's parsing and
// routing, the two endpoints, accounts, fault modes), each body posted to both endpoints. The
// server runs over a copy of the sample catalog and two sample scopes, with the demo account
// and a few faulty accounts and scopes; no socket is involved.
#include "account_store.h"
#include "api_handlers.h"
#include "folder_bank.h"
#include "fuzz_check.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <httplib.h>
#include <memory>
#include <sodium.h>
#include <string>

using namespace veyra::server;

namespace {

// One request in, the answer out.
class MemoryStream final : public httplib::Stream {
public:
    // Takes the request by value and moves it in, so the stream owns its bytes and no caller's
    // buffer has to outlive it.
    explicit MemoryStream(std::string request) : _request(std::move(request)) {}

    // Turns false once the last byte is taken; the request is complete from the start, so there is
    // never anything to wait for.
    bool is_readable() const override { return _position < _request.size(); }
    bool is_writable() const override { return true; }
    // Hands out at most what is left: with 10 bytes left and a size of 4096 it copies 10 and
    // returns 10, and the next call returns 0, the end of the stream. _position never passes the
    // request's size, which keeps the subtraction from wrapping around.
    ssize_t read(char* ptr, size_t size) override {
        const size_t count = std::min(size, _request.size() - _position);
        std::memcpy(ptr, _request.data() + _position, count);
        _position += count;
        return static_cast<ssize_t>(count);
    }
    // Takes every write whole, so the server never meets a short write, and answer() holds the
    // pieces in the order they were sent.
    ssize_t write(const char* ptr, size_t size) override {
        _answer.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 40000;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 8750;
    }
    // No descriptor stands behind the stream; only the overrides above carry data.
    socket_t socket() const override { return INVALID_SOCKET; }

    const std::string& answer() const { return _answer; }

private:
    std::string _request;
    size_t _position = 0;
    std::string _answer;
};

// httplib keeps process_request protected. The using declaration makes it public, so that post()
// can run one request without listening on a port.
class HarnessServer final : public httplib::Server {
public:
    using httplib::Server::process_request;
};

// A cheap hash of the demo password: the stored hash names its own cost, and the interactive
// cost of real accounts would make every first try of a password take a tenth of a second.
std::string cheapHash(const std::string& password) {
    char hash[crypto_pwhash_STRBYTES];
    // Fails when the memory for hashing cannot be had. Without the demo account no input could
    // reach a successful answer, so the run ends here.
    if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_MIN,
                          crypto_pwhash_MEMLIMIT_MIN) != 0) {
        std::abort();
    }
    return hash;
}

// The order of the members matters, as they are destroyed in reverse: the server goes first, then
// the handlers its routes point to, then the accounts and the bank the handlers refer to, and the
// folder with its files last.
struct Harness {
    QTemporaryDir folder;
    std::filesystem::path data;
    std::unique_ptr<FolderBank> bank;
    std::unique_ptr<AccountStore> accounts;
    std::unique_ptr<ApiHandlers> handlers;
    HarnessServer server;

    Harness() {
        // sodium_init returns 1 when the library is already set up, so only a negative result is a
        // failure.
        if (sodium_init() < 0 || !folder.isValid()) {
            std::abort();
        }
        const QDir sample(QStringLiteral(VEYRA_SAMPLE_DATA_DIR));
        // QFile::copy creates no folders, so this one must exist before the scope files are copied
        // into it.
        QDir(folder.path()).mkpath(QStringLiteral("scopes"));
        for (const QString& file :
             {QStringLiteral("catalog.json"), QStringLiteral("scopes/16.json"),
              QStringLiteral("scopes/17.json")}) {
            QFile::copy(sample.filePath(file), folder.filePath(file));
        }
        data = std::filesystem::path(folder.path().toStdString());
        writeJsonFile(data / "accounts.json",
                      Json{{"accounts", {{"demo", cheapHash("veyra2026")}}}});
        // Each mode gets an account of its own, such as "faulty-stall" for "stall". asksForAFault
        // recognises these accounts by the prefix, so a new one must keep it.
        Json faultyAccounts = Json::object();
        for (const char* mode : {"stall", "trickle", "close-before-response", "close-mid-body",
                                 "html", "array", "invalid-utf8", "status-500-valid"}) {
            faultyAccounts[std::string("faulty-") + mode] = {{"mode", mode}};
        }
        // A number as the message and a null as the reason: the fault code also has to cope with
        // members of the wrong type.
        faultyAccounts["faulty-refuse"] = {
            {"mode", "refuse"}, {"message", 123}, {"reason", nullptr}};
        // Scopes 26 and 27 are named again in asksForAFault. A scope added here must be added
        // there too, or its broken answers would fail checkAnswer.
        writeJsonFile(data / "faults.json",
                      Json{{"accounts", faultyAccounts},
                           {"scopes",
                            {{"26", {{"mode", "close-mid-body"}}},
                             {"27", {{"mode", "refuse"}, {"message", "停用"}}}}}});
        bank = std::make_unique<FolderBank>(data);
        // No built-in accounts, so a lookup of any name goes through the file written above.
        accounts = std::make_unique<AccountStore>(data / "accounts.json",
                                                  std::map<std::string, std::string>{});
        handlers = std::make_unique<ApiHandlers>(*bank, *accounts, data, /*testMode=*/true);
        handlers->install(server);
        // A body above 1 MiB (1048576 bytes) is turned down by httplib with a 413, which the
        // handlers' error handler then gives a JSON body.
        server.set_payload_max_length(1024 * 1024);
    }
};

// Built on the first call and shared by all later inputs, so the request counters and the
// remembered password checks carry over from one input to the next.
Harness& harness() {
    static Harness instance;
    return instance;
}

struct Answer {
    int status = 0;
    std::string body;
};

// Only the body varies; the request line and headers are well formed. Content-Length is the body's
// true size, so zero bytes or line breaks in the body do not cut it short.
Answer post(const char* path, const std::string& body) {
    std::string request = std::string("POST ") + path +
                          " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                          "Content-Type: application/json; charset=utf-8\r\n"
                          "Content-Length: " +
                          std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    MemoryStream stream(std::move(request));
    bool closed = false;
    // Runs on the calling thread, so the whole answer is in the stream when the call returns.
    harness().server.process_request(stream, true, closed, nullptr);
    const std::string& answer = stream.answer();
    Answer result;
    // "HTTP/1.1 " is 9 characters long and the code takes the next 3, hence the minimum of 12:
    // "HTTP/1.1 200 OK" gives 200. Anything else leaves the status at 0, which checkAnswer
    // rejects.
    if (answer.rfind("HTTP/1.1 ", 0) == 0 && answer.size() >= 12) {
        result.status = std::atoi(answer.substr(9, 3).c_str());
    }
    const size_t headersEnd = answer.find("\r\n\r\n");
    if (headersEnd != std::string::npos) {
        // Skips the 4 characters of the blank line. If the headers never end, the body stays
        // empty.
        result.body = answer.substr(headersEnd + 4);
    }
    return result;
}

// A body that names a faulty account or scope gets a deliberately broken answer.
bool asksForAFault(const Json& request) {
    if (!request.is_object()) {
        return false;
    }
    const auto username = request.find("username");
    if (username != request.end() && username->is_string() &&
        username->get<std::string>().rfind("faulty-", 0) == 0) {
        return true;
    }
    const auto scope = request.find("practice_scope_id");
    // An integer is required, as in canonicalScopeId: 26 names the faulty scope, while 26.0 and
    // "26" do not.
    return scope != request.end() && scope->is_number_integer() && (*scope == 26 || *scope == 27);
}

bool hasDemoCredentials(const Json& request) {
    if (!request.is_object()) {
        return false;
    }
    const auto username = request.find("username");
    const auto password = request.find("password");
    // Comparing a JSON value with a text is false for every other type, so a number or null as the
    // name or password needs no check of its own.
    return username != request.end() && *username == "demo" && password != request.end() &&
           *password == "veyra2026";
}

void checkAnswer(const Answer& answer, const Json& request, const char* flag) {
    // Checked before faults are let off: even a deliberately broken answer must start with a
    // status line.
    VEYRA_FUZZ_CHECK(answer.status >= 200 && answer.status < 600, "a status line is sent");
    if (asksForAFault(request)) {
        return;
    }
    // Parsed without exceptions: a broken text gives a discarded value, which is no object and so
    // fails the next check.
    const Json body = Json::parse(answer.body, nullptr, false);
    VEYRA_FUZZ_CHECK(body.is_object(), "the answer is a JSON object");
    const auto success = body.find(flag);
    VEYRA_FUZZ_CHECK(success != body.end() && success->is_boolean(), "the flag is a boolean");
    if (*success == true) {
        // Holds in one direction only. The right password can still be refused, for instance when
        // the scope ID is missing.
        VEYRA_FUZZ_CHECK(hasDemoCredentials(request), "success only with the right password");
        VEYRA_FUZZ_CHECK(answer.status == 200, "success is a 200");
    } else {
        const auto message = body.find("message");
        const auto reason = body.find("reason");
        VEYRA_FUZZ_CHECK(message != body.end() && message->is_string(), "a refusal says why");
        VEYRA_FUZZ_CHECK(reason != body.end() && reason->is_string(), "a refusal has a reason");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Builds the server and hashes the demo password before the first input, so that no input is
    // charged for the setup.
    harness();
    return 0;
}

namespace {

void fuzzOne(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    // The same bytes are parsed here on their own, so the checks judge the answer by what was
    // asked and not by what the server made of it.
    const Json request = Json::parse(body, nullptr, false);
    checkAnswer(post(ApiHandlers::catalogPath, body), request, "valid");
    checkAnswer(post(ApiHandlers::byScopePath, body), request, "authorized");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    onBoundedStack([=] { fuzzOne(data, size); });
    return 0;
}
