/*
 * Checks how the outcome of a JSON request is sorted and what the user is told about it. Network
 * errors are split into transport failures, answered HTTP statuses and neither of the two; a body
 * is decoded into an object or a failure with a kind. classifyRequestFailure maps such a kind and
 * its description to a message and a short reason. Address building and the default time limits
 * are checked beside this.
 */
#include "services/app_context.h"
#include "services/json_post.h"
#include "services/request_failure.h"

#include <gtest/gtest.h>

using Kind = veyra::RequestFailure::Kind;

// The kind is looked at before the description, so a format failure that says "timed out" stays
// invalid_json. For Kind::other the description decides, and its case matters: "timed out" gives
// the timeout message, while "Timed Out" matches nothing and ends as unknown, with the description
// appended to the message.
TEST(RequestFailure, ClassifiesInTableOrder) {
    const struct {
        Kind kind;
        QString description;
        QString message;
        QString reason;
    } cases[] = {
        {Kind::transport, QStringLiteral("Connection refused"),
         QStringLiteral("网络连接失败，请检查网络"), QStringLiteral("network")},
        // A transport failure that mentions a timeout is still a network failure.
        {Kind::transport, QStringLiteral("Socket operation timed out"),
         QStringLiteral("网络连接失败，请检查网络"), QStringLiteral("network")},
        {Kind::format, QStringLiteral("parse error"), QStringLiteral("服务器响应格式异常"),
         QStringLiteral("invalid_json")},
        {Kind::format, QStringLiteral("timed out"), QStringLiteral("服务器响应格式异常"),
         QStringLiteral("invalid_json")},
        {Kind::deadline, QString(), QStringLiteral("请求超时，请稍后重试"),
         QStringLiteral("timeout")},
        {Kind::other, QStringLiteral("a TimeoutException happened"),
         QStringLiteral("请求超时，请稍后重试"), QStringLiteral("timeout")},
        {Kind::other, QStringLiteral("the operation timed out"),
         QStringLiteral("请求超时，请稍后重试"), QStringLiteral("timeout")},
        {Kind::other, QStringLiteral("Timed Out"), QStringLiteral("网络异常：Timed Out"),
         QStringLiteral("unknown")},
        {Kind::other, QStringLiteral("the response is a JSON array, not an object"),
         QStringLiteral("网络异常：the response is a JSON array, not an object"),
         QStringLiteral("unknown")},
    };
    for (const auto& c : cases) {
        const veyra::ClassifiedFailure classified =
            veyra::classifyRequestFailure({c.kind, c.description});
        EXPECT_EQ(classified.message, c.message) << c.description.toStdString();
        EXPECT_EQ(classified.reason, c.reason) << c.description.toStdString();
    }
}

TEST(RequestFailure, DecodesOnlyStrictUtf8JsonObjects) {
    const veyra::JsonPostResult object =
        veyra::decodeJsonObjectBody(QByteArrayLiteral(R"({"valid":true,"名":"值"})"));
    ASSERT_FALSE(object.failure.has_value());
    EXPECT_EQ(object.object.at("名"), "值");

    // Text that cannot be decoded or parsed is Kind::format; valid JSON that is not an object is
    // Kind::other. The bytes C0 AF spell "/" in two bytes where one is required, and ED A0 80
    // encodes U+D800, half of a surrogate pair; strict UTF-8 forbids both. 2E7201 and -1e309 lie
    // beyond a double, whose largest value is about 1.8e308.
    const struct {
        QByteArray body;
        Kind kind;
    } failures[] = {
        {QByteArrayLiteral("<html><body>502 Bad Gateway</body></html>"), Kind::format},
        {QByteArray(), Kind::format},
        {QByteArrayLiteral("{\"valid\": true, \"message\": \"\xff\xfe\"}"), Kind::format},
        {QByteArrayLiteral("{\"message\": \"\xc0\xaf\"}"), Kind::format},     // overlong
        {QByteArrayLiteral("{\"message\": \"\xed\xa0\x80\"}"), Kind::format}, // surrogate
        {QByteArrayLiteral("{\"valid\": true} trailing"), Kind::format},
        // Well-formed, but beyond what the client can hold: the JSON library refuses it with
        // an exception of its own, which must not escape.
        {QByteArrayLiteral("{\"valid\": true, \"n\": 2E7201}"), Kind::format},
        {QByteArrayLiteral("{\"valid\": true, \"n\": -1e309}"), Kind::format},
        {QByteArrayLiteral("[{\"valid\": true}]"), Kind::other},
        {QByteArrayLiteral("\"text\""), Kind::other},
        {QByteArrayLiteral("null"), Kind::other},
    };
    for (const auto& c : failures) {
        const veyra::JsonPostResult result = veyra::decodeJsonObjectBody(c.body);
        // Ends the test when no failure is set, because the next line reads through the optional.
        ASSERT_TRUE(result.failure.has_value()) << c.body.toStdString();
        EXPECT_EQ(result.failure->kind, c.kind) << c.body.toStdString();
    }
    // The description names the JSON type that arrived. The classification table uses the same
    // sentence as an unknown failure, so it can reach the user's message.
    EXPECT_EQ(veyra::decodeJsonObjectBody(QByteArrayLiteral("[]")).failure->description,
              QStringLiteral("the response is a JSON array, not an object"));
}

// Both predicates are checked for each error because they are not opposites: the last group
// belongs to neither. Numeric ranges of the Qt enum would not do. ContentReSendError sits among
// the content errors yet counts as transport, and OperationCanceledError sits among the network
// errors yet does not. ProtocolInvalidOperationError is what Qt reports for HTTP status 400, so it
// counts as answered.
TEST(RequestFailure, TransportErrorsAreApartFromAnsweredStatuses) {
    for (const auto error :
         {QNetworkReply::ConnectionRefusedError, QNetworkReply::RemoteHostClosedError,
          QNetworkReply::HostNotFoundError, QNetworkReply::TimeoutError,
          QNetworkReply::SslHandshakeFailedError, QNetworkReply::ContentReSendError,
          QNetworkReply::UnknownNetworkError, QNetworkReply::ProxyConnectionClosedError}) {
        EXPECT_TRUE(veyra::isTransportError(error)) << error;
        EXPECT_FALSE(veyra::isHttpStatusError(error)) << error;
    }
    for (const auto error :
         {QNetworkReply::InternalServerError, QNetworkReply::ContentNotFoundError,
          QNetworkReply::ProtocolInvalidOperationError, QNetworkReply::AuthenticationRequiredError,
          QNetworkReply::ServiceUnavailableError, QNetworkReply::UnknownContentError}) {
        EXPECT_TRUE(veyra::isHttpStatusError(error)) << error;
        EXPECT_FALSE(veyra::isTransportError(error)) << error;
    }
    for (const auto error : {QNetworkReply::NoError, QNetworkReply::OperationCanceledError,
                             QNetworkReply::ProtocolFailure, QNetworkReply::ProtocolUnknownError}) {
        EXPECT_FALSE(veyra::isTransportError(error)) << error;
        EXPECT_FALSE(veyra::isHttpStatusError(error)) << error;
    }
}

// The base keeps its own path, and exactly one slash joins the two parts. Plain QUrl resolution of
// a path that starts with a slash would replace "/base/" instead of extending it.
TEST(RequestFailure, EndpointPathIsAppendedToTheBaseAddress) {
    const QString path = QStringLiteral("/corvane/api/client/question-bank-catalog/");
    EXPECT_EQ(
        veyra::endpointUrl(QUrl(QStringLiteral("http://127.0.0.1:8750")), path),
        QUrl(QStringLiteral("http://127.0.0.1:8750/corvane/api/client/question-bank-catalog/")));
    EXPECT_EQ(
        veyra::endpointUrl(QUrl(QStringLiteral("https://example.test/")), path),
        QUrl(QStringLiteral("https://example.test/corvane/api/client/question-bank-catalog/")));
    EXPECT_EQ(veyra::endpointUrl(QUrl(QStringLiteral("http://h:1/base/")), path),
              QUrl(QStringLiteral("http://h:1/base/corvane/api/client/question-bank-catalog/")));
}

TEST(RequestFailure, DefaultDeadlinesAreThirtyAndFifteenSeconds) {
    using namespace std::chrono_literals;
    // Default-constructed on purpose, so the values checked are those that apply when a caller
    // sets no limits.
    const veyra::TimeLimits limits;
    EXPECT_EQ(limits.catalogRequest, 30s);
    EXPECT_EQ(limits.byScopeRequest, 15s);
}
