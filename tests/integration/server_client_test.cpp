/*
 * Runs the client's catalog and by-scope requests against an HTTP server on the local machine and
 * checks what a caller gets: the decoded object, or an exception whose type and texts classify the
 * failure. The fixture starts a server with one catalog and one scope, then creates a context that
 * points the client at it; the fetch functions take no address, so the context must exist before a
 * request is made. Faults are set on the server by account or scope and hold until they are
 * replaced. blockingWait turns a task into a plain value or lets its exception through, and the
 * server's request counters show how often the client really sent.
 */
#include "services/api_exceptions.h"
#include "services/app_context.h"
#include "services/question_bank_by_scope_api.h"
#include "services/question_bank_catalog_api.h"
#include "support/stand_in_server.h"
#include "support/test_app_context.h"
#include "utils/blocking_wait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkReply>
#include <QTcpServer>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace std::chrono_literals;
using veyra::ByScopeApiException;
using veyra::CatalogApiException;
using veyra::Json;
using veyra::NetworkCatalogException;
using veyra::StandInServer;
using veyra::test::TestAppContext;

namespace {

// The name must stay equal to the key that accountFault uses, or the faults would no longer hit
// these requests.
const QString account = QStringLiteral("demo");
const QString password = QStringLiteral("veyra2026");
constexpr qint64 scopeId = 16;
// These are the names under which the server counts requests, not parts of a URL.
const QString catalogEndpoint = QStringLiteral("catalog");
const QString byScopeEndpoint = QStringLiteral("by_scope");

const Json catalogPayload = Json::parse(R"({"forensic_categories": [
    {"id": 1, "name": "法医类", "children": [
        {"id": 11, "name": "法医病理", "children": [{"id": 16, "name": "法医病理鉴定"}]}]}]})");
const Json scopePayload =
    Json::parse(R"({"questions": [{"id": 501, "stem": "尸斑的形成机制是？", "type": "single"}]})");

// The expected answer of a successful request: the success flag first, then the payload.
Json successObject(const char* flag, const Json& payload) {
    // update overwrites equal keys, so a payload with a member named like the flag would replace
    // it; the payloads here have none.
    Json object = {{flag, true}};
    object.update(payload);
    return object;
}

Json fault(const char* mode) {
    // A braced list of pairs that start with a string becomes a JSON object, so fault("html")
    // gives {"mode":"html"}.
    return Json{{"mode", mode}};
}

// Wraps a fault so that it hits each request of the demo account on both endpoints: fault("html")
// becomes {"accounts":{"demo":{"mode":"html"}}}.
Json accountFault(const Json& faultForDemo) {
    return Json{{"accounts", {{"demo", faultForDemo}}}};
}

veyra::test::TestAppContextOptions contextOptions(const veyra::TimeLimits& limits,
                                                  const QUrl& server) {
    veyra::test::TestAppContextOptions options;
    options.limits = limits;
    options.serverBaseUrl = server;
    return options;
}

// Waits for a request that has to fail and hands its exception back for inspection. Only the named
// type is caught, so a failure of another class escapes and fails the test; the template argument
// is therefore a check in itself.
template <class Exception> Exception failureOf(QCoro::Task<Json> task) {
    try {
        const Json unexpected = veyra::blockingWait(std::move(task));
        ADD_FAILURE() << "expected a failure, got " << unexpected.dump();
    } catch (const Exception& expected) {
        return expected;
    }
    // ADD_FAILURE only records the problem and lets the code run on. With no exception to return,
    // throwing is the way out, and it also ends the test.
    throw std::logic_error("the request did not fail");
}

// GoogleTest builds a new fixture for each test, so every test has its own server, with no faults
// or counts left over from another.
class ServerClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The server comes first because the data files are written through it and the context
        // needs its base URL.
        _server = StandInServer::start();
        _server->writeDataFile(QStringLiteral("catalog.json"), catalogPayload);
        _server->writeDataFile(QStringLiteral("scopes/16.json"), scopePayload);
        useLimits(veyra::TimeLimits{});
    }

    // A fresh context on the server with these deadlines (and a fresh connection pool).
    void useLimits(const veyra::TimeLimits& limits) {
        // The old context is destroyed before the next one is built. Assignment alone would
        // construct the new one while the old one is alive and destroy the old one last. Tests
        // that need a second context nest a local one, which goes away first.
        _context.reset();
        _context = std::make_unique<TestAppContext>(contextOptions(limits, _server->baseUrl()));
    }

    // Gives both operations the same deadline and leaves the remaining limits at their defaults.
    void useDeadlines(std::chrono::milliseconds deadline) {
        veyra::TimeLimits limits;
        limits.catalogRequest = deadline;
        limits.byScopeRequest = deadline;
        useLimits(limits);
    }

    QCoro::Task<Json> catalog(const QString& user = account) {
        return veyra::fetchQuestionBankCatalog(user, password);
    }
    QCoro::Task<Json> byScope(qint64 id = scopeId, const QString& name = QString()) {
        return veyra::fetchQuestionBankByScope(account, password, id, name);
    }

    StandInServer& server() { return *_server; }

private:
    // Members are destroyed in reverse order, so the context and its connections go away while the
    // server still exists.
    std::unique_ptr<StandInServer> _server;
    std::unique_ptr<TestAppContext> _context;
};

} // namespace

TEST_F(ServerClientTest, SuccessReturnsTheWholeDecodedObject) {
    EXPECT_EQ(veyra::blockingWait(catalog()), successObject("valid", catalogPayload));
    // The name has blanks on both sides, and the request must still be accepted.
    EXPECT_EQ(veyra::blockingWait(byScope(scopeId, QStringLiteral("  法医病理鉴定 "))),
              successObject("authorized", scopePayload));
    EXPECT_EQ(server().requestCount(catalogEndpoint), 1);
    EXPECT_EQ(server().requestCount(byScopeEndpoint), 1);
}

TEST_F(ServerClientTest, ByScopeSucceedsWithABlankName) {
    // U+3000 is the ideographic space, so this name is not empty but consists of whitespace only.
    EXPECT_EQ(veyra::blockingWait(byScope(scopeId, QString::fromUtf8("\u3000 \t"))),
              successObject("authorized", scopePayload));
}

TEST_F(ServerClientTest, AnAnswerIsReadIntoStorageHandedBackOnlyWhenItIsFreeAndLargeEnough) {
    // The storage is taken by value and moved on. Passing a copy would leave a second owner of the
    // buffer, and no storage would then count as free.
    const auto bodyWith = [](QByteArray storage) {
        return veyra::blockingWait(veyra::fetchQuestionBankByScopeBody(
            account, password, scopeId, QString(), std::move(storage)));
    };
    // The first run supplies no storage. Its body is the reference for the content and the size in
    // the cases below.
    const QByteArray expected = bodyWith(QByteArray());
    ASSERT_EQ(veyra::readQuestionBankByScopeBody(expected),
              successObject("authorized", scopePayload));

    QByteArray roomy(expected.size() + 100, 'x');
    // The address is noted before the move. Finding the same address in the result proves that the
    // buffer was reused, which equal content alone would not show.
    const char* const roomyData = roomy.constData();
    const QByteArray intoRoomy = bodyWith(std::move(roomy));
    EXPECT_EQ(intoRoomy, expected);
    EXPECT_EQ(intoRoomy.constData(), roomyData) << "the storage handed back holds the answer";

    QByteArray shared(expected.size() + 100, 'y');
    // Copying a QByteArray shares its buffer until one side writes, so the moved storage still has
    // a second owner. Writing the answer into it directly would change keptCopy as well.
    const QByteArray keptCopy = shared;
    EXPECT_EQ(bodyWith(std::move(shared)), expected);
    EXPECT_EQ(keptCopy, QByteArray(expected.size() + 100, 'y'))
        << "storage that another copy shares is left alone";

    // One byte short of the answer is the tightest size that must not be used as it is.
    EXPECT_EQ(bodyWith(QByteArray(expected.size() - 1, 'z')), expected) << "too small";
}

TEST_F(ServerClientTest, AnErrorStatusWithAValidEnvelopeSucceeds) {
    // The body carries the success flag and the payload under status 500, so success here shows
    // that the envelope decides and not the status.
    server().setFaults(accountFault(fault("status-500-valid")));
    EXPECT_EQ(veyra::blockingWait(catalog()), successObject("valid", catalogPayload));
    EXPECT_EQ(veyra::blockingWait(byScope()), successObject("authorized", scopePayload));
}

TEST_F(ServerClientTest, TheServersOwnRefusalsCarryItsMessageAndReason) {
    // Calls the fetch function directly because the catalog helper always sends the right
    // password.
    const auto badPassword =
        failureOf<CatalogApiException>(veyra::fetchQuestionBankCatalog(account, "wrong"));
    EXPECT_EQ(badPassword.message(), QStringLiteral("账号或密码错误"));
    EXPECT_EQ(badPassword.reason(), QStringLiteral("invalid_credentials"));
    EXPECT_EQ(badPassword.text(), QStringLiteral("账号或密码错误 (invalid_credentials)"));

    // The fixture wrote data for scope 16 only, so the server has nothing for 999 and refuses it.
    const auto unknownScope = failureOf<ByScopeApiException>(byScope(999));
    EXPECT_EQ(unknownScope.message(), QStringLiteral("未找到该执业范围的题库"));
    EXPECT_EQ(unknownScope.reason(), QStringLiteral("scope_not_found"));

    // A refusal that comes with an error status (404 below an unknown path prefix) is judged
    // by its envelope as well.
    QUrl prefixed = server().baseUrl();
    prefixed.setPath(QStringLiteral("/elsewhere/"));
    // The helpers name no server, so it is this newer context that sends the requests below to the
    // prefixed address.
    veyra::test::TestAppContext context(contextOptions({}, prefixed));
    const auto notFound = failureOf<CatalogApiException>(catalog());
    EXPECT_EQ(notFound.text(), QStringLiteral("接口不存在 (not_found)"));
    EXPECT_EQ(failureOf<ByScopeApiException>(byScope()).reason(), QStringLiteral("not_found"));
}

TEST_F(ServerClientTest, RefusalsWithOddMessageTypes) {
    // Each row pairs a refusal with the texts the client must make of it. A message that is not a
    // string is shown as its JSON text, so 123 gives "123". A missing or null message is replaced
    // by a default that differs between the operations. In the third row the message is missing
    // and the reason is 7: the catalog says 请求失败, the by-scope request says 拉取题库失败, and the
    // catalog's full text is 请求失败 (7).
    const struct {
        Json fault;
        QString catalogMessage;
        QString byScopeMessage;
        // An absent or null reason is no value, while an empty string is a value that is empty.
        // The full text leaves out the brackets in both cases.
        std::optional<QString> reason;
        QString catalogText;
    } cases[] = {
        {{{"mode", "refuse"}, {"message", 123}},
         QStringLiteral("123"),
         QStringLiteral("123"),
         std::nullopt,
         QStringLiteral("123")},
        {{{"mode", "refuse"}, {"message", "已停用"}, {"reason", ""}},
         QStringLiteral("已停用"),
         QStringLiteral("已停用"),
         QString(),
         QStringLiteral("已停用")},
        {{{"mode", "refuse"}, {"reason", 7}},
         QStringLiteral("请求失败"),
         QStringLiteral("拉取题库失败"),
         QStringLiteral("7"),
         QStringLiteral("请求失败 (7)")},
        {{{"mode", "refuse"}, {"message", nullptr}, {"reason", nullptr}},
         QStringLiteral("请求失败"),
         QStringLiteral("拉取题库失败"),
         std::nullopt,
         QStringLiteral("请求失败")},
        {{{"mode", "refuse"}, {"message", {{"a", {1, true}}}}, {"reason", false}},
         QStringLiteral(R"({"a":[1,true]})"),
         QStringLiteral(R"({"a":[1,true]})"),
         QStringLiteral("false"),
         QStringLiteral(R"({"a":[1,true]} (false))")},
        {{{"mode", "refuse"}, {"message", 2.5}},
         QStringLiteral("2.5"),
         QStringLiteral("2.5"),
         std::nullopt,
         QStringLiteral("2.5")},
    };
    // setFaults replaces the whole set, so nothing of one row reaches the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault.dump());
        server().setFaults(accountFault(c.fault));
        const auto refusal = failureOf<CatalogApiException>(catalog());
        EXPECT_EQ(refusal.message(), c.catalogMessage);
        EXPECT_EQ(refusal.reason(), c.reason);
        EXPECT_EQ(refusal.text(), c.catalogText);
        const auto byScopeRefusal = failureOf<ByScopeApiException>(byScope());
        EXPECT_EQ(byScopeRefusal.message(), c.byScopeMessage);
        EXPECT_EQ(byScopeRefusal.reason(), c.reason);
    }
}

// Every failure row for both operations: the catalog's NetworkCatalogException carries the
// message alone, the by-scope exception the message and the reason code.
TEST_F(ServerClientTest, FailuresAreClassifiedForBothOperations) {
    // An answer cut off in its body counts as a network failure, not as bad JSON. The array row is
    // well-formed JSON of the wrong kind, so it is not invalid_json either: its reason is unknown,
    // and the message carries the detail.
    const struct {
        const char* mode;
        QString message;
        QString reason;
    } cases[] = {
        {"close-before-response", QStringLiteral("网络连接失败，请检查网络"),
         QStringLiteral("network")},
        {"close-mid-body", QStringLiteral("网络连接失败，请检查网络"), QStringLiteral("network")},
        {"html", QStringLiteral("服务器响应格式异常"), QStringLiteral("invalid_json")},
        {"invalid-utf8", QStringLiteral("服务器响应格式异常"), QStringLiteral("invalid_json")},
        {"array", QStringLiteral("网络异常：the response is a JSON array, not an object"),
         QStringLiteral("unknown")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        server().setFaults(accountFault(fault(c.mode)));
        // The catalog uses a different exception type for these failures than for the server's
        // refusals. The by-scope request has one type for both, so there the reason tells them
        // apart.
        EXPECT_EQ(failureOf<NetworkCatalogException>(catalog()).message(), c.message);
        const auto byScopeFailure = failureOf<ByScopeApiException>(byScope());
        EXPECT_EQ(byScopeFailure.message(), c.message);
        EXPECT_EQ(byScopeFailure.reason(), c.reason);
    }
}

TEST_F(ServerClientTest, AScopeFaultAppliesToThatScopeOnly) {
    // The key is the scope id as text. A catalog request names no scope, so this fault cannot
    // match it.
    server().setFaults(Json{{"scopes", {{"16", fault("html")}}}});
    EXPECT_EQ(failureOf<ByScopeApiException>(byScope()).reason(), QStringLiteral("invalid_json"));
    EXPECT_EQ(veyra::blockingWait(catalog()), successObject("valid", catalogPayload));
}

TEST_F(ServerClientTest, ARefusedConnectionIsANetworkFailure) {
    // Listening without a port number lets the system choose a free one. Closing the server again
    // leaves a port on which this test has no listener.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // The port must be read before close(), since a server that is not listening reports port 0.
    const quint16 port = closed.serverPort();
    closed.close();
    veyra::test::TestAppContext context(
        contextOptions({}, QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port))));

    EXPECT_EQ(failureOf<NetworkCatalogException>(catalog()).message(),
              QStringLiteral("网络连接失败，请检查网络"));
    const auto byScopeFailure = failureOf<ByScopeApiException>(byScope());
    EXPECT_EQ(byScopeFailure.message(), QStringLiteral("网络连接失败，请检查网络"));
    EXPECT_EQ(byScopeFailure.reason(), QStringLiteral("network"));
}

// https keeps Qt's certificate checks: a server that does not speak TLS fails the handshake,
// which is a transport failure.
TEST_F(ServerClientTest, HttpsToAServerWithoutTlsIsANetworkFailure) {
    QUrl tlsUrl = server().baseUrl();
    // Only the scheme changes. The port is still the one on which the server speaks plain HTTP, so
    // the TLS handshake finds no partner.
    tlsUrl.setScheme(QStringLiteral("https"));
    veyra::test::TestAppContext context(contextOptions({}, tlsUrl));
    const auto failure = failureOf<ByScopeApiException>(byScope());
    EXPECT_EQ(failure.message(), QStringLiteral("网络连接失败，请检查网络"));
    EXPECT_EQ(failure.reason(), QStringLiteral("network"));
}

TEST_F(ServerClientTest, NoAnswerWithinTheDeadlineIsATimeout) {
    useDeadlines(300ms);
    server().setFaults(accountFault(fault("stall")));
    EXPECT_EQ(failureOf<NetworkCatalogException>(catalog()).message(),
              QStringLiteral("请求超时，请稍后重试"));
    const auto byScopeFailure = failureOf<ByScopeApiException>(byScope());
    EXPECT_EQ(byScopeFailure.message(), QStringLiteral("请求超时，请稍后重试"));
    EXPECT_EQ(byScopeFailure.reason(), QStringLiteral("timeout"));
}

// The trickle keeps bytes flowing, so only a deadline on the whole exchange ends it; the late
// rest of the abandoned answer does not disturb the next request.
TEST_F(ServerClientTest, TheDeadlineCoversTheWholeExchange) {
    useDeadlines(1200ms);
    server().setFaults(accountFault(fault("trickle")));
    EXPECT_EQ(failureOf<NetworkCatalogException>(catalog()).message(),
              QStringLiteral("请求超时，请稍后重试"));
    EXPECT_EQ(failureOf<ByScopeApiException>(byScope()).reason(), QStringLiteral("timeout"));

    // An empty object lifts the faults. The context stays the same, so these requests use the
    // client that has just given up on two answers.
    server().setFaults(Json::object());
    EXPECT_EQ(veyra::blockingWait(catalog()), successObject("valid", catalogPayload));
    EXPECT_EQ(veyra::blockingWait(byScope()), successObject("authorized", scopePayload));
    // One abandoned request and one good one make two for each endpoint, so a timeout does not
    // lead to another attempt.
    EXPECT_EQ(server().requestCount(catalogEndpoint), 2);
    EXPECT_EQ(server().requestCount(byScopeEndpoint), 2);
}

// Each operation waits for its own deadline: the short one ends the wait long before the other
// one could have.
TEST_F(ServerClientTest, EachOperationHasItsOwnDeadline) {
    server().setFaults(accountFault(fault("stall")));
    veyra::TimeLimits limits;
    limits.catalogRequest = 300ms;
    limits.byScopeRequest = 60s;
    useLimits(limits);
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(failureOf<NetworkCatalogException>(catalog()).message(),
              QStringLiteral("请求超时，请稍后重试"));
    // Half of the other limit separates the two cases: a wait on the wrong deadline would last
    // about 60 seconds, the right one about 0.3.
    EXPECT_LT(elapsed.elapsed(), 30000);

    limits.catalogRequest = 60s;
    limits.byScopeRequest = 300ms;
    // The deadlines go into a context when it is built, so changing the local limits has no effect
    // until a new one is made.
    useLimits(limits);
    elapsed.restart();
    EXPECT_EQ(failureOf<ByScopeApiException>(byScope()).reason(), QStringLiteral("timeout"));
    EXPECT_LT(elapsed.elapsed(), 30000);
}

// One call sends exactly one request, even when the connection drops before the answer on a
// fresh connection or on one kept alive from an earlier call.
TEST_F(ServerClientTest, OneCallSendsExactlyOneRequest) {
    for (const char* mode : {"close-before-response", "close-mid-body"}) {
        SCOPED_TRACE(mode);
        // A new context for each mode has no open connections, which the fresh-connection half of
        // the check relies on.
        useLimits(veyra::TimeLimits{});
        // The server's counters run on through the whole test, so each round compares against the
        // values at its start.
        const int catalogBefore = server().requestCount(catalogEndpoint);
        const int byScopeBefore = server().requestCount(byScopeEndpoint);

        // A fresh connection.
        server().setFaults(accountFault(fault(mode)));
        failureOf<NetworkCatalogException>(catalog());
        failureOf<ByScopeApiException>(byScope());
        EXPECT_EQ(server().requestCount(catalogEndpoint), catalogBefore + 1);
        EXPECT_EQ(server().requestCount(byScopeEndpoint), byScopeBefore + 1);

        // Connections kept alive by successful calls, then dropped on the next call.
        server().setFaults(Json::object());
        veyra::blockingWait(catalog());
        veyra::blockingWait(byScope());
        server().setFaults(accountFault(fault(mode)));
        failureOf<NetworkCatalogException>(catalog());
        failureOf<ByScopeApiException>(byScope());
        // One request failed on a fresh connection, one succeeded and one was dropped on the
        // kept-alive connection, which makes three. A single automatic re-send would make it four.
        EXPECT_EQ(server().requestCount(catalogEndpoint), catalogBefore + 3);
        EXPECT_EQ(server().requestCount(byScopeEndpoint), byScopeBefore + 3);
    }
}

// The check above can see a re-send: a plain Qt POST of a byte array on a kept-alive connection
// that drops before the answer reaches the server more than once.
TEST_F(ServerClientTest, TheRequestCounterSeesQtResendingAPlainPost) {
    // Uses the context's own network manager but skips the client's request code, so Qt alone
    // decides about sending again.
    QNetworkAccessManager& network = veyra::AppContext::current().network();
    const QUrl url(server().baseUrl().toString() +
                   QStringLiteral("/corvane/api/client/question-bank-catalog/"));
    const auto post = [&] {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/json"));
        std::unique_ptr<QNetworkReply> reply(
            network.post(request, veyra::questionBankCatalogRequestBody(account, password)));
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        return reply->error();
    };
    // This request has to succeed, because it leaves behind the open connection that the next one
    // is dropped on.
    ASSERT_EQ(post(), QNetworkReply::NoError);
    server().setFaults(accountFault(fault("close-before-response")));
    EXPECT_EQ(post(), QNetworkReply::RemoteHostClosedError);
    // The two calls of post account for two requests. Anything above that was sent by Qt itself.
    EXPECT_GT(server().requestCount(catalogEndpoint), 2);
}
