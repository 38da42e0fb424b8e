/*
 * Checks the JSON bodies sent to the two question bank endpoints by parsing them back and
 * comparing member names and values. The catalog body holds the credentials; the by-scope body
 * adds a scope id and, unless it is blank, a scope name.
 */
#include "services/question_bank_by_scope_api.h"
#include "services/question_bank_catalog_api.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <vector>

using veyra::Json;

namespace {

// Collects the names in iteration order. The expected lists put username before password, which is
// not alphabetical, so they pin the order of the members too.
std::vector<std::string> memberNames(const Json& object) {
    std::vector<std::string> names;
    for (const auto& [key, value] : object.items()) {
        names.push_back(key);
    }
    return names;
}

} // namespace

TEST(ApiRequestBody, CatalogCarriesAccountAndPasswordUnchanged) {
    // The spaces around the name must survive, since credentials are not trimmed; the quote and
    // backslash check that escaping is undone exactly by parsing.
    const QByteArray body = veyra::questionBankCatalogRequestBody(QStringLiteral(" 用户 "),
                                                                  QStringLiteral("p\"w\\ 密码"));
    const Json parsed = Json::parse(body.toStdString());
    EXPECT_EQ(memberNames(parsed), (std::vector<std::string>{"username", "password"}));
    EXPECT_EQ(parsed.at("username"), " 用户 ");
    EXPECT_EQ(parsed.at("password"), "p\"w\\ 密码");
    EXPECT_TRUE(body.contains(QStringLiteral("用户").toUtf8())) << "UTF-8 text, not escapes";
}

TEST(ApiRequestBody, ByScopeSendsTheIdAsAnIntegerAndTheTrimmedName) {
    // The id is 2^53 + 1, which a double cannot hold: passing through one would give
    // 9007199254740992. The name is wrapped in an ideographic space, a byte order mark and a plain
    // space, all of which must be trimmed.
    const Json parsed =
        Json::parse(veyra::questionBankByScopeRequestBody(
                        QStringLiteral("demo"), QStringLiteral("pw"), 9007199254740993LL,
                        QString::fromUtf8("\u3000法医病理\ufeff "))
                        .toStdString());
    EXPECT_EQ(memberNames(parsed),
              (std::vector<std::string>{"username", "password", "practice_scope_id",
                                        "practice_scope_name"}));
    EXPECT_TRUE(parsed.at("practice_scope_id").is_number_integer());
    EXPECT_EQ(parsed.at("practice_scope_id").get<std::int64_t>(), 9007199254740993LL);
    EXPECT_EQ(parsed.at("practice_scope_name"), "法医病理");
}

TEST(ApiRequestBody, ByScopeLeavesOutABlankName) {
    // A null string, plain spaces and a mix of Unicode spaces are all blank, and the member is
    // then absent rather than empty. The negative id shows that the sign passes through.
    for (const QString& blank :
         {QString(), QStringLiteral("   "), QString::fromUtf8("\t\u3000\u00a0\ufeff\n")}) {
        const Json parsed = Json::parse(veyra::questionBankByScopeRequestBody(
                                            QStringLiteral("demo"), QStringLiteral("pw"), -3, blank)
                                            .toStdString());
        EXPECT_EQ(memberNames(parsed),
                  (std::vector<std::string>{"username", "password", "practice_scope_id"}));
        EXPECT_EQ(parsed.at("practice_scope_id"), -3);
    }
}
