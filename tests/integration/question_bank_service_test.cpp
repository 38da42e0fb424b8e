#include "services/app_settings_service.h"
#include "services/auth_service.h"
#include "services/exam_scope_catalog.h"
#include "services/question_bank_service.h"
#include "support/question_ids.h"
#include "support/raw_question.h"
#include "support/stand_in_server.h"
#include "support/test_app_context.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

using namespace veyra;
using namespace std::chrono_literals;
using test::rawQuestion;

namespace {

// Leaves of the catalog: id → name. "abc" is a leaf that no by-scope request can name.
const std::vector<std::pair<Json, std::string>> leaves = {
    {16, "人体损伤程度鉴定"}, {"abc", "无效范围"},  {17, "法医病理鉴定"},
    {18, "法医物证鉴定"},     {19, "法医毒物鉴定"}, {20, "法医精神病鉴定"},
};

Json catalog() {
    Json scopes = Json::array();
    for (const auto& [id, name] : leaves) {
        scopes.push_back({{"id", id}, {"name", name}});
    }
    return {{"forensic_categories",
             Json::array({{{"name", "法医类"},
                           {"subfields", Json::array({{{"name", "法医临床"},
                                                       {"practice_scopes", scopes}}})}}})}};
}

// `professional` and `legal` questions with raw ids from `firstId` on.
Json scopePayload(int firstId, int professional, int legal) {
    Json professionalList = Json::array();
    Json legalList = Json::array();
    int id = firstId;
    for (int k = 0; k < professional; ++k, ++id) {
        professionalList.push_back(rawQuestion(id, "专业题 " + std::to_string(id)));
    }
    for (int k = 0; k < legal; ++k, ++id) {
        legalList.push_back(rawQuestion(id, "法律题 " + std::to_string(id)));
    }
    return {{"professional_questions", professionalList}, {"legal_knowledge_questions", legalList}};
}

// Runs the event loop until `done` holds; fails after `limit`.
template <class Predicate>
bool processEventsUntil(Predicate done, std::chrono::milliseconds limit) {
    const QDeadlineTimer deadline(limit);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

class QuestionBankServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        _server = StandInServer::start();
        _server->writeDataFile(QStringLiteral("catalog.json"), catalog());
        _server->writeDataFile(QStringLiteral("scopes/16.json"), scopePayload(1, 2, 1));
        _server->writeDataFile(QStringLiteral("scopes/17.json"), scopePayload(100, 1, 0));
        _server->writeDataFile(QStringLiteral("scopes/18.json"), scopePayload(200, 1, 0));
        _server->writeDataFile(QStringLiteral("scopes/19.json"), scopePayload(300, 1, 0));
        _server->writeDataFile(QStringLiteral("scopes/20.json"), scopePayload(400, 2, 0));
        test::TestAppContextOptions options;
        options.serverBaseUrl = _server->baseUrl();
        _context = std::make_unique<test::TestAppContext>(options);
        QCoro::waitFor(auth().login(QStringLiteral("demo"), QStringLiteral("veyra2026")));
        ASSERT_TRUE(auth().isLoggedIn());
    }

    AuthService& auth() { return (*_context)->service<AuthService>(); }
    AppSettingsService& settings() { return (*_context)->service<AppSettingsService>(); }
    QuestionBankService& bank() { return (*_context)->service<QuestionBankService>(); }
    FrameScheduler& frames() { return (*_context)->frames(); }
    int byScopeRequests() const { return _server->requestCount(QStringLiteral("by_scope")); }

    void select(const QStringList& ids) {
        settings().saveExamScope(ids);
        ASSERT_EQ(settings().selectedScopeIds(), ids);
    }

    std::optional<QString> reload() { return QCoro::waitFor(bank().reloadForCurrentScopes()); }

    // Starts a reload whose first request, the one for the first scope of the selection, has
    // `limit` while every later request has the usual limits: a stalled first scope times out
    // soon, and the requests of healthy scopes are not bound by that short limit. (A reload sends
    // its first request before it first waits, and a request reads its limit as it starts.)
    QCoro::Task<std::optional<QString>>
    reloadWithFirstRequestLimitedTo(std::chrono::milliseconds limit) {
        const TimeLimits usual = (*_context)->limits();
        TimeLimits limits = usual;
        limits.byScopeRequest = limit;
        (*_context)->setLimits(limits);
        QCoro::Task<std::optional<QString>> reload = bank().reloadForCurrentScopes();
        (*_context)->setLimits(usual);
        return reload;
    }

    // Two frames: the settings' deferred notification, then the bank's after-frame check.
    void runScopeCheck() {
        frames().flush();
        frames().flush();
    }

    std::unique_ptr<StandInServer> _server;
    std::unique_ptr<test::TestAppContext> _context;
};

} // namespace

TEST_F(QuestionBankServiceTest, LoadsEveryScopeAndReportsTheFailingOnesInSelectionOrder) {
    _server->setFaults({{"scopes",
                         {{"17", {{"mode", "refuse"}, {"message", "无权访问该执业范围"}}},
                          {"18", {{"mode", "html"}}},
                          {"19", {{"mode", "stall"}}}}}});
    const QStringList selection = {"19", "16", "abc", "17", "18", "20"};
    select(selection);
    int notifications = 0;
    QObject::connect(&bank(), &Observable::changed, [&] { ++notifications; });

    const std::optional<QString> message = QCoro::waitFor(reloadWithFirstRequestLimitedTo(300ms));

    const QString expected = QStringLiteral("法医毒物鉴定：请求超时，请稍后重试\n"
                                            "执业范围 ID 无效（请选执业范围叶子项）：无效范围\n"
                                            "法医病理鉴定：无权访问该执业范围\n"
                                            "法医物证鉴定：服务器响应格式异常");
    EXPECT_EQ(message, expected);
    EXPECT_EQ(bank().loadMessage(), expected);
    // Professional before legal within a scope, numbered across the whole reload.
    EXPECT_EQ(idsAndNumbers(bank().questions()),
              (IdNumbers{{"16_1", 1}, {"16_2", 2}, {"16_3", 3}, {"20_400", 4}, {"20_401", 5}}));
    EXPECT_EQ(bank().loadedScopeIds(), selection);
    EXPECT_FALSE(bank().isLoading());
    EXPECT_EQ(bank().inFlightReload(), std::nullopt);
    EXPECT_EQ(byScopeRequests(), 5); // "abc" is never requested
    frames().flush();
    EXPECT_EQ(notifications, 2); // loading, then loaded

    const QuestionBankStats stats = bank().statsForSelectedScope();
    ASSERT_EQ(stats.scopes.size(), 6);
    EXPECT_EQ(stats.scopes[1].title, QStringLiteral("人体损伤程度鉴定"));
    EXPECT_EQ(stats.scopes[1].singleCount, 3);
    EXPECT_EQ(stats.scopes[3].singleCount, 0);
    EXPECT_EQ(stats.totalCount, 5);
    EXPECT_EQ(stats.legalCount, 1);
}

// The lines of scopes read on the bank's threads and of requests that failed on the way keep the
// selection order among themselves.
TEST_F(QuestionBankServiceTest, LinesOfParsedAndFailedScopesKeepSelectionOrder) {
    Json partlyReadable = scopePayload(1, 2, 0);
    partlyReadable["professional_questions"].push_back({{"id", 3}, {"question_text", "无选项"}});
    _server->writeDataFile(QStringLiteral("scopes/16.json"), partlyReadable);
    _server->setFaults({{"scopes",
                         {{"17", {{"mode", "refuse"}, {"message", "无权访问该执业范围"}}},
                          {"18", {{"mode", "html"}}}}}});
    select({"17", "16", "abc", "18"});

    const std::optional<QString> message = reload();

    EXPECT_EQ(message, QStringLiteral("法医病理鉴定：无权访问该执业范围\n"
                                      "人体损伤程度鉴定：已解析 2 / 3 题，部分题目格式不兼容\n"
                                      "执业范围 ID 无效（请选执业范围叶子项）：无效范围\n"
                                      "法医物证鉴定：服务器响应格式异常"));
    EXPECT_EQ(idsAndNumbers(bank().questions()), (IdNumbers{{"16_1", 1}, {"16_2", 2}}));
}

TEST_F(QuestionBankServiceTest, DeselectedScopesVanishFromListsBeforeTheNextReload) {
    select({"16", "20"});
    ASSERT_EQ(reload(), std::nullopt);
    ASSERT_EQ(bank().questions().size(), 5);
    select({"20"});
    EXPECT_EQ(bank().questions().size(), 5); // the bank itself waits for the next reload
    EXPECT_EQ(idsAndNumbers(bank().questionsForSubject(TrainingSubject::professional)),
              (IdNumbers{{"20_400", 1}, {"20_401", 2}}));
    EXPECT_TRUE(bank().questionsForSubject(TrainingSubject::legal).isEmpty());
    EXPECT_EQ(bank().mockExamQuestions(TrainingSubject::professional).size(), 2);
    EXPECT_TRUE(bank().wrongQuestions({"16_1", "16_3"}, TrainingSubject::professional).isEmpty());
    EXPECT_EQ(bank().statsForSelectedScope().totalCount, 2);

    const ExamScopeNode subfield = collectSelectedSubfields(settings().selectedScopeIds()).at(0);
    EXPECT_EQ(bank().questionCountForSubfield(TrainingSubject::professional, subfield), 2);
    EXPECT_EQ(bank().mockCountForSubfield(TrainingSubject::professional, subfield), 2);
    EXPECT_EQ(
        bank().wrongCountForSubfield({"20_401", "16_1"}, TrainingSubject::professional, subfield),
        1);
    EXPECT_EQ(idsAndNumbers(bank().wrongQuestionsForSubfield(
                  {"20_401", "16_1"}, TrainingSubject::professional, subfield)),
              (IdNumbers{{"20_401", 5}}));
}

TEST_F(QuestionBankServiceTest, AnEmptySelectionEmptiesTheBankWithoutRequests) {
    _server->setFaults({{"scopes", {{"17", {{"mode", "refuse"}, {"message", "拒绝"}}}}}});
    select({"16", "17"});
    ASSERT_EQ(reload(), QStringLiteral("法医病理鉴定：拒绝"));
    ASSERT_TRUE(bank().hasQuestions());
    const int requests = byScopeRequests();
    select({});
    EXPECT_EQ(reload(), std::nullopt);
    EXPECT_FALSE(bank().hasQuestions());
    EXPECT_TRUE(bank().loadedScopeIds().isEmpty());
    // The message of the last reload stays; only the listener's check clears it.
    EXPECT_EQ(bank().loadMessage(), QStringLiteral("法医病理鉴定：拒绝"));
    EXPECT_EQ(byScopeRequests(), requests);
}

TEST_F(QuestionBankServiceTest, WithoutUsableCredentialsAsksForLoginAndKeepsTheBank) {
    select({"16"});
    ASSERT_EQ(reload(), std::nullopt);
    const int requests = byScopeRequests();
    (*_context)->preferences().remove(QStringLiteral("login_form_password"));
    ASSERT_EQ(auth().credentialsForApi(), std::nullopt);

    EXPECT_EQ(reload(), QStringLiteral("请先登录"));
    EXPECT_EQ(bank().loadMessage(), QStringLiteral("请先登录"));
    EXPECT_EQ(bank().questions().size(), 3);
    EXPECT_FALSE(bank().isLoading());
    EXPECT_EQ(byScopeRequests(), requests);
}

TEST_F(QuestionBankServiceTest, OfOverlappingReloadsTheOneEndingLastDecides) {
    _server->setFaults({{"scopes", {{"19", {{"mode", "stall"}}}}}});
    select({"19", "16"});
    // The stalled request outlasts the whole fast reload: two healthy requests on this machine.
    QCoro::Task<std::optional<QString>> slow = reloadWithFirstRequestLimitedTo(4s);
    ASSERT_TRUE(processEventsUntil([&] { return byScopeRequests() == 1; }, 5s));
    select({"16", "20"});
    QCoro::Task<std::optional<QString>> fast = bank().reloadForCurrentScopes();

    EXPECT_EQ(QCoro::waitFor(std::move(fast)), std::nullopt);
    EXPECT_EQ(bank().questions().size(), 5);
    EXPECT_EQ(bank().loadedScopeIds(), (QStringList{"16", "20"}));
    // The first reload to end ends the loading state, although the slow one still runs.
    EXPECT_FALSE(bank().isLoading());

    EXPECT_EQ(QCoro::waitFor(std::move(slow)),
              QStringLiteral("法医毒物鉴定：请求超时，请稍后重试"));
    EXPECT_EQ(idsAndNumbers(bank().questions()),
              (IdNumbers{{"16_1", 1}, {"16_2", 2}, {"16_3", 3}}));
    EXPECT_EQ(bank().loadedScopeIds(), (QStringList{"19", "16"}));
    EXPECT_EQ(bank().loadMessage(), QStringLiteral("法医毒物鉴定：请求超时，请稍后重试"));
}

TEST_F(QuestionBankServiceTest, ListenerReloadsOnlyWhenTheSelectionDiffersFromTheBank) {
    select({"16"});
    ASSERT_EQ(reload(), std::nullopt);
    bank().attachScopeListener();
    bank().attachScopeListener(); // a second attach adds no second listener
    EXPECT_TRUE(bank().scopeListenerAttached());
    const int requests = byScopeRequests();

    // The same selection again: the check runs after a frame and starts nothing.
    settings().saveExamScope({"16"});
    settings().saveExamScope({"16"});
    frames().flush();
    EXPECT_TRUE(bank().scopeCheckScheduled());
    frames().flush();
    EXPECT_FALSE(bank().scopeCheckScheduled());
    EXPECT_EQ(bank().inFlightReload(), std::nullopt);
    EXPECT_EQ(byScopeRequests(), requests);

    // A new selection starts one reload (two notifications share one check).
    settings().saveExamScope({"16", "20"});
    runScopeCheck();
    EXPECT_TRUE(bank().isLoading());
    EXPECT_NE(bank().inFlightReload(), std::nullopt);
    ASSERT_TRUE(processEventsUntil([&] { return !bank().isLoading(); }, 5s));
    EXPECT_EQ(bank().questions().size(), 5);
    EXPECT_EQ(bank().loadedScopeIds(), (QStringList{"16", "20"}));
    EXPECT_EQ(byScopeRequests(), requests + 2);

    // An empty selection empties the bank and its message without a reload.
    _server->setFaults({{"scopes", {{"20", {{"mode", "refuse"}, {"message", "拒绝"}}}}}});
    ASSERT_EQ(reload(), QStringLiteral("法医精神病鉴定：拒绝"));
    settings().saveExamScope({});
    runScopeCheck();
    EXPECT_FALSE(bank().hasQuestions());
    EXPECT_EQ(bank().loadMessage(), std::nullopt);
    EXPECT_FALSE(bank().isLoading());

    // Detached, changes are not followed.
    bank().detachScopeListener();
    settings().saveExamScope({"16"});
    runScopeCheck();
    EXPECT_EQ(bank().inFlightReload(), std::nullopt);
    EXPECT_FALSE(bank().hasQuestions());
}

TEST_F(QuestionBankServiceTest, ClearEmptiesTheBankButLeavesTheListener) {
    select({"16"});
    bank().attachScopeListener();
    ASSERT_EQ(reload(), std::nullopt);
    bank().clear();
    EXPECT_FALSE(bank().hasQuestions());
    EXPECT_TRUE(bank().loadedScopeIds().isEmpty());
    EXPECT_EQ(bank().loadMessage(), std::nullopt);
    EXPECT_TRUE(bank().scopeListenerAttached());
    // The cleared bank no longer matches the selection, so any notification reloads it.
    settings().saveExamScope({"16"});
    runScopeCheck();
    ASSERT_TRUE(processEventsUntil([&] { return !bank().isLoading(); }, 5s));
    EXPECT_EQ(bank().questions().size(), 3);
}

TEST_F(QuestionBankServiceTest, AReloadOutlivingItsServiceTouchesNothingOfIt) {
    _server->setFaults({{"scopes", {{"19", {{"mode", "stall"}}}}}});
    select({"19", "16"});
    // A service of its own, so that it can go while the context and its network stay.
    auto service = std::make_unique<QuestionBankService>(_context->context());
    service->attachScopeListener();
    QCoro::Task<std::optional<QString>> running = service->reloadForCurrentScopes();
    ASSERT_TRUE(processEventsUntil([&] { return byScopeRequests() == 1; }, 5s));
    service.reset();
    // The stalled request now fails, and the reload resumes without its service; it must
    // neither go on to the next scope nor touch the service (the sanitizers watch the rest).
    _server->terminate();
    EXPECT_EQ(QCoro::waitFor(std::move(running)), std::nullopt);
    settings().saveExamScope({"16"});
    frames().flush();
    frames().flush();
}
