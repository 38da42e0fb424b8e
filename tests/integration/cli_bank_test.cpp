#include "data/json_value.h"
#include "services/app_context.h"
#include "services/app_settings_service.h"
#include "services/auth_service.h"
#include "support/raw_question.h"
#include "support/stand_in_server.h"
#include "support/test_app_context.h"
#include "support/tool_process.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

using veyra::Json;

namespace {

using veyra::test::InspectRun;
using veyra::test::rawQuestion;
using veyra::test::runInspect;

// The dash makes the command read standard input. The size is passed explicitly, so the byte array
// takes the whole dumped text and does not depend on a terminating zero.
InspectRun runBankFile(const Json& entries) {
    const std::string text = entries.dump();
    return runInspect({QStringLiteral("bank"), QStringLiteral("-")},
                      QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

Json parseOutput(const QByteArray& out) {
    return Json::parse(out.cbegin(), out.cend());
}

// Keeps the printed order, so a comparison with a literal list checks the order of the bank as
// well as its content. A question without a string id throws and fails the test.
std::vector<std::string> idsOf(const Json& questions) {
    std::vector<std::string> ids;
    for (const Json& question : questions) {
        ids.push_back(question.at("id").get<std::string>());
    }
    return ids;
}

} // namespace

TEST(InspectBank, RunsTheReloadOverScopeEntries) {
    // One entry for each outcome: 16 loads from two places in its response, abc is not a usable
    // id, 17 carries an error instead of a response, 18 repeats the professional question of 16,
    // and 19 is authorized but has no questions.
    const Json entries = Json::array({
        {{"scopeId", "16"},
         {"title", "人体损伤程度鉴定"},
         {"response",
          {{"authorized", true},
           {"legal_questions", Json::array({rawQuestion(2, "法")})},
           {"data", {{"professional_questions", Json::array({rawQuestion(1, "专")})}}}}}},
        {{"scopeId", "abc"}, {"title", nullptr}, {"response", Json::object()}},
        {{"scopeId", "17"}, {"title", "法医病理鉴定"}, {"error", "请求超时，请稍后重试"}},
        {{"scopeId", "18"},
         {"title", nullptr},
         {"response", {{"questions", Json::array({rawQuestion(1, "专")})}}}},
        {{"scopeId", "19"}, {"title", "法医物证鉴定"}, {"response", {{"authorized", true}}}},
    });
    const InspectRun run = runBankFile(entries);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const Json output = parseOutput(run.out);
    // The professional question comes first although it is nested under data and the legal one is
    // not. Scope 18 adds no 18_1, because its question has the same content as 16_1 and is dropped
    // as a duplicate.
    EXPECT_EQ(idsOf(output.at("questions")), (std::vector<std::string>{"16_1", "16_2"}));
    EXPECT_EQ(output.at("questions").at(0).at("number"), 1);
    EXPECT_EQ(output.at("questions").at(1).at("subject"), "legal");
    EXPECT_TRUE(output.at("questions").at(0).contains("dedupeKey"));
    // One line for each scope that gave a problem, in input order. The line starts with the title
    // where the scope is named, and scope 18 gets none: losing its question to deduplication is
    // not reported.
    EXPECT_EQ(output.at("loadMessage"), "执业范围 ID 无效（请选执业范围叶子项）：abc\n"
                                        "法医病理鉴定：请求超时，请稍后重试\n"
                                        "法医物证鉴定：该执业范围暂无试题");
    // Once the bank holds a question, the failed, invalid and empty scopes count as loaded too.
    EXPECT_EQ(output.at("loadedScopeIds"), Json::array({"16", "abc", "17", "18", "19"}));
}

// Without a single question the loaded ids stay empty, even for a scope that answered, while the
// run still succeeds with exit code 0.
TEST(InspectBank, AnEmptyBankHasNoLoadedScopes) {
    const InspectRun run = runBankFile(Json::array(
        {{{"scopeId", "16"}, {"title", "人体损伤程度鉴定"}, {"response", Json::object()}}}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const Json output = parseOutput(run.out);
    EXPECT_EQ(output.at("questions"), Json::array());
    EXPECT_EQ(output.at("loadMessage"), "人体损伤程度鉴定：该执业范围暂无试题");
    EXPECT_EQ(output.at("loadedScopeIds"), Json::array());

    // With no entries there is no scope to name, so the message is a general hint to choose a
    // scope instead of a line per scope.
    const InspectRun none = runBankFile(Json::array());
    ASSERT_EQ(none.exitCode, 0);
    EXPECT_EQ(parseOutput(none.out).at("loadMessage"),
              "未获取到题目，请确认已选择执业范围（如 id=16 人体损伤程度鉴定）");
}

TEST(InspectBank, RejectsMalformedInputWithExitCode2) {
    // In order: a top level that is not an array, an entry that is not an object, a missing scope
    // id, a numeric scope id, a numeric title, neither response nor error, both of them, a
    // response that is not an object, and an error that is not a string. A null title is accepted,
    // as the first test shows.
    const std::vector<Json> malformed = {
        Json::object(),
        Json::array({"16"}),
        Json::array({{{"title", "x"}, {"response", Json::object()}}}),
        Json::array({{{"scopeId", 16}, {"response", Json::object()}}}),
        Json::array({{{"scopeId", "16"}, {"title", 3}, {"response", Json::object()}}}),
        Json::array({{{"scopeId", "16"}}}),
        Json::array({{{"scopeId", "16"}, {"response", Json::object()}, {"error", "x"}}}),
        Json::array({{{"scopeId", "16"}, {"response", Json::array()}}}),
        Json::array({{{"scopeId", "16"}, {"error", 5}}}),
    };
    for (const Json& input : malformed) {
        SCOPED_TRACE(input.dump());
        const InspectRun run = runBankFile(input);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.startsWith("veyra_inspect bank: ")) << run.err.toStdString();
    }
    // Text that does not parse, and a command given neither a dash nor a server, end with the same
    // code as a wrongly shaped entry.
    EXPECT_EQ(runInspect({QStringLiteral("bank"), QStringLiteral("-")}, "not json").exitCode, 2);
    EXPECT_EQ(runInspect({QStringLiteral("bank")}).exitCode, 2);
}

TEST(InspectBank, ReloadsTheSavedSessionFromAServer) {
    auto server = veyra::StandInServer::start();
    server->writeDataFile(
        QStringLiteral("catalog.json"),
        {{"forensic_categories",
          Json::array(
              {{{"name", "法医类"},
                {"subfields",
                 Json::array({{{"name", "法医临床"},
                               {"practice_scopes",
                                Json::array({{{"id", 16}, {"name", "人体损伤程度鉴定"}},
                                             {{"id", 17}, {"name", "法医病理鉴定"}}})}}})}}})}});
    server->writeDataFile(QStringLiteral("scopes/16.json"),
                          {{"professional_questions", Json::array({rawQuestion(1, "专")})},
                           {"legal_questions", Json::array({rawQuestion(2, "法")})}});
    // An empty object is a valid answer without questions, so scope 17 must show up in the message
    // and not as a failure of the run.
    server->writeDataFile(QStringLiteral("scopes/17.json"), Json::object());

    // The tool runs on the saved session of the user's standard folders; point them at a
    // temporary home and save a session there first, as the application would.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QProcessEnvironment environment = veyra::test::isolatedUserEnvironment(home.path());
    {
        veyra::AppContextOptions options;
        // This has to be the folder the tool derives from the isolated environment; with another
        // one it would start without the saved session.
        options.dataDir = home.filePath(QStringLiteral("data/Veyra"));
        options.documentsDir = home.filePath(QStringLiteral("Documents"));
        options.serverBaseUrl = server->baseUrl();
        options.frameMode = veyra::FrameScheduler::Mode::Manual;
        veyra::AppContext context(options);
        // The context is made current for the services' work and cleared again before the block
        // destroys it, so no pointer to a dead context remains. Ending the block here also closes
        // the store before the tool opens the same folders.
        veyra::AppContext::setCurrent(&context);
        context.service<veyra::AppSettingsService>().init();
        veyra::AuthService& auth = context.service<veyra::AuthService>();
        // As the application does before its login page: the next start keeps this login.
        auth.resetWindowsLoginCacheOnce();
        // Blocks until the login coroutine has finished, so the selection is saved for an account
        // that is already logged in.
        QCoro::waitFor(auth.login(QStringLiteral("demo"), QStringLiteral("veyra2026")));
        context.service<veyra::AppSettingsService>().saveExamScope({"16", "17"});
        veyra::AppContext::setCurrent(nullptr);
    }

    // No scope ids are passed: the tool has to find both the login and the selection 16, 17 in the
    // temporary home.
    const InspectRun run = runInspect(
        {QStringLiteral("bank"), QStringLiteral("--server"), server->baseUrl().toString()}, {},
        environment);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const Json output = parseOutput(run.out);
    EXPECT_EQ(idsOf(output.at("questions")), (std::vector<std::string>{"16_1", "16_2"}));
    EXPECT_EQ(output.at("loadMessage"), "法医病理鉴定：该执业范围暂无试题");
    EXPECT_EQ(output.at("loadedScopeIds"), Json::array({"16", "17"}));
    const Json& stats = output.at("stats");
    EXPECT_EQ(stats.at("totalCount"), 2);
    EXPECT_EQ(stats.at("legalCount"), 1);
    EXPECT_EQ(stats.at("professionalCount"), 1);
    // Scope 17 keeps its own row with zero counts although it gave no questions. The size is
    // asserted first because the indexed reads below would throw on a shorter list.
    ASSERT_EQ(stats.at("scopes").size(), 2u);
    EXPECT_EQ(stats.at("scopes").at(0).at("title"), "人体损伤程度鉴定");
    EXPECT_EQ(stats.at("scopes").at(0).at("singleCount"), 2);
    EXPECT_EQ(stats.at("scopes").at(1).at("judgeCount"), 0);
}
