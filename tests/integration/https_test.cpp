// The client over https against the stand-in server with certificates made for the run
// (support/test_certificates.h). Every connection passes through a relay that records what the
// client sends, so a test can show that the password never travels in clear.
#include "services/api_exceptions.h"
#include "services/auth_service.h"
#include "services/exam_scope_catalog.h"
#include "services/question_bank_by_scope_api.h"
#include "services/question_bank_catalog_api.h"
#include "support/stand_in_server.h"
#include "support/task_failure.h"
#include "support/test_app_context.h"
#include "support/test_certificates.h"
#include "utils/blocking_wait.h"

#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>

namespace veyra {
namespace {

const QString account = QStringLiteral("demo");
const QString password = QStringLiteral("veyra2026");
const QString networkFailure = QStringLiteral("网络连接失败，请检查网络");

// Listens on loopback and passes every connection on to `target`, keeping a copy of every byte
// the clients sent. It runs on the event loop the client waits in.
class RecordingRelay {
public:
    explicit RecordingRelay(quint16 target) : _target(target) {
        if (!_listener.listen(QHostAddress::LocalHost, 0)) {
            throw std::runtime_error("the relay cannot listen");
        }
        QObject::connect(&_listener, &QTcpServer::newConnection, [this] { accept(); });
    }

    quint16 port() const { return _listener.serverPort(); }
    const QByteArray& sent() const { return _sent; }

    // The address of the relay with the scheme of the server behind it.
    QUrl url(const QString& scheme) const {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(port()));
    }

private:
    void accept() {
        while (QTcpSocket* client = _listener.nextPendingConnection()) {
            auto* server = new QTcpSocket(client);
            server->connectToHost(QHostAddress::LocalHost, _target);
            const QPointer<QTcpSocket> serverSide(server);
            QObject::connect(client, &QTcpSocket::readyRead, [this, client, serverSide] {
                const QByteArray bytes = client->readAll();
                _sent += bytes;
                if (serverSide) {
                    serverSide->write(bytes);
                }
            });
            QObject::connect(server, &QTcpSocket::readyRead,
                             [client, server] { client->write(server->readAll()); });
            QObject::connect(server, &QTcpSocket::disconnected, client,
                             &QTcpSocket::disconnectFromHost);
            QObject::connect(client, &QTcpSocket::disconnected, client,
                             [client] { client->deleteLater(); });
        }
    }

    quint16 _target;
    QTcpServer _listener;
    QByteArray _sent;
};

class HttpsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { _certificates = std::make_unique<test::TestCertificates>(); }
    static void TearDownTestSuite() { _certificates.reset(); }

    // A stand-in server, https with `tls` or http without, and a relay in front of it.
    void serve(std::optional<StandInServer::Options::Tls> tls) {
        StandInServer::Options options;
        options.tls = std::move(tls);
        _server = StandInServer::start(options);
        _relay = std::make_unique<RecordingRelay>(static_cast<quint16>(_server->baseUrl().port()));
    }

    // The server's statistics are read by the test itself, which trusts both kinds and checks
    // the certificate against the name it was made for.
    StandInServer::Options::Tls served(const test::TestCertificates::Pair& pair,
                                       const QString& name = QStringLiteral("127.0.0.1")) const {
        return {pair.certificate, pair.key,
                _certificates->authority() + _certificates->selfSignedCertificate(), name};
    }

    // A client context on the relay; `trusted` are its extra certificate authorities.
    void connect(QList<QSslCertificate> trusted = {}) {
        _context.reset();
        test::TestAppContextOptions options;
        options.serverBaseUrl = _relay->url(_server->baseUrl().scheme());
        options.extraCaCertificates = std::move(trusted);
        _context = std::make_unique<test::TestAppContext>(options);
    }

    int requests() const {
        return _server->requestCount(QStringLiteral("catalog")) +
               _server->requestCount(QStringLiteral("by_scope"));
    }

    // Both requests fail as a transport failure, and nothing reached the server's HTTP layer.
    void expectRefusedConnection() {
        try {
            blockingWait(fetchQuestionBankCatalog(account, password));
            ADD_FAILURE() << "the catalog request succeeded";
        } catch (const NetworkCatalogException& failure) {
            EXPECT_EQ(failure.message(), networkFailure);
        }
        try {
            blockingWait(fetchQuestionBankByScope(account, password, 16, QStringLiteral("甲")));
            ADD_FAILURE() << "the by-scope request succeeded";
        } catch (const ByScopeApiException& failure) {
            EXPECT_EQ(failure.message(), networkFailure);
            EXPECT_EQ(failure.reason(), QStringLiteral("network"));
        }
        const std::optional<CatalogApiException> refused = test::failureAs<CatalogApiException>(
            test::failureOf((*_context)->service<AuthService>().login(account, password)));
        EXPECT_FALSE(refused.has_value());
        EXPECT_FALSE((*_context)->service<AuthService>().isLoggedIn());
        EXPECT_EQ(requests(), 0);
        EXPECT_TRUE(_relay->sent().startsWith('\x16')) << "a TLS handshake went through the relay";
        EXPECT_FALSE(_relay->sent().contains(password.toUtf8()));
    }

    static inline std::unique_ptr<test::TestCertificates> _certificates;
    std::unique_ptr<StandInServer> _server;
    std::unique_ptr<RecordingRelay> _relay;
    std::unique_ptr<test::TestAppContext> _context;
};

TEST_F(HttpsTest, ACertificateTheSystemDoesNotTrustIsATransportFailure) {
    serve(served(_certificates->selfSigned()));
    connect();
    expectRefusedConnection();
}

TEST_F(HttpsTest, TrustingTheTestAuthorityTrustsNothingElse) {
    // The extra authority does not stand in for a self-signed certificate...
    serve(served(_certificates->selfSigned()));
    connect(_certificates->authority());
    expectRefusedConnection();
}

TEST_F(HttpsTest, ACertificateForAnotherHostIsATransportFailure) {
    // ...nor for one it issued to another host.
    serve(served(_certificates->issuedForOtherHost(), QStringLiteral("elsewhere.invalid")));
    connect(_certificates->authority());
    expectRefusedConnection();
}

TEST_F(HttpsTest, ACertificateOfATrustedAuthorityCarriesTheLoginEncrypted) {
    serve(served(_certificates->issuedForLoopback()));
    connect(_certificates->authority());
    AuthService& auth = (*_context)->service<AuthService>();
    ASSERT_EQ(test::failureOf(auth.login(account, password)), nullptr);
    EXPECT_TRUE(auth.isLoggedIn());
    EXPECT_TRUE((*_context)->service<ExamScopeCatalog>().hasCatalog());
    const Json scope =
        blockingWait(fetchQuestionBankByScope(account, password, 16, QStringLiteral("甲")));
    EXPECT_EQ(scope.at("authorized"), true);
    EXPECT_EQ(_server->requestCount(QStringLiteral("catalog")), 1);
    EXPECT_EQ(_server->requestCount(QStringLiteral("by_scope")), 1);
    EXPECT_TRUE(_relay->sent().startsWith('\x16'));
    EXPECT_FALSE(_relay->sent().contains(password.toUtf8()));
    EXPECT_FALSE(_relay->sent().contains("question-bank"));
}

// The control for the tests above: over http the relay sees the password, so it would have seen
// it over https had it been sent in clear. http keeps working for the stand-in server.
TEST_F(HttpsTest, PlainHttpStillWorksAndTheRelaySeesItsPassword) {
    serve(std::nullopt);
    connect();
    AuthService& auth = (*_context)->service<AuthService>();
    ASSERT_EQ(test::failureOf(auth.login(account, password)), nullptr);
    EXPECT_TRUE(auth.isLoggedIn());
    EXPECT_EQ(_server->requestCount(QStringLiteral("catalog")), 1);
    EXPECT_TRUE(_relay->sent().contains("\"password\":\"veyra2026\""));
}

TEST_F(HttpsTest, TheServerRefusesHalfATlsSetupAndKeysThatDoNotFit) {
    const auto loopback = _certificates->issuedForLoopback();
    const auto other = _certificates->selfSigned();
    struct Case {
        QStringList arguments;
        int exitCode;
        QString saying;
    };
    const std::vector<Case> cases{
        {{QStringLiteral("--tls-cert"), loopback.certificate}, 2, QStringLiteral("go together")},
        {{QStringLiteral("--tls-key"), loopback.key}, 2, QStringLiteral("go together")},
        {{QStringLiteral("--tls-cert"), loopback.certificate, QStringLiteral("--tls-key"),
          other.key},
         1,
         QStringLiteral("cannot use the private key")},
        {{QStringLiteral("--tls-cert"), loopback.key, QStringLiteral("--tls-key"), loopback.key},
         1,
         QStringLiteral("cannot use the certificate")},
        {{QStringLiteral("--tls-cert"), loopback.certificate, QStringLiteral("--tls-key"),
          loopback.key + QStringLiteral(".missing")},
         1,
         QStringLiteral("cannot use the private key")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        QProcess server;
        server.start(QStringLiteral(VEYRA_SERVER_BINARY),
                     QStringList{QStringLiteral("--port"), QStringLiteral("0")} + c.arguments);
        ASSERT_TRUE(server.waitForFinished(30000));
        EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(server.exitCode(), c.exitCode);
        EXPECT_TRUE(server.readAllStandardOutput().isEmpty()) << "it never listened";
        EXPECT_TRUE(QString::fromUtf8(server.readAllStandardError()).contains(c.saying));
    }
}

} // namespace
} // namespace veyra
