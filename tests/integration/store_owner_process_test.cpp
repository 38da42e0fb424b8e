#include "platform/running_instance.h"
#include "platform/store_owner_lock.h"
#include "support/stand_in_server.h"
#include "support/tool_process.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

namespace veyra {
namespace {

// Every file below a folder with its bytes, to tell whether anybody touched the store.
QMap<QString, QByteArray> folderContent(const QString& folder) {
    // The full path is the key, so comparing two of these maps with == reveals an added, removed
    // or renamed file as well as changed bytes.
    QMap<QString, QByteArray> content;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // A file that can't be opened still gets an entry, so it doesn't vanish from the
        // comparison.
        content.insert(path, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?"));
    }
    return content;
}

// veyra_inspect and a second program (VEYRA_TEST_STORE_HOLDER_BINARY, which opens the store as
// the application does) as two processes of one user, sharing that user's folders.
class StoreOwnerProcessTest : public ::testing::Test {
protected:
    // One server serves all tests of the suite, so its request counts carry over from test to
    // test. Tests therefore compare a count with an earlier one, not with a fixed number.
    static void SetUpTestSuite() { _server = StandInServer::start(); }
    static void TearDownTestSuite() { _server.reset(); }

    void SetUp() override {
        ASSERT_TRUE(_server);
        ASSERT_TRUE(_home.isValid());
        _environment = test::isolatedUserEnvironment(_home.path());
    }

    // Ends whatever a test left running, whether holder or application. Waiting for the end
    // matters because the temporary home is removed right after this, when the members are
    // destroyed.
    void TearDown() override {
        for (const auto& holder : _holders) {
            holder->kill();
            holder->waitForFinished();
        }
    }

    QString dataFolder() const { return _home.filePath(QStringLiteral("data/Veyra")); }
    QString lockFile() const { return QDir(dataFolder()).filePath(StoreOwnerLock::fileName()); }

    // The server option goes in directly after the command name, so `command` must hold at least
    // that name. For example, scopes --set 16 becomes scopes --server URL --set 16.
    test::InspectRun inspect(const QStringList& command, const QByteArray& input = {}) {
        QStringList arguments = command;
        arguments.insert(1, QStringLiteral("--server"));
        arguments.insert(2, _server->baseUrl().toString());
        return test::runInspect(arguments, input, _environment);
    }

    // Starts the holder and waits until it owns the store or has ended.
    QProcess& startHolder() {
        // The vector owns the process through a pointer, so the returned reference stays valid
        // when a later start makes the vector grow.
        auto& holder = *_holders.emplace_back(std::make_unique<QProcess>());
        holder.setProcessEnvironment(_environment);
        holder.start(QStringLiteral(VEYRA_TEST_STORE_HOLDER_BINARY), {});
        EXPECT_TRUE(holder.waitForStarted());
        // Ends on the first full line of output or on the end of the process. The 10 seconds limit
        // one round of waiting, not the whole loop. A holder that is turned away comes back
        // without a line, so callers must check which of the two happened.
        while (!holder.canReadLine() && holder.state() == QProcess::Running) {
            holder.waitForReadyRead(10000);
        }
        return holder;
    }

    // Takes the line that startHolder() waited for, without its line end. The result is empty if
    // the holder ended without printing one.
    static QString ownerLine(QProcess& holder) {
        return QString::fromUtf8(holder.readLine()).trimmed();
    }

    // Gives the store a logged-in account before an owner starts. The password goes in through
    // standard input, with the line end that completes it.
    void loginOnce() {
        const test::InspectRun login =
            inspect({QStringLiteral("login"), QStringLiteral("--account"), QStringLiteral("demo")},
                    "veyra2026\n");
        ASSERT_EQ(login.exitCode, 0) << login.err.toStdString();
    }

    // veyra_app on the same folders, offscreen, pointed at the stand-in server; its standard
    // output and error together.
    QProcess& startApp() {
        auto& app = *_holders.emplace_back(std::make_unique<QProcess>());
        // Works on a copy, so that these additions don't reach the holder and veyra_inspect, which
        // use the shared environment.
        QProcessEnvironment environment = _environment;
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("VEYRA_SERVER_URL"), _server->baseUrl().toString());
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(QStringLiteral(VEYRA_APP_BINARY), {});
        // This shows only that the process exists, not that it owns the store. Callers go on to
        // waitUntilAnAppAnswers() or outputWith() before they rely on more.
        EXPECT_TRUE(app.waitForStarted());
        return app;
    }

    // Waits until an application owns the store and answers later starts.
    bool waitUntilAnAppAnswers() const {
        // Asks every 50 ms for up to 60 seconds. The successful ask has an effect of its own: the
        // application prints the broughtForward line for it, which tests must take into account
        // when they count later starts.
        const QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            if (askRunningInstanceToComeForward(dataFolder())) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // Everything `app` has written so far, once it holds `text` `times` times (or after 60 s).
    static QString outputWith(QProcess& app, const QString& text, int times = 1) {
        // Begins empty on each call, and readAll() takes the output out of the process, so text
        // returned by one call is not found again by the next. After the time limit the caller
        // gets whatever came, so it must still check for the text.
        QString output;
        const QDeadlineTimer deadline(60000);
        while (output.count(text) < times && !deadline.hasExpired()) {
            app.waitForReadyRead(200);
            output += QString::fromUtf8(app.readAll());
        }
        return output;
    }

    // The store's files: the data folder and the documents folder with the scope files.
    QMap<QString, QByteArray> storeContent() const {
        QMap<QString, QByteArray> content = folderContent(dataFolder());
        // Keys are full paths, so entries of the two folders can't replace each other.
        content.insert(folderContent(_home.filePath(QStringLiteral("Documents"))));
        return content;
    }

    // Both texts are searched for in the application's output and must match its wording character
    // by character.
    static inline const QString alreadyRunning =
        QStringLiteral("veyra_app: Veyra 已在运行，请使用已打开的窗口。");
    static inline const QString broughtForward =
        QStringLiteral("veyra_app: a later start brought the window forward");

    static inline std::unique_ptr<StandInServer> _server;
    QTemporaryDir _home;
    QProcessEnvironment _environment;
    std::vector<std::unique_ptr<QProcess>> _holders;
};

TEST_F(StoreOwnerProcessTest, SessionCommandsLeaveTheStoreOfARunningOwnerAlone) {
    loginOnce();
    ASSERT_EQ(
        inspect({QStringLiteral("scopes"), QStringLiteral("--set"), QStringLiteral("16")}).exitCode,
        0);
    ASSERT_FALSE(QFileInfo::exists(lockFile())) << "a normal end leaves no lock behind";

    QProcess& holder = startHolder();
    const QString owner = ownerLine(holder);
    ASSERT_TRUE(owner.startsWith(QStringLiteral("owner "))) << owner.toStdString();
    // "owner " has 6 characters, so a line such as "owner 4711" leaves "4711", the number each
    // refusal must name.
    const QString ownerPid = owner.mid(6);
    // Taken once the holder has reported ownership, so its lock file is already part of the
    // picture.
    const QMap<QString, QByteArray> before = folderContent(_home.path());
    const int catalogRequests = _server->requestCount(QStringLiteral("catalog"));
    const int byScopeRequests = _server->requestCount(QStringLiteral("by_scope"));

    // Covers commands that would write to the store as well as ones that read it; only login needs
    // input.
    const std::vector<std::pair<QStringList, QByteArray>> commands{
        {{QStringLiteral("login"), QStringLiteral("--account"), QStringLiteral("demo")},
         "veyra2026\n"},
        {{QStringLiteral("status")}, {}},
        {{QStringLiteral("scopes"), QStringLiteral("--set"), QStringLiteral("16,21")}, {}},
        {{QStringLiteral("logout")}, {}},
        {{QStringLiteral("bank")}, {}},
    };
    for (const auto& [command, input] : commands) {
        SCOPED_TRACE(command.front().toStdString());
        const test::InspectRun run = inspect(command, input);
        EXPECT_EQ(run.exitCode, 1);
        const QString err = QString::fromUtf8(run.err);
        EXPECT_EQ(err,
                  QStringLiteral("veyra_inspect %1: Veyra 已在运行（进程 %2），本用户的数据正由"
                                 "它使用。请先退出 Veyra 再运行此命令。\n")
                      .arg(command.front(), ownerPid));
        EXPECT_TRUE(run.out.isEmpty());
    }
    EXPECT_EQ(folderContent(_home.path()), before) << "nothing of the store was written";
    EXPECT_EQ(_server->requestCount(QStringLiteral("catalog")), catalogRequests);
    EXPECT_EQ(_server->requestCount(QStringLiteral("by_scope")), byScopeRequests);

    // A second owner of the same kind is turned away just the same.
    QProcess& second = startHolder();
    // The state is checked first because startHolder() may already have seen the process end, and
    // waitForFinished() returns false for a process that is no longer running.
    ASSERT_TRUE(second.state() == QProcess::NotRunning || second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(second.readAllStandardError())
                    .startsWith(QStringLiteral("Veyra 已在运行（进程 ") + ownerPid));

    // Once the owner has ended normally, the commands run again.
    holder.closeWriteChannel();
    // The holder was told to stop by the end of its input, not by a kill, so it can remove its
    // lock before it exits.
    ASSERT_TRUE(holder.waitForFinished(30000));
    EXPECT_EQ(holder.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(lockFile()));
    const test::InspectRun status = inspect({QStringLiteral("status")});
    EXPECT_EQ(status.exitCode, 0) << status.err.toStdString();
    // 16 was saved before the owner started. Had the refused attempt to set 16,21 got through, it
    // would show here.
    EXPECT_TRUE(status.out.endsWith("selection: 16\n")) << status.out.toStdString();
}

TEST_F(StoreOwnerProcessTest, ALockLeftByAKilledOwnerIsRecovered) {
    loginOnce();
    QProcess& holder = startHolder();
    ASSERT_TRUE(ownerLine(holder).startsWith(QStringLiteral("owner ")));
    holder.kill(); // SIGKILL: no chance to remove the lock
    ASSERT_TRUE(holder.waitForFinished(30000));
    ASSERT_TRUE(QFileInfo::exists(lockFile())) << "the killed owner's lock file stays behind";

    const test::InspectRun status = inspect({QStringLiteral("status")});
    EXPECT_EQ(status.exitCode, 0) << status.err.toStdString();
    EXPECT_TRUE(status.out.startsWith("status: logged in\n")) << status.out.toStdString();
    // The status command took over the leftover lock and, ending normally, removed it.
    EXPECT_FALSE(QFileInfo::exists(lockFile()));

    // And the next owner after that one, killed again, is replaced by a new owner too.
    QProcess& next = startHolder();
    ASSERT_TRUE(ownerLine(next).startsWith(QStringLiteral("owner ")));
    next.kill();
    ASSERT_TRUE(next.waitForFinished(30000));
    QProcess& third = startHolder();
    EXPECT_TRUE(ownerLine(third).startsWith(QStringLiteral("owner ")));
}

TEST_F(StoreOwnerProcessTest, ASecondApplicationStartTellsTheUserAndLeavesTheStoreAlone) {
    loginOnce();
    ASSERT_EQ(
        inspect({QStringLiteral("scopes"), QStringLiteral("--set"), QStringLiteral("16")}).exitCode,
        0);
    QProcess& holder = startHolder();
    ASSERT_TRUE(ownerLine(holder).startsWith(QStringLiteral("owner ")));
    // Taken after the holder owns the store, so that only the application's start lies between the
    // two pictures.
    const QMap<QString, QByteArray> before = storeContent();
    const int catalogRequests = _server->requestCount(QStringLiteral("catalog"));
    const int byScopeRequests = _server->requestCount(QStringLiteral("by_scope"));

    QProcess& second = startApp();
    // Waiting for the message also makes the checks below meaningful: by then the application has
    // met the running owner, and isn't merely still starting.
    EXPECT_TRUE(outputWith(second, alreadyRunning).contains(alreadyRunning));
    // It waits for the user to read the message, and has touched nothing meanwhile.
    EXPECT_EQ(second.state(), QProcess::Running);
    EXPECT_EQ(storeContent(), before);
    EXPECT_EQ(_server->requestCount(QStringLiteral("catalog")), catalogRequests);
    EXPECT_EQ(_server->requestCount(QStringLiteral("by_scope")), byScopeRequests);
}

TEST_F(StoreOwnerProcessTest, ASecondApplicationStartBringsTheRunningWindowForward) {
    loginOnce();
    QProcess& first = startApp();
    ASSERT_TRUE(waitUntilAnAppAnswers()) << first.readAll().toStdString();
    // Takes out the line caused by the ask in waitUntilAnAppAnswers(). The same check after the
    // second start can then only be met by a new line.
    EXPECT_TRUE(outputWith(first, broughtForward).contains(broughtForward));

    QProcess& second = startApp();
    EXPECT_TRUE(outputWith(second, alreadyRunning).contains(alreadyRunning));
    EXPECT_TRUE(outputWith(first, broughtForward).contains(broughtForward));
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(StoreOwnerProcessTest, AnApplicationKilledWithItsLockIsFollowedByANewOwner) {
    loginOnce();
    QProcess& first = startApp();
    // An answer shows that the application owns the store, so the kill below leaves a lock behind.
    ASSERT_TRUE(waitUntilAnAppAnswers());
    first.kill();
    ASSERT_TRUE(first.waitForFinished(30000));
    ASSERT_TRUE(QFileInfo::exists(lockFile())) << "the killed owner's lock file stays behind";

    QProcess& next = startApp();
    ASSERT_TRUE(waitUntilAnAppAnswers());
    // The line caused by the ask above marks the point up to which output is read, so the absence
    // of a refusal is judged on the whole start.
    EXPECT_FALSE(outputWith(next, broughtForward).contains(alreadyRunning));
    EXPECT_EQ(next.state(), QProcess::Running);
}

} // namespace
} // namespace veyra
