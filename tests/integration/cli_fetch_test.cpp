#include "data/json_value.h"
#include "support/stand_in_server.h"
#include "support/tool_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using veyra::Json;
using veyra::StandInServer;
using veyra::test::InspectRun;
using veyra::test::runInspect;

namespace {

const Json catalogPayload =
    Json::parse(R"({"forensic_categories": [{"id": 1, "name": "法医类"}]})");

Json parseOutput(const InspectRun& run) {
    return Json::parse(run.out.cbegin(), run.out.cend());
}

// Each test gets a server of its own, so faults set in one test do not reach another and the
// request counts start at zero.
class InspectFetchTest : public ::testing::Test {
protected:
    void SetUp() override {
        _server = StandInServer::start();
        _server->writeDataFile(QStringLiteral("catalog.json"), catalogPayload);
        _server->writeDataFile(QStringLiteral("scopes/16.json"),
                               Json::parse(R"({"questions": []})"));
    }

    // Leaves the password out on purpose: callers supply it as the first line of standard input,
    // because the command line does not accept one.
    QStringList catalogArguments() const {
        return {QStringLiteral("fetch-catalog"), QStringLiteral("--server"),
                _server->baseUrl().toString(), QStringLiteral("--account"), QStringLiteral("demo")};
    }
    QStringList scopeArguments(const QString& id) const {
        return {QStringLiteral("fetch-scope"),
                QStringLiteral("--server"),
                _server->baseUrl().toString(),
                QStringLiteral("--account"),
                QStringLiteral("demo"),
                QStringLiteral("--scope-id"),
                id};
    }

    StandInServer& server() { return *_server; }

private:
    std::unique_ptr<StandInServer> _server;
};

} // namespace

TEST_F(InspectFetchTest, PrintsTheResponseWithThePasswordFromStandardInput) {
    // The second input line shows that reading stops at the first line break; were it taken into
    // the password, the login would be refused.
    const InspectRun run =
        runInspect(catalogArguments(), QByteArrayLiteral("veyra2026\nignored\n"));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The server puts its own valid flag beside the stored catalog, and the tool prints both
    // unchanged.
    Json expected = {{"valid", true}};
    expected.update(catalogPayload);
    EXPECT_EQ(parseOutput(run), expected);
    EXPECT_TRUE(run.out.contains(QStringLiteral("法医类").toUtf8())) << "not ASCII-escaped";

    // A scope name of one blank must not spoil the request, and the carriage return of a Windows
    // line ending must not become part of the password.
    const InspectRun scope =
        runInspect(scopeArguments(QStringLiteral("16"))
                       << QStringLiteral("--scope-name") << QStringLiteral(" "),
                   QByteArrayLiteral("veyra2026\r\n"));
    ASSERT_EQ(scope.exitCode, 0) << scope.err.toStdString();
    EXPECT_EQ(parseOutput(scope), Json::parse(R"({"authorized": true, "questions": []})"));
}

TEST_F(InspectFetchTest, PrintsFailuresAsOneObject) {
    const InspectRun refused = runInspect(catalogArguments(), QByteArrayLiteral("wrong\n"));
    EXPECT_EQ(refused.exitCode, 1);
    // A failure is still JSON on standard output, so a caller can parse it. Here the text is the
    // message with the reason in brackets after it.
    EXPECT_EQ(parseOutput(refused), (Json{{"exception", "CatalogApiException"},
                                          {"message", "账号或密码错误"},
                                          {"reason", "invalid_credentials"},
                                          {"text", "账号或密码错误 (invalid_credentials)"}}));

    // The fault belongs to the account and stays set, so it also serves the scope request further
    // down.
    server().setFaults(Json{{"accounts", {{"demo", {{"mode", "html"}}}}}});
    const InspectRun network = runInspect(catalogArguments(), QByteArrayLiteral("veyra2026\n"));
    EXPECT_EQ(network.exitCode, 1);
    // This failure has no reason, so reason is null and the text equals the message.
    EXPECT_EQ(parseOutput(network), (Json{{"exception", "NetworkCatalogException"},
                                          {"message", "服务器响应格式异常"},
                                          {"reason", nullptr},
                                          {"text", "服务器响应格式异常"}}));

    const InspectRun scope =
        runInspect(scopeArguments(QStringLiteral("16")), QByteArrayLiteral("veyra2026\n"));
    EXPECT_EQ(scope.exitCode, 1);
    // The same fault is reported by another exception type and with a reason, yet the text leaves
    // the reason out. A caller therefore cannot rebuild the text from message and reason.
    EXPECT_EQ(parseOutput(scope), (Json{{"exception", "ByScopeApiException"},
                                        {"message", "服务器响应格式异常"},
                                        {"reason", "invalid_json"},
                                        {"text", "服务器响应格式异常"}}));
}

TEST_F(InspectFetchTest, RejectsBadArguments) {
    const QString server = this->server().baseUrl().toString();
    // In order: no server, a scheme that is not accepted, no account, a password on the command
    // line, empty input where the password line belongs, a scope id that is not a number, and a
    // missing scope id.
    const struct {
        QStringList arguments;
        QByteArray input;
    } cases[] = {
        {{QStringLiteral("fetch-catalog"), QStringLiteral("--account"), QStringLiteral("demo")},
         "pw\n"},
        {{QStringLiteral("fetch-catalog"), QStringLiteral("--server"), QStringLiteral("ftp://x"),
          QStringLiteral("--account"), QStringLiteral("demo")},
         "pw\n"},
        {{QStringLiteral("fetch-catalog"), QStringLiteral("--server"), server}, "pw\n"},
        {{QStringLiteral("fetch-catalog"), QStringLiteral("--server"), server,
          QStringLiteral("--account"), QStringLiteral("demo"), QStringLiteral("--password"),
          QStringLiteral("veyra2026")},
         ""},
        {catalogArguments(), ""}, // no password line at all
        {scopeArguments(QStringLiteral("sixteen")), "pw\n"},
        {{QStringLiteral("fetch-scope"), QStringLiteral("--server"), server,
          QStringLiteral("--account"), QStringLiteral("demo")},
         "pw\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const InspectRun run = runInspect(c.arguments, c.input);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_FALSE(run.err.isEmpty());
    }
    // Arguments are checked before anything is sent. The plain zero is enough because the server
    // was started for this test alone.
    EXPECT_EQ(this->server().requestCount(QStringLiteral("catalog")), 0);
    EXPECT_EQ(this->server().requestCount(QStringLiteral("by_scope")), 0);
}
