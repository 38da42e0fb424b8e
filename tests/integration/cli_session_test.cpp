#include "data/exam_scope_tree.h"
#include "data/json_value.h"
#include "support/stand_in_server.h"
#include "support/tool_process.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace veyra {
namespace {

// The output is held as decoded text so that it can be compared with Chinese messages; -1 marks a
// result that no run has filled in.
struct RunResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// A file that cannot be opened gives an empty array, the same as an empty file, so callers cannot
// tell the two apart.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes a node before its children, indented by two blanks per level. A practice scope sits at
// depth 2, so scope 16 is printed with four blanks before its id.
void appendTreeLines(const ExamScopeNode& node, int depth, QStringList& lines) {
    lines << QString(depth * 2, u' ') + node.id() + u' ' + node.name();
    for (const ExamScopeNode& child : node.children()) {
        appendTreeLines(child, depth + 1, lines);
    }
}

// The catalog lines a login prints for the sample data, from the categories down.
QStringList sampleCatalogLines() {
    const QByteArray bytes = fileBytes(QStringLiteral(VEYRA_SAMPLE_DATA_DIR "/catalog.json"));
    const Json catalog = Json::parse(bytes.cbegin(), bytes.cend());
    // The member is dereferenced without a check: the sample catalog must contain this key. The
    // root built around the categories is not printed, so the loop below starts with its children
    // at depth 0.
    const ExamScopeNode root =
        buildExamScopeRootFromCategories(*jsonMember(catalog, "forensic_categories"));
    QStringList lines;
    for (const ExamScopeNode& category : root.children()) {
        appendTreeLines(category, 0, lines);
    }
    return lines;
}

// Text that ends in a line break splits into one extra empty piece, which is dropped. Just one is
// removed, so a stray blank line at the end of the output still fails a comparison.
QStringList outputLines(const QString& out) {
    QStringList lines = out.split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

// veyra_inspect as a user would run it, with the home and XDG folders of a user that exists only
// for the test, so that its preferences and documents land in a temporary folder.
class InspectSessionTest : public ::testing::Test {
protected:
    // One server serves all tests of the suite. Its request count therefore carries over from test
    // to test, and tests compare the count before and after instead of expecting zero.
    static void SetUpTestSuite() { _server = StandInServer::start(); }
    static void TearDownTestSuite() { _server.reset(); }

    void SetUp() override {
        ASSERT_TRUE(_server);
        ASSERT_TRUE(_home.isValid());
        // Clears the faults an earlier test may have left on the shared server.
        _server->setFaults(Json::object());
    }

    QString serverUrl() const { return _server->baseUrl().toString(); }

    // Every call is a new process with nothing in memory from the one before; what a later command
    // knows must come from the temporary home or the server.
    RunResult run(const QStringList& arguments, const QByteArray& input = {}) {

        const test::InspectRun finished =
            test::runInspect(arguments, input, test::isolatedUserEnvironment(_home.path()));
        return {finished.exitCode, QString::fromUtf8(finished.out),
                QString::fromUtf8(finished.err)};
    }

    RunResult login(const QString& account, const QByteArray& passwordLine) {
        return run({QStringLiteral("login"), QStringLiteral("--server"), serverUrl(),
                    QStringLiteral("--account"), account},
                   passwordLine);
    }
    // The extra arguments follow the server option, so a test names just what is particular to its
    // command.
    RunResult command(const QString& name, QStringList extra = {}) {
        return run(QStringList{name, QStringLiteral("--server"), serverUrl()} + extra);
    }

    int catalogRequests() const { return _server->requestCount(QStringLiteral("catalog")); }

    // Static because the suite-level set-up has no test object to work on; inline lets the
    // definition stand inside the class.
    static inline std::unique_ptr<StandInServer> _server;
    QTemporaryDir _home;
};

TEST_F(InspectSessionTest, LoginWithTheDemoAccountPrintsTheSampleCatalog) {
    // The blanks around the account must be ignored, as the login is expected to succeed.
    const RunResult result = login(QStringLiteral(" demo "), "veyra2026\n");

    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QStringList expected = sampleCatalogLines() << QStringLiteral("selection: (none)");
    EXPECT_EQ(outputLines(result.out), expected);
    // The sample catalog: 4 categories, 15 subfields, 36 practice scopes.
    EXPECT_EQ(expected.size(), 4 + 15 + 36 + 1);
    EXPECT_TRUE(result.out.contains(QStringLiteral("    16 人体损伤程度鉴定\n")));

    // The login was saved in the user's own store, and its password is nowhere in clear.
    int files = 0;
    // Looks through the whole home, hidden files included, rather than one known file, so a
    // password written to an unexpected place is found too.
    QDirIterator it(_home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        ++files;
        // The call to next moves the iterator on, and filePath then names that same file in the
        // failure message.
        EXPECT_FALSE(fileBytes(it.next()).contains("veyra2026")) << it.filePath().toStdString();
    }
    // Without this the loop would also pass when the login had saved nothing at all.
    EXPECT_GT(files, 0);
}

TEST_F(InspectSessionTest, TheSessionOutlivesTheProcessUntilLogout) {
    ASSERT_EQ(login(QStringLiteral("demo"), "veyra2026\n").exitCode, 0);

    RunResult status = command(QStringLiteral("status"));
    ASSERT_EQ(status.exitCode, 0) << status.err.toStdString();
    EXPECT_EQ(outputLines(status.out),
              (QStringList{QStringLiteral("status: logged in"), QStringLiteral("account: demo"),
                           QStringLiteral("selection: (none)")}));

    // The list mixes a blank after a comma with an id that is not kept: 999 is dropped, and the
    // answer shows 21,16 in the order given.
    const RunResult scopes =
        command(QStringLiteral("scopes"), {QStringLiteral("--set"), QStringLiteral("21, 16,999")});
    ASSERT_EQ(scopes.exitCode, 0) << scopes.err.toStdString();
    EXPECT_EQ(outputLines(scopes.out), QStringList{QStringLiteral("selection: 21,16")});

    status = command(QStringLiteral("status"));
    ASSERT_EQ(status.exitCode, 0) << status.err.toStdString();
    // A later process shows the same selection sorted, 16 before 21, so the order typed by the
    // user does not outlive the command.
    EXPECT_EQ(outputLines(status.out).last(), QStringLiteral("selection: 16,21"));

    const RunResult logout = command(QStringLiteral("logout"));
    ASSERT_EQ(logout.exitCode, 0) << logout.err.toStdString();
    EXPECT_EQ(outputLines(logout.out), (QStringList{QStringLiteral("status: logged out"),
                                                    QStringLiteral("selection: (none)")}));

    // Counted after the logout, so the comparison below shows that status does not ask the server
    // for the catalog when nobody is logged in.
    const int requestsBefore = catalogRequests();
    status = command(QStringLiteral("status"));
    ASSERT_EQ(status.exitCode, 0) << status.err.toStdString();
    EXPECT_EQ(outputLines(status.out).first(), QStringLiteral("status: logged out"));
    EXPECT_EQ(catalogRequests(), requestsBefore);

    // The arguments are well formed, so the refusal for lack of a login is a failed operation with
    // code 1, not a usage error with code 2.
    const RunResult refused =
        command(QStringLiteral("scopes"), {QStringLiteral("--set"), QStringLiteral("16")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_FALSE(refused.err.isEmpty());
}

TEST_F(InspectSessionTest, AFailedLoginPrintsTheLoginPageMessage) {
    Json faults = Json::parse(
        R"({"accounts": {"demo": {"mode": "refuse", "message": "账号已停用", "reason": "disabled"}}})");
    _server->setFaults(faults);
    RunResult result = login(QStringLiteral("demo"), "veyra2026\n");
    EXPECT_EQ(result.exitCode, 1);
    // The reason follows the message in brackets when the server gives one; the unreadable answer
    // tested next has a message alone.
    EXPECT_EQ(result.err, QStringLiteral("账号已停用 (disabled)\n"));
    EXPECT_TRUE(result.out.isEmpty());

    _server->setFaults(Json::parse(R"({"accounts": {"demo": {"mode": "html"}}})"));
    result = login(QStringLiteral("demo"), "veyra2026\n");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, QStringLiteral("服务器响应格式异常\n"));

    // Empty input counts as an empty password and gives the login form's own message with code 1,
    // although the account was supplied.
    result = login(QStringLiteral("demo"), "");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, QStringLiteral("请输入账号和密码\n"));

    // Nothing is expected to listen on this local port, so the connection fails and the shared
    // server plays no part.
    result = run({QStringLiteral("login"), QStringLiteral("--server"),
                  QStringLiteral("http://127.0.0.1:1"), QStringLiteral("--account"),
                  QStringLiteral("demo")},
                 "veyra2026\n");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, QStringLiteral("网络连接失败，请检查网络\n"));

    // None of the four failed logins may leave a session behind in the home they shared.
    const RunResult status = command(QStringLiteral("status"));
    EXPECT_EQ(outputLines(status.out).first(), QStringLiteral("status: logged out"));
}

TEST_F(InspectSessionTest, BadArgumentsExitWithTwo) {
    const QString url = serverUrl();
    // In order: no server, a server option without its value, a scheme that is not accepted, text
    // that is not an address, a surplus argument, an option status does not take, a login without
    // an account, scopes without a selection, and a selection given to logout.
    const std::vector<QStringList> cases{
        {QStringLiteral("status")},
        {QStringLiteral("status"), QStringLiteral("--server")},
        {QStringLiteral("status"), QStringLiteral("--server"), QStringLiteral("ftp://127.0.0.1")},
        {QStringLiteral("status"), QStringLiteral("--server"), QStringLiteral("not a url")},
        {QStringLiteral("status"), QStringLiteral("--server"), url, QStringLiteral("extra")},
        {QStringLiteral("status"), QStringLiteral("--server"), url, QStringLiteral("--account"),
         QStringLiteral("demo")},
        {QStringLiteral("login"), QStringLiteral("--server"), url},
        {QStringLiteral("scopes"), QStringLiteral("--server"), url},
        {QStringLiteral("logout"), QStringLiteral("--server=") + url, QStringLiteral("--set=1")},
    };
    const int requestsBefore = catalogRequests();
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const RunResult result = run(arguments, "veyra2026\n");
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_FALSE(result.err.isEmpty());
        EXPECT_TRUE(result.out.isEmpty());
    }
    // Shows that the arguments are refused before a catalog request is made, including those that
    // name the running server.
    EXPECT_EQ(catalogRequests(), requestsBefore);
    // The home is new for this test, so a data folder could exist only if one of these runs had
    // created it.
    EXPECT_FALSE(QDir(_home.path()).exists(QStringLiteral("data")))
        << "bad arguments must not touch the user's store";
}

} // namespace
} // namespace veyra
