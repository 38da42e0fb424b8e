/*
 * Checks how a server reply is judged a success or a refusal, and how the exceptions for failed
 * calls present their texts. The judge gets the parsed body, the name of the operation's flag
 * member and a default message; an empty result means success, otherwise the refusal carries a
 * message and an optional reason. The exception tests construct their objects directly and do not
 * pass through the judge.
 */
#include "services/api_envelope.h"
#include "services/api_exceptions.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using veyra::ApiRefusal;
using veyra::Json;

namespace {

const QString catalogDefault = QStringLiteral("请求失败");

// Judges a body as the catalog operation would, with "valid" as the flag; no value means the reply
// was accepted.
std::optional<ApiRefusal> judgeCatalog(const char* body) {
    return veyra::judgeApiEnvelope(Json::parse(body), "valid", catalogDefault);
}

} // namespace

TEST(ApiEnvelope, SucceedsOnlyOnTheLiteralTrue) {
    EXPECT_FALSE(judgeCatalog(R"({"valid": true})").has_value());
    // Once the flag is true, message and reason play no part, wherever they stand in the object.
    EXPECT_FALSE(judgeCatalog(R"({"message": "ignored", "valid": true, "reason": "x"})"));

    // No conversion to a boolean takes place: the text "true", the number 1 and an array around
    // true are refused just like false, null or a missing flag. The last body has only the flag of
    // the other operation. None has a message, so the default appears.
    for (const char* body : {R"({"valid": false})", R"({})", R"({"valid": null})",
                             R"({"valid": "true"})", R"({"valid": 1})", R"({"valid": 1.0})",
                             R"({"valid": [true]})", R"({"authorized": true})"}) {
        const auto refusal = judgeCatalog(body);
        ASSERT_TRUE(refusal.has_value()) << body;
        EXPECT_EQ(refusal->message, catalogDefault) << body;
        EXPECT_FALSE(refusal->reason.has_value()) << body;
    }
}

TEST(ApiEnvelope, ReadsTheFlagMemberOfItsOperation) {
    // Both flags are present and disagree; only the one asked for counts, so "valid": false does
    // not spoil the success.
    const Json byScopeOk = Json::parse(R"({"authorized": true, "valid": false})");
    EXPECT_FALSE(veyra::judgeApiEnvelope(byScopeOk, "authorized", QStringLiteral("拉取题库失败")));

    const auto refusal = veyra::judgeApiEnvelope(Json::parse(R"({"authorized": false})"),
                                                 "authorized", QStringLiteral("拉取题库失败"));
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->message, QStringLiteral("拉取题库失败"));
    EXPECT_FALSE(refusal->reason.has_value());
}

// Text is taken as it is and other values as compact JSON with non-ASCII characters unescaped, so
// {"a": [1, "乙"]} loses just its spaces. A null counts as absent, giving the default message and
// no reason. An empty string counts as present: the message stays empty instead of taking the
// default, and the reason holds an empty text.
TEST(ApiEnvelope, MessageAndReasonAreTextFormsOfAnyType) {
    const struct {
        const char* body;
        QString message;
        std::optional<QString> reason;
    } cases[] = {
        {R"({"valid": false, "message": "账号或密码错误", "reason": "bad_password"})",
         QStringLiteral("账号或密码错误"), QStringLiteral("bad_password")},
        {R"({"valid": false, "message": 123})", QStringLiteral("123"), std::nullopt},
        {R"({"valid": false, "message": 1.5, "reason": 7})", QStringLiteral("1.5"),
         QStringLiteral("7")},
        {R"({"valid": false, "message": true, "reason": false})", QStringLiteral("true"),
         QStringLiteral("false")},
        {R"({"valid": false, "message": {"a": [1, "乙"]}, "reason": [null]})",
         QStringLiteral(R"({"a":[1,"乙"]})"), QStringLiteral("[null]")},
        {R"({"valid": false, "message": null, "reason": null})", catalogDefault, std::nullopt},
        {R"({"valid": false, "message": "", "reason": ""})", QString(), QString()},
    };
    for (const auto& c : cases) {
        const auto refusal = judgeCatalog(c.body);
        ASSERT_TRUE(refusal.has_value()) << c.body;
        EXPECT_EQ(refusal->message, c.message) << c.body;
        EXPECT_EQ(refusal->reason, c.reason) << c.body;
    }
}

// text() puts the reason in parentheses after the message, while message() and what() leave it
// out. An empty reason and a missing one both give the bare message, without empty parentheses.
TEST(ApiExceptions, CatalogTextFormAddsANonEmptyReason) {
    const veyra::CatalogApiException withReason(QStringLiteral("账号已停用"),
                                                QStringLiteral("disabled"));
    EXPECT_EQ(withReason.text(), QStringLiteral("账号已停用 (disabled)"));
    EXPECT_EQ(withReason.message(), QStringLiteral("账号已停用"));
    EXPECT_EQ(withReason.reason(), QStringLiteral("disabled"));
    EXPECT_STREQ(withReason.what(), "账号已停用");

    EXPECT_EQ(veyra::CatalogApiException(QStringLiteral("错误"), QString()).text(),
              QStringLiteral("错误"));
    EXPECT_EQ(veyra::CatalogApiException(QStringLiteral("错误")).text(), QStringLiteral("错误"));
    EXPECT_FALSE(veyra::CatalogApiException(QStringLiteral("错误")).reason().has_value());
}

// what() must return the same text as message() in UTF-8, since it is compared byte for byte with
// the literal.
TEST(ApiExceptions, CarryTheirTexts) {
    const veyra::NetworkCatalogException network(QStringLiteral("网络连接失败，请检查网络"));
    EXPECT_EQ(network.message(), QStringLiteral("网络连接失败，请检查网络"));
    EXPECT_STREQ(network.what(), "网络连接失败，请检查网络");

    const veyra::ByScopeApiException byScope(QStringLiteral("请求超时，请稍后重试"),
                                             QStringLiteral("timeout"));
    EXPECT_EQ(byScope.message(), QStringLiteral("请求超时，请稍后重试"));
    EXPECT_EQ(byScope.reason(), QStringLiteral("timeout"));
    EXPECT_STREQ(byScope.what(), "请求超时，请稍后重试");
    EXPECT_FALSE(veyra::ByScopeApiException(QStringLiteral("x")).reason().has_value());
}
