#include "platform/support_log.h"
#include "services/app_settings_service.h"
#include "services/auth_service.h"
#include "services/practice_progress_service.h"
#include "services/question_bank_service.h"
#include "support/stand_in_server.h"
#include "support/test_app_context.h"
#include "utils/blocking_wait.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace veyra {
namespace {

const QString demoPassword = QStringLiteral("veyra2026");

// Every line of every file in the folder.
QString everythingIn(const QString& folder) {
    // Joins the files directly in the folder. One that can't be opened fails the test, since its
    // missing text would otherwise let the search for the password pass unnoticed.
    QString text;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        QFile file(QDir(folder).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        text += QString::fromUtf8(file.readAll());
    }
    return text;
}

TEST(SupportLogRequests, RequestsAndTheirFailuresAreLoggedAndThePasswordNeverIs) {
    std::unique_ptr<StandInServer> server = StandInServer::start();
    QTemporaryDir logFolder;
    SupportLog log(logFolder.path());
    log.install();
    test::TestAppContextOptions options;
    options.serverBaseUrl = server->baseUrl();
    options.frameMode = FrameScheduler::Mode::Manual;
    test::TestAppContext context(options);
    AppSettingsService::instance().init();
    PracticeProgressService::instance().init();

    // Each blockingWait() lets the request finish before the next step depends on its result.
    blockingWait(AuthService::instance().login(QStringLiteral("demo"), demoPassword));
    ASSERT_TRUE(AuthService::instance().isLoggedIn());
    // The scope is saved first because the reload below loads the questions of the current scopes.
    AppSettingsService::instance().saveExamScope({QStringLiteral("16")});
    blockingWait(QuestionBankService::instance().reloadForCurrentScopes());
    ASSERT_TRUE(QuestionBankService::instance().hasQuestions());
    PracticeProgressService::instance().recordAnswer(0, false, PracticeMode::sequential,
                                                     QStringLiteral("16_1"), {QStringLiteral("A")},
                                                     TrainingSubject::legal);
    // The server gone, the next load fails on the connection.
    ASSERT_EQ(server->terminate(), 0);
    blockingWait(QuestionBankService::instance().reloadForCurrentScopes());

    const QString logged = everythingIn(logFolder.path());
    // The duration varies, so any number is accepted. The line end right after "ms" demands that a
    // successful request has nothing more on its line.
    EXPECT_TRUE(logged.contains(QRegularExpression(QStringLiteral(
        R"(INFO request /corvane/api/client/question-bank-catalog/ status 200 in \d+ ms\n)"))))
        << logged.toStdString();
    EXPECT_TRUE(logged.contains(QRegularExpression(QStringLiteral(
        R"(INFO request /corvane/api/client/question-bank-by-scope/ status 200 in \d+ ms\n)"))));
    // Without a response there is no status number, hence "none". The pattern stops after the
    // colon, leaving the wording of the error open.
    EXPECT_TRUE(logged.contains(QRegularExpression(QStringLiteral(
        R"(INFO request /corvane/api/client/question-bank-by-scope/ status none in \d+ ms failed \(network\): )"))));
    EXPECT_FALSE(logged.contains(demoPassword));
    // The plain search would miss the password in encoded form, so its Base64 text is looked for
    // too.
    EXPECT_FALSE(logged.contains(QString::fromLatin1(demoPassword.toUtf8().toBase64())));
}

} // namespace
} // namespace veyra
