#include "services/question_bank_loading.h"
#include "support/stand_in_server.h"

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>

namespace veyra {
namespace {

using Json = nlohmann::ordered_json;

const QString catalogPath = QStringLiteral("/corvane/api/client/question-bank-catalog/");
const QString byScopePath = QStringLiteral("/corvane/api/client/question-bank-by-scope/");

const Json catalogPayload = Json::parse(R"({"forensic_categories": [{"name": "法医类",
    "subfields": [{"name": "法医临床鉴定", "practice_scopes": [{"id": 16, "name": "人体损伤程度鉴定"},
    {"id": 17, "name": "人体残疾等级鉴定"}, {"id": 18, "name": "活体年龄鉴定"}]}]}]})");

// Three scopes in three of the payload shapes the client reads.
const std::vector<std::pair<int, Json>> scopePayloads = {
    {16, Json::parse(R"({"data": {"professional_questions": [{"id": 1, "question_text": "甲",
        "options_list": ["对", "错"], "answer": "A", "question_type": 1}]}})")},
    {17, Json::parse(R"({"legal_knowledge_questions": [{"question_id": "q2",
        "content": "乙", "question_type": "judge", "answer": "正确"}], "total": 1})")},
    {18, Json::parse(R"({"result": {"questions": [{"pk": 3, "title": "丙", "subject": "法律法规",
        "options_text": "A. 子\nB. 丑", "correct_answer": "B", "type": "single"}]}})")},
};

// These credentials must match an entry of the sample accounts.json that SetUp copies into the
// data folder.
const Json demoLogin = {{"username", "demo"}, {"password", "veyra2026"}};

// Takes the id as JSON and not as an integer, so that tests can also send strings, fractions, null
// or whole objects as the id.
Json byScopeRequest(const Json& scopeId) {
    Json request = demoLogin;
    request["practice_scope_id"] = scopeId;
    return request;
}

struct HttpAnswer {
    int status = 0;
    QByteArray contentType;
    QByteArray body;

    // Throws Json::parse_error when the body is not valid JSON, which one of the fault checks
    // relies on.
    Json json() const { return Json::parse(body.toStdString()); }
};

// The arguments passed by value are kept in the coroutine while it waits, so callers may pass
// temporaries. The network manager is only referenced and has to outlive the task.
QCoro::Task<HttpAnswer> sendRequest(QNetworkAccessManager& network, QByteArray method, QUrl url,
                                    QByteArray body) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/json; charset=utf-8"));
    std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method, body));
    // An error status does not throw here, so refusals with 4xx or 5xx reach the caller with their
    // body like any other answer.
    co_await reply.get();
    // Without an HTTP response the status attribute is unset and converts to 0, so a failed
    // connection cannot pass for a real status.
    co_return HttpAnswer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                         reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(),
                         reply->readAll()};
}

// What one POST gets on the wire: every byte until the server closes the connection or stays
// silent for `quietMs`.
struct WireAnswer {
    QByteArray bytes;
    bool closedByServer = false;

    QByteArray head() const { return bytes.left(bytes.indexOf("\r\n\r\n")); }
    // Stays empty until the blank line that ends the head has arrived, and also while nothing
    // follows it. The offset of 4 skips the two line breaks of that separator.
    QByteArray body() const {
        const auto end = bytes.indexOf("\r\n\r\n");
        return end < 0 ? QByteArray() : bytes.mid(end + 4);
    }
    qsizetype announcedLength() const {
        for (const QByteArray& line : head().split('\n')) {
            // Header names are case-insensitive, hence the lower-case comparison. The prefix is 15
            // characters long, and trimming removes the blank and the carriage return:
            // "Content-Length: 12\r" gives 12.
            if (line.toLower().startsWith("content-length:")) {
                return line.mid(15).trimmed().toLongLong();
            }
        }
        // No length was announced; -1 cannot be confused with an announced length of 0.
        return -1;
    }
};

// Connects and sends one POST of `request` as JSON, by hand, so that the test sees the wire.
void sendPost(QTcpSocket& socket, quint16 port, const QString& path, const Json& request) {
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    EXPECT_TRUE(socket.waitForConnected(5000));
    // Content-Length counts bytes, so the JSON is encoded first and the size is taken from the
    // encoded form, not from a number of characters.
    const QByteArray body = QByteArray::fromStdString(request.dump());
    // There is no Connection header, and HTTP/1.1 keeps connections open by default, so a close
    // seen by the caller is the server's own doing.
    socket.write("POST " + path.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                 "Content-Type: application/json\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
    EXPECT_TRUE(socket.waitForBytesWritten(5000));
}

WireAnswer postOnWire(quint16 port, const QString& path, const Json& request, int quietMs) {
    QTcpSocket socket;
    sendPost(socket, port, path, request);
    WireAnswer answer;
    // The wait fails both when the server closes and when nothing comes for quietMs. An answer
    // that keeps dripping would hold this loop for as long as it lasts, so the trickle check uses
    // postOnWireUntil.
    while (socket.waitForReadyRead(quietMs)) {
        answer.bytes += socket.readAll();
    }
    answer.bytes += socket.readAll();
    // The state tells apart the two ways in which the loop can end: a close or mere silence.
    answer.closedByServer = socket.state() != QAbstractSocket::ConnectedState;
    return answer;
}

// What one POST gets on the wire until `enough` holds for it, the server closes the connection,
// or a minute has passed.
template <class Enough>
WireAnswer postOnWireUntil(quint16 port, const QString& path, const Json& request, Enough enough) {
    QTcpSocket socket;
    sendPost(socket, port, path, request);
    WireAnswer answer;
    const QDeadlineTimer deadline(std::chrono::minutes(1));
    while (!enough(answer) && socket.state() == QAbstractSocket::ConnectedState &&
           !deadline.hasExpired()) {
        // Each wait lasts at most a second, or less when the deadline is nearer, so a silent
        // server cannot hold the loop past the minute.
        socket.waitForReadyRead(static_cast<int>(std::min<qint64>(deadline.remainingTime(), 1000)));
        answer.bytes += socket.readAll();
    }
    // The loop may also have ended by a close or by the deadline. This check turns both into a
    // failure that shows the bytes received so far.
    EXPECT_TRUE(enough(answer)) << answer.bytes.toStdString();
    answer.closedByServer = socket.state() != QAbstractSocket::ConnectedState;
    return answer;
}

void writeJson(const QString& path, const Json& content) {
    // Creates missing parent folders, which the first file below scopes needs.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(content.dump()));
}

// Each test gets its own folder and server, so tests that delete or damage data files cannot
// disturb one another.
class StandInServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(_source.isValid());
        const QString dir = _source.path();
        writeJson(dir + "/catalog.json", catalogPayload);
        for (const auto& [id, payload] : scopePayloads) {
            writeJson(dir + QStringLiteral("/scopes/%1.json").arg(id), payload);
        }
        ASSERT_TRUE(QFile::copy(QStringLiteral(VEYRA_SAMPLE_DATA_DIR "/accounts.json"),
                                dir + "/accounts.json"));
        StandInServer::Options options;
        options.dataDir = dir;
        server = StandInServer::start(options);
    }

    QUrl url(const QString& path) const {
        QUrl address = server->baseUrl();
        // setPath replaces the whole path and keeps the scheme, host and port, which is where the
        // running server is found.
        address.setPath(path);
        return address;
    }

    HttpAnswer post(const QString& path, const QByteArray& body) {
        // waitFor runs an event loop until the task is done, so the request completes although the
        // test itself is plain sequential code.
        return QCoro::waitFor(sendRequest(network, "POST", url(path), body));
    }
    // Raw text has to be wrapped in QByteArray by the caller, since a bare literal could convert
    // to either parameter type.
    HttpAnswer post(const QString& path, const Json& body) {
        return post(path, QByteArray::fromStdString(body.dump()));
    }

    quint16 port() const { return static_cast<quint16>(server->baseUrl().port()); }

    // Declared first and therefore destroyed last, so the folder is still there while the server
    // shuts down.
    QTemporaryDir _source;
    QNetworkAccessManager network;
    std::unique_ptr<StandInServer> server;
};

TEST_F(StandInServerTest, CatalogAcceptsTheAccountAndRefusesOtherCredentials) {
    const HttpAnswer accepted = post(catalogPath, demoLogin);
    EXPECT_EQ(accepted.status, 200);
    EXPECT_TRUE(accepted.contentType.startsWith("application/json"));
    Json expected = {{"valid", true}};
    expected.update(catalogPayload);
    // ordered_json keeps its members in order and compares them in that order, so this also checks
    // their sequence.
    EXPECT_EQ(accepted.json(), expected);
    EXPECT_EQ(accepted.json().begin().key(), "valid");

    // A wrong password and an unknown name must give the same answer, so a caller cannot tell
    // which part was wrong. The third login differs from the real one by a trailing blank only,
    // which must not be trimmed away.
    for (const Json& login : {Json{{"username", "demo"}, {"password", "veyra2027"}},
                              Json{{"username", "nobody"}, {"password", "veyra2026"}},
                              Json{{"username", "demo "}, {"password", "veyra2026"}}}) {
        const HttpAnswer refused = post(catalogPath, login);
        EXPECT_EQ(refused.json(), (Json{{"valid", false},
                                        {"message", "账号或密码错误"},
                                        {"reason", "invalid_credentials"}}))
            << login.dump();
    }
}

TEST_F(StandInServerTest, UnusableDataFilesAreRefusedAsServerFaults) {
    // The file is removed while the server is running, so the answer shows that a missing catalog
    // is noticed at the time of the request.
    QFile::remove(server->dataDir() + "/catalog.json");
    const HttpAnswer noCatalog = post(catalogPath, demoLogin);
    EXPECT_EQ(noCatalog.status, 500);
    EXPECT_EQ(noCatalog.json().at("valid"), false);
    EXPECT_EQ(noCatalog.json().at("reason"), "server_data_error");

    QFile scope(server->dataDir() + "/scopes/16.json");
    ASSERT_TRUE(scope.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // This file stops in the middle of its JSON, while the one for scope 17 is valid JSON but an
    // array instead of an object. Both must give the same refusal.
    scope.write("{\"data\": [");
    // Closing writes out the buffered text, which the server would otherwise not find in the file.
    scope.close();
    server->writeDataFile(QStringLiteral("scopes/17.json"), Json::array());
    for (const int id : {16, 17}) {
        const HttpAnswer broken = post(byScopePath, byScopeRequest(id));
        EXPECT_EQ(broken.status, 500);
        EXPECT_EQ(broken.json().at("reason"), "server_data_error");
    }
}

TEST_F(StandInServerTest, ByScopeServesEachScopePayloadBehindTheSuccessFlag) {
    for (const auto& [id, payload] : scopePayloads) {
        Json request = byScopeRequest(id);
        // The name does not belong to any of the scopes. The id alone selects the payload.
        request["practice_scope_name"] = "任意名称";
        const HttpAnswer answer = post(byScopePath, request);
        EXPECT_EQ(answer.status, 200);
        Json expected = {{"authorized", true}};
        expected.update(payload);
        EXPECT_EQ(answer.json(), expected) << id;
    }
}

TEST_F(StandInServerTest, ByScopeRefusesBadCredentialsUnknownScopesAndMalformedRequests) {
    struct Case {
        QByteArray body;
        int status;
        const char* reason;
    };
    const auto dump = [](const Json& value) { return QByteArray::fromStdString(value.dump()); };
    Json wrongPassword = byScopeRequest(16);
    wrongPassword["password"] = "nope";
    // Other tests leave out the scope name, so it is optional; when it is present it has to be a
    // string.
    Json numericName = byScopeRequest(16);
    numericName["practice_scope_name"] = 16;
    // Well-formed requests that are turned down, for a wrong password or an unknown scope, keep
    // status 200. Requests of the wrong shape get 400, with a separate reason when only the scope
    // id is at fault. The byte 0xff in the last row can never occur in valid UTF-8.
    const std::vector<Case> cases = {
        {dump(wrongPassword), 200, "invalid_credentials"},
        {dump(byScopeRequest(99)), 200, "scope_not_found"},
        {dump(demoLogin), 400, "invalid_scope_id"},
        {dump(byScopeRequest("16")), 400, "invalid_scope_id"},
        {dump(byScopeRequest(16.5)), 400, "invalid_scope_id"},
        {dump(byScopeRequest(nullptr)), 400, "invalid_scope_id"},
        {"not json", 400, "bad_request"},
        {"", 400, "bad_request"},
        {"[1, 2]", 400, "bad_request"},
        {R"({"username": 7, "password": "veyra2026", "practice_scope_id": 16})", 400,
         "bad_request"},
        {R"({"username": "demo", "practice_scope_id": 16})", 400, "bad_request"},
        {dump(numericName), 400, "bad_request"},
        {"{\"username\": \"demo\xff\", \"password\": \"x\"}", 400, "bad_request"},
    };
    for (const Case& c : cases) {
        const HttpAnswer answer = post(byScopePath, c.body);
        EXPECT_EQ(answer.status, c.status) << c.body.toStdString();
        const Json envelope = answer.json();
        EXPECT_EQ(envelope.at("authorized"), false) << c.body.toStdString();
        EXPECT_TRUE(envelope.at("message").is_string());
        EXPECT_EQ(envelope.at("reason"), c.reason) << c.body.toStdString();
    }
}

TEST_F(StandInServerTest, ScopeIdsNeverReachTheFileSystemAsText) {
    // Files a crafted id might reach if it were used as a path.
    writeJson(server->dataDir() + "/scopes/abc.json", Json{{"questions", Json::array()}});
    // With this file in place, an id of "16 " that was pasted into a path would find data, and the
    // test would notice.
    writeJson(server->dataDir() + "/scopes/16 .json", Json{{"questions", Json::array()}});
    // The JSON type decides, not the value: "16" in any disguise is a string, and 16.0 is a
    // floating-point number, so neither is accepted as an id.
    for (const Json& id : {Json("../accounts"), Json("abc"), Json("16 "), Json("16/../16"),
                           Json("16.json"), Json::array({16}), Json{{"id", 16}}, Json(16.0)}) {
        const HttpAnswer answer = post(byScopePath, byScopeRequest(id));
        EXPECT_EQ(answer.json().at("reason"), "invalid_scope_id") << id.dump();
    }
    // Any integer is a valid id, even a negative one or the largest unsigned 64-bit value. These
    // have no data file, so they fail as unknown scopes and not as malformed requests.
    for (const Json& id : {Json(-1), Json(18446744073709551615ULL), Json(0)}) {
        const HttpAnswer answer = post(byScopePath, byScopeRequest(id));
        EXPECT_EQ(answer.json().at("reason"), "scope_not_found") << id.dump();
    }
    // The canonical number is what names the file: 016 is not JSON, but 16 is found however
    // it was written in the request.
    EXPECT_EQ(post(byScopePath, QByteArray(R"({"username":"demo","password":"veyra2026",
        "practice_scope_id":16})"))
                  .json()
                  .at("authorized"),
              true);
}

// Bodies within the size limit that nest half a million levels deep, the nesting before the
// credentials or after them: reading them must not follow the nesting on a worker's stack.
TEST_F(StandInServerTest, DeeplyNestedBodiesAreAnsweredLikeAnyOther) {
    // Half a million opening and as many closing brackets take 1,000,000 bytes. The limit is
    // 1,048,576, which leaves room for the credentials.
    const int depth = 500000;
    const QByteArray deep = QByteArray(depth, '[') + QByteArray(depth, ']');
    const QByteArray credentials = R"("username":"demo","password":"veyra2026")";
    const QByteArray first = "{\"deep\":" + deep + "," + credentials + "}";
    const QByteArray last = "{" + credentials + ",\"practice_scope_id\":16,\"deep\":" + deep + "}";
    // Confirms the premise of the test: a larger body would be refused for its size and its
    // nesting would never matter.
    ASSERT_LT(first.size(), 1024 * 1024);
    EXPECT_EQ(post(catalogPath, first).json().at("valid"), true);
    EXPECT_EQ(post(byScopePath, last).json().at("authorized"), true);
    // And the server still serves.
    EXPECT_EQ(post(catalogPath, demoLogin).status, 200);
}

TEST_F(StandInServerTest, OversizedBodiesOtherPathsAndMethodsGetJsonRefusals) {
    Json huge = demoLogin;
    // The padding alone is one byte over the limit, so the result does not depend on the length of
    // the other members.
    huge["padding"] = std::string(1024 * 1024 + 1, 'x');
    const HttpAnswer tooLarge = post(catalogPath, huge);
    EXPECT_EQ(tooLarge.status, 413);
    EXPECT_EQ(tooLarge.json().at("valid"), false);
    EXPECT_EQ(tooLarge.json().at("reason"), "payload_too_large");

    // The known path still selects the envelope, so the refusal carries the by-scope flag, while
    // the oversized catalog request above got the catalog's.
    const HttpAnswer wrongMethod =
        QCoro::waitFor(sendRequest(network, "GET", url(byScopePath), {}));
    EXPECT_EQ(wrongMethod.status, 405);
    EXPECT_EQ(wrongMethod.json().at("authorized"), false);
    EXPECT_EQ(wrongMethod.json().at("reason"), "method_not_allowed");

    const HttpAnswer unknown = post(QStringLiteral("/corvane/api/client/other/"), demoLogin);
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.json().at("reason"), "not_found");
    // The endpoint paths end with a slash; without it they are unknown.
    EXPECT_EQ(post(QStringLiteral("/corvane/api/client/question-bank-catalog"), demoLogin).status,
              404);
}

TEST_F(StandInServerTest, CountsEveryPostPerEndpoint) {
    EXPECT_EQ(server->requestCount(QStringLiteral("catalog")), 0);
    post(catalogPath, demoLogin);
    post(catalogPath, QByteArray("oops"));
    // A fault changes the answer but not the count, so this request must still appear under
    // by_scope.
    server->setFaults({{"scopes", {{"16", {{"mode", "html"}}}}}});
    post(byScopePath, byScopeRequest(16));
    QCoro::waitFor(sendRequest(network, "GET", url(catalogPath), {}));
    post(QStringLiteral("/elsewhere/"), demoLogin);
    Json huge = demoLogin;
    // The limit is used up by the padding itself, and the login members push the body over it.
    huge["padding"] = std::string(1024 * 1024, 'x');
    EXPECT_EQ(post(catalogPath, huge).status, 413);
    // The good login, the unreadable body and the oversized body are counted. The GET and the POST
    // to another path are not.
    EXPECT_EQ(server->requestCount(QStringLiteral("catalog")), 3);
    EXPECT_EQ(server->requestCount(QStringLiteral("by_scope")), 1);
}

TEST_F(StandInServerTest, FaultsShapeTheHttpAnswer) {
    // This is the text the server should send for scope 16 when nothing interferes, with the flag
    // first, so that faults which keep the body can be compared byte for byte.
    const std::string scopeBody = [] {
        Json body = {{"authorized", true}};
        body.update(scopePayloads.front().second);
        return body.dump();
    }();
    struct Case {
        Json fault;
        int status;
        std::function<void(const HttpAnswer&)> check;
    };
    const std::vector<Case> cases = {
        {{{"mode", "html"}},
         502,
         [](const HttpAnswer& a) {
             EXPECT_TRUE(a.contentType.startsWith("text/html"));
             EXPECT_TRUE(a.body.startsWith("<!DOCTYPE html>"));
         }},
        {{{"mode", "array"}},
         200,
         [&](const HttpAnswer& a) { EXPECT_EQ(a.json(), Json::array({Json::parse(scopeBody)})); }},
        {{{"mode", "invalid-utf8"}},
         200,
         [](const HttpAnswer& a) {
             // The parser rejects the invalid bytes, while the search in the next line shows that
             // the body is otherwise an ordinary success answer.
             EXPECT_THROW(a.json(), Json::parse_error);
             EXPECT_TRUE(a.body.contains("\"authorized\":true"));
         }},
        {{{"mode", "status-500-valid"}},
         500,
         [&](const HttpAnswer& a) { EXPECT_EQ(a.body.toStdString(), scopeBody); }},
        {{{"mode", "refuse"}, {"message", 123}},
         200,
         [](const HttpAnswer& a) {
             // The message keeps its JSON type, and the missing reason is not filled in. The
             // client tests depend on that to provoke odd refusals.
             EXPECT_EQ(a.json(), (Json{{"authorized", false}, {"message", 123}}));
         }},
        {{{"mode", "refuse"}, {"message", "维护中"}, {"reason", Json::array({1})}},
         200,
         [](const HttpAnswer& a) {
             EXPECT_EQ(a.json(), (Json{{"authorized", false},
                                       {"message", "维护中"},
                                       {"reason", Json::array({1})}}));
         }},
        {{{"mode", "refuse"}},
         200,
         [](const HttpAnswer& a) {
             EXPECT_EQ(a.json(), (Json{{"authorized", false}}));
         }},
    };
    for (const Case& c : cases) {
        // Each round replaces the previous fault, and the key has to match the scope requested
        // below.
        server->setFaults({{"scopes", {{"16", c.fault}}}});
        const HttpAnswer answer = post(byScopePath, byScopeRequest(16));
        EXPECT_EQ(answer.status, c.status) << c.fault.dump();
        c.check(answer);
    }
}

TEST_F(StandInServerTest, FaultsFollowTheAccountAndTheScopeAndTheLatestFile) {
    const Json refuse = {{"mode", "refuse"}, {"message", "账号停用"}, {"reason", "disabled"}};
    const Json html = {{"mode", "html"}};
    server->setFaults({{"accounts", {{"demo", refuse}}}, {"scopes", {{"17", html}}}});
    // The account's fault covers both endpoints, wins over the scope's and ignores the password.
    EXPECT_EQ(post(catalogPath, demoLogin).json(),
              (Json{{"valid", false}, {"message", "账号停用"}, {"reason", "disabled"}}));
    Json wrongPassword = byScopeRequest(17);
    wrongPassword["password"] = "nope";
    // Three answers compete for this request: the account's refusal, the HTML page of scope 17 and
    // the wrong password. The reason disabled shows that the account's fault came first.
    EXPECT_EQ(post(byScopePath, wrongPassword).json().at("reason"), "disabled");

    server->addAccount(QStringLiteral("other"), QStringLiteral("secret"));
    const Json other = {{"username", "other"}, {"password", "secret"}};
    EXPECT_EQ(post(catalogPath, other).json().at("valid"), true);
    Json otherScope = other;
    otherScope["practice_scope_id"] = 17;
    // The new account has no fault of its own, so the one for scope 17 now shows, with the status
    // of the HTML page. Scope 16 has none and is served normally.
    EXPECT_EQ(post(byScopePath, otherScope).status, 502);
    otherScope["practice_scope_id"] = 16;
    EXPECT_EQ(post(byScopePath, otherScope).json().at("authorized"), true);

    server->setFaults(Json::object());
    EXPECT_EQ(post(catalogPath, demoLogin).json().at("valid"), true);
    // A missing fault file must mean the same as an empty one: no faults.
    QFile::remove(server->dataDir() + "/faults.json");
    EXPECT_EQ(post(byScopePath, byScopeRequest(17)).json().at("authorized"), true);
}

TEST_F(StandInServerTest, ConnectionFaultsMisbehaveOnTheWire) {
    // Every scope gets its own fault, so one set serves the three checks without being changed in
    // between.
    server->setFaults({{"scopes",
                        {{"16", {{"mode", "close-before-response"}}},
                         {"17", {{"mode", "close-mid-body"}}},
                         {"18", {{"mode", "trickle"}}}}}});

    // Five seconds is only the limit for silence. The server should close well before that,
    // without having sent a byte.
    const WireAnswer closed = postOnWire(port(), byScopePath, byScopeRequest(16), 5000);
    EXPECT_TRUE(closed.closedByServer);
    EXPECT_TRUE(closed.bytes.isEmpty()) << closed.bytes.toStdString();

    const WireAnswer cut = postOnWire(port(), byScopePath, byScopeRequest(17), 5000);
    EXPECT_TRUE(cut.closedByServer);
    EXPECT_TRUE(cut.head().startsWith("HTTP/1.1 200"));
    EXPECT_GT(cut.announcedLength(), 0);
    EXPECT_FALSE(cut.body().isEmpty());
    // The head promises the full length and the connection ends before it is reached, which is how
    // a client can recognise the cut.
    EXPECT_LT(cut.body().size(), cut.announcedLength());

    // A trickle sends its head and a first piece at once and the rest over minutes: once the
    // first piece is in, the answer is still open and incomplete.
    const WireAnswer trickle =
        postOnWireUntil(port(), byScopePath, byScopeRequest(18),
                        [](const WireAnswer& answer) { return !answer.body().isEmpty(); });
    EXPECT_FALSE(trickle.closedByServer);
    EXPECT_TRUE(trickle.head().startsWith("HTTP/1.1 200"));
    EXPECT_LT(trickle.body().size(), trickle.announcedLength());
    Json whole = {{"authorized", true}};
    whole.update(scopePayloads[2].second);
    // The head announces the size of the complete answer for scope 18 from the start, even though
    // only a piece has arrived.
    EXPECT_EQ(trickle.announcedLength(), static_cast<qsizetype>(whole.dump().size()));
    // The piece must be the true beginning of that answer and not filler bytes.
    EXPECT_TRUE(QByteArray::fromStdString(whole.dump()).startsWith(trickle.body()));
}

TEST_F(StandInServerTest, StalledConnectionsStaySilentWithoutBlockingOthersOrTheStop) {
    // The fault is tied to the demo account, so a second account can show whether the server still
    // works beside the stalled request.
    server->setFaults({{"accounts", {{"demo", {{"mode", "stall"}}}}}});
    QTcpSocket stalled;
    stalled.connectToHost(QStringLiteral("127.0.0.1"), port());
    ASSERT_TRUE(stalled.waitForConnected(5000));
    const QByteArray body = QByteArray::fromStdString(demoLogin.dump());
    stalled.write("POST " + catalogPath.toUtf8() + " HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
    // The request must be on its way before the other account asks, or the two would not overlap.
    ASSERT_TRUE(stalled.waitForBytesWritten(5000));

    // Meanwhile another account is served.
    server->addAccount(QStringLiteral("other"), QStringLiteral("secret"));
    EXPECT_EQ(
        post(catalogPath, Json{{"username", "other"}, {"password", "secret"}}).json().at("valid"),
        true);
    // This wait would also fail on a closed connection, so the state and the empty buffer are
    // checked as well to prove a silent, open one.
    EXPECT_FALSE(stalled.waitForReadyRead(200));
    EXPECT_EQ(stalled.state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(stalled.bytesAvailable(), 0);

    // A stop does not wait for the stall's bound.
    EXPECT_EQ(server->terminate(), 0);
}

TEST_F(StandInServerTest, AddAccountStoresOnlyAHash) {
    server->addAccount(QStringLiteral("张三"), QStringLiteral("pass word 密码"));
    QFile file(server->dataDir() + "/accounts.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // Looks for the ASCII part only, because that part would appear unchanged however the other
    // characters were written to the file.
    EXPECT_FALSE(content.contains("pass word"));
    const Json accounts = Json::parse(content.toStdString()).at("accounts");
    // This prefix marks an encoded Argon2id hash, so the stored text is recognisable as a hash and
    // not merely different from the password.
    EXPECT_TRUE(accounts.at("张三").get<std::string>().starts_with("$argon2id$"));
    // Adding an account must keep those already in the file.
    EXPECT_TRUE(accounts.contains("demo"));

    EXPECT_EQ(post(catalogPath, Json{{"username", "张三"}, {"password", "pass word 密码"}})
                  .json()
                  .at("valid"),
              true);
    // The first words alone must fail, which shows that the part after them counts too.
    EXPECT_EQ(
        post(catalogPath, Json{{"username", "张三"}, {"password", "pass word"}}).json().at("valid"),
        false);
    // Replacing the password takes effect on the next request.
    server->addAccount(QStringLiteral("张三"), QStringLiteral("new"));
    // The former password must stop working once it has been replaced.
    EXPECT_EQ(post(catalogPath, Json{{"username", "张三"}, {"password", "pass word 密码"}})
                  .json()
                  .at("valid"),
              false);
}

// Every question list of a by-scope payload, wherever the client looks for one.
std::vector<Json> questionLists(const Json& payload) {
    // Looks at the payload itself and at the objects one level below it. For
    // {"data":{"professional_questions":[...]}} the holders are the payload and its data member,
    // and one list is found. A payload with lists under several names yields all of them.
    std::vector<Json> lists;
    // These pointers refer into the caller's payload and are used only during this call. The
    // returned lists are copies.
    std::vector<const Json*> holders{&payload};
    for (const char* nested : {"data", "result", "payload"}) {
        // Only an object can hold named lists; a member of another type is skipped.
        if (payload.contains(nested) && payload.at(nested).is_object()) {
            holders.push_back(&payload.at(nested));
        }
    }
    for (const Json* holder : holders) {
        for (const char* name :
             {"professional_questions", "professionalQuestions", "legal_knowledge_questions",
              "legalKnowledgeQuestions", "legal_questions", "legalKnowledgeQuestion", "questions",
              "question_list", "items"}) {
            if (holder->contains(name)) {
                lists.push_back(holder->at(name));
            }
        }
    }
    return lists;
}

// The catalog followed by every scope's answer, as served by a synthetic server.
std::vector<QByteArray> syntheticBodies(int questions, quint64 seed) {
    // The folder is empty when the server starts, so the catalog and the questions can only come
    // from the count and the seed given below.
    QTemporaryDir empty;
    StandInServer::Options options;
    options.dataDir = empty.path();
    options.synthetic = questions;
    options.seed = seed;
    const auto server = StandInServer::start(options);
    QNetworkAccessManager network;
    QUrl address = server->baseUrl();
    address.setPath(catalogPath);
    // The bodies are kept as raw bytes, so two runs can be compared exactly. Entry 0 is the
    // catalog and entry i the answer for scope 1000 + i, 41 entries in total.
    std::vector<QByteArray> bodies{
        QCoro::waitFor(
            sendRequest(network, "POST", address, QByteArray::fromStdString(demoLogin.dump())))
            .body};
    address.setPath(byScopePath);
    for (int id = 1001; id <= 1040; ++id) {
        bodies.push_back(
            QCoro::waitFor(sendRequest(network, "POST", address,
                                       QByteArray::fromStdString(byScopeRequest(id).dump())))
                .body);
    }
    return bodies;
}

// The count the synthetic server announces is what the client's reload of every scope loads, as
// the reload benchmark relies on.
TEST(StandInServerSynthetic, SaysHowManyQuestionsAReloadOfEveryScopeLoads) {
    QTemporaryDir empty;
    StandInServer::Options options;
    options.dataDir = empty.path();
    options.synthetic = 3000;
    options.seed = 5;
    const auto server = StandInServer::start(options);
    // The pattern is anchored at both ends, so extra text in the line makes the match fail.
    static const QRegularExpression announced(
        QStringLiteral("^synthetic bank: (\\d+) questions a client can read$"));
    const auto match = announced.match(server->nextOutputLine());
    ASSERT_TRUE(match.hasMatch());
    const qsizetype readable = match.captured(1).toLongLong();

    QNetworkAccessManager network;
    QUrl address = server->baseUrl();
    address.setPath(byScopePath);
    QuestionBankReload reload;
    QStringList scopeIds;
    for (int id = 1001; id <= 1040; ++id) {
        const HttpAnswer answer = QCoro::waitFor(sendRequest(
            network, "POST", address, QByteArray::fromStdString(byScopeRequest(id).dump())));
        // Stops at the first bad answer, because a missing scope would make the final count
        // meaningless.
        ASSERT_EQ(answer.status, 200);
        scopeIds.append(QString::number(id));
        reload.addScopeResponse(scopeIds.back(), scopeIds.back(),
                                Json::parse(answer.body.toStdString()));
    }
    const QuestionBankReloadResult result = reload.finish(scopeIds);
    // Repeats and unreadable questions exist, so the count is below the questions served.
    EXPECT_LT(readable, 3000);
    // The lower bound limits the losses to less than a tenth of the 3000 questions.
    EXPECT_GT(readable, 2700);
    // Compares the announced number with what the client's own reading code keeps after it has
    // seen every scope.
    EXPECT_EQ(result.bank.questions().size(), readable);
    EXPECT_EQ(result.loadedScopeIds, scopeIds);
}

TEST(StandInServerSynthetic, SameSeedGivesTheSameBytesAndTheCountsAddUp) {
    // Each call starts a new server, so equal bytes mean that the seed alone fixes the content,
    // not some state kept between requests.
    const auto first = syntheticBodies(2000, 7);
    EXPECT_EQ(first, syntheticBodies(2000, 7));
    const auto other = syntheticBodies(2000, 8);
    EXPECT_EQ(other.front(), first.front()) << "the catalog does not depend on the seed";
    EXPECT_NE(other, first);

    const Json catalog = Json::parse(first.front().toStdString());
    EXPECT_EQ(catalog.at("valid"), true);
    std::vector<std::string> scopeIds;
    std::size_t subfieldCount = 0;
    EXPECT_EQ(catalog.at("forensic_categories").size(), 4U);
    for (const Json& category : catalog.at("forensic_categories")) {
        for (const Json& subfield : category.at("subfields")) {
            ++subfieldCount;
            for (const Json& scope : subfield.at("practice_scopes")) {
                const Json& id = scope.at("id");
                // An id may be a number or a string. dump() would put quotes around a string, so
                // strings are read directly, and both forms give 1001 as text.
                scopeIds.push_back(id.is_string() ? id.get<std::string>() : id.dump());
                EXPECT_FALSE(scope.at("name").get<std::string>().empty());
            }
        }
    }
    EXPECT_EQ(subfieldCount, 10U);
    std::vector<std::string> expectedIds;
    for (int id = 1001; id <= 1040; ++id) {
        expectedIds.push_back(std::to_string(id));
    }
    // Comparing the whole list checks the order as well, and that no id is missing or listed
    // twice.
    EXPECT_EQ(scopeIds, expectedIds);

    std::size_t total = 0;
    std::size_t withoutId = 0;
    std::set<std::string> seenIds;
    std::size_t repeated = 0;
    // Starts at 1 because entry 0 is the catalog, which has no questions.
    for (std::size_t i = 1; i < first.size(); ++i) {
        const Json answer = Json::parse(first[i].toStdString());
        ASSERT_EQ(answer.at("authorized"), true);
        for (const Json& list : questionLists(answer)) {
            total += list.size();
            for (const Json& question : list) {
                // Takes the first of the three id names that is present. dump() keeps the type
                // visible, so the number 5 and the string "5" count as different ids. Without any
                // of the names the text stays empty.
                const auto id = question.contains("id") ? question.at("id").dump()
                                : question.contains("question_id")
                                    ? question.at("question_id").dump()
                                : question.contains("pk") ? question.at("pk").dump()
                                                          : std::string();
                withoutId += id.empty();
                // insert reports false for an id that is already in the set, so only later
                // occurrences count: the ids 4, 4, 4 add 2. Questions without an id are left out,
                // or they would all look like repeats of one another.
                repeated += !id.empty() && !seenIds.insert(id).second;
            }
        }
    }
    // The requested number covers every question served, including repeats and those without an
    // id.
    EXPECT_EQ(total, 2000U);
    EXPECT_GT(withoutId, 0U);
    EXPECT_GT(repeated, 0U);
}

TEST(StandInServerProcess, StatisticsExistOnlyInTestMode) {
    QTemporaryDir empty;
    QProcess process;
    // Starts the binary directly with just a port and a folder. Port 0 lets the system pick a free
    // port, which the server then prints.
    process.start(
        QStringLiteral(VEYRA_SERVER_BINARY),
        {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), empty.path()});
    ASSERT_TRUE(process.waitForStarted(5000));
    // Output may arrive in pieces, so this waits until a complete line is there. A server that
    // exits or stays silent ends the test here.
    while (!process.canReadLine()) {
        ASSERT_TRUE(process.waitForReadyRead(60000));
    }
    const QString line = QString::fromUtf8(process.readLine()).trimmed();
    ASSERT_TRUE(line.startsWith(QStringLiteral("listening on http://127.0.0.1:")))
        << line.toStdString();
    QNetworkAccessManager network;
    // The text "listening on " is 13 characters long, so what remains is the address with the
    // chosen port.
    const QUrl stats(line.mid(13) + QStringLiteral("/__stats"));
    EXPECT_EQ(QCoro::waitFor(sendRequest(network, "GET", stats, {})).status, 404);
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(10000));
    // Both checks are needed: the first rules out that the request to stop killed the process, the
    // second that it ended with an error.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

} // namespace
} // namespace veyra
