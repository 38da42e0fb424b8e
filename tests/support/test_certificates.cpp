/*
 * Drives the openssl command to fill a temporary folder with keys and certificates for TLS tests.
 * The constructor does all the work: it makes the authority first, has issue() sign two server
 * certificates with it, and then makes a certificate that signs itself. The accessors that return
 * certificates parse the PEM files again on each call, so they depend on the folder, which lives
 * as long as the object.
 */
#include "support/test_certificates.h"

#include <QFile>
#include <QProcess>
#include <stdexcept>

namespace veyra::test {

namespace {

// P-256 keys: made in milliseconds, unlike RSA keys.
const QStringList newKey = {
    QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
    QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};

QList<QSslCertificate> certificatesIn(const QString& path) {
    QList<QSslCertificate> certificates = QSslCertificate::fromPath(path, QSsl::Pem);
    // fromPath() reports a missing or unparsable file as an empty list, which a test could mistake
    // for an authority list with nothing in it, hence the exception.
    if (certificates.isEmpty()) {
        throw std::runtime_error("no certificate in " + path.toStdString());
    }
    return certificates;
}

} // namespace

TestCertificates::TestCertificates() {
    if (!_folder.isValid()) {
        throw std::runtime_error("no temporary folder for the test certificates");
    }
    _authorityCertificate = _folder.filePath(QStringLiteral("authority.pem"));
    _authorityKey = _folder.filePath(QStringLiteral("authority.key"));
    // With -x509, req writes a self-signed certificate instead of a signing request. CA:TRUE and
    // keyCertSign are what let a verifier accept this certificate as an issuer.
    openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + newKey +
            QStringList{QStringLiteral("-keyout"), _authorityKey, QStringLiteral("-out"),
                        _authorityCertificate, QStringLiteral("-days"), QStringLiteral("2"),
                        QStringLiteral("-subj"), QStringLiteral("/CN=Veyra Test Authority"),
                        QStringLiteral("-addext"),
                        QStringLiteral("basicConstraints=critical,CA:TRUE"),
                        QStringLiteral("-addext"),
                        QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")});
    // issue() reads the authority's certificate and key, so both files must exist by now.
    _issuedForLoopback =
        issue(QStringLiteral("loopback"), QStringLiteral("IP:127.0.0.1,DNS:localhost"));
    _issuedForOtherHost =
        issue(QStringLiteral("elsewhere"), QStringLiteral("DNS:elsewhere.invalid"));
    _selfSigned = {_folder.filePath(QStringLiteral("self-signed.pem")),
                   _folder.filePath(QStringLiteral("self-signed.key"))};
    // The address matches the loopback server, but the test authority did not sign it, so trusting
    // that authority does not help here.
    openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + newKey +
            QStringList{QStringLiteral("-keyout"), _selfSigned.key, QStringLiteral("-out"),
                        _selfSigned.certificate, QStringLiteral("-days"), QStringLiteral("2"),
                        QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                        QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
}

QList<QSslCertificate> TestCertificates::authority() const {
    return certificatesIn(_authorityCertificate);
}

QList<QSslCertificate> TestCertificates::selfSignedCertificate() const {
    return certificatesIn(_selfSigned.certificate);
}

TestCertificates::Pair TestCertificates::issue(const QString& name, const QString& subjectAltName) {
    const Pair pair{_folder.filePath(name + QStringLiteral(".pem")),
                    _folder.filePath(name + QStringLiteral(".key"))};
    const QString request = _folder.filePath(name + QStringLiteral(".csr"));
    const QString extensions = _folder.filePath(name + QStringLiteral(".ext"));
    // Without -x509 this yields a key and a signing request; the certificate itself comes from the
    // x509 call below.
    openssl(QStringList{QStringLiteral("req")} + newKey +
            QStringList{QStringLiteral("-keyout"), pair.key, QStringLiteral("-out"), request,
                        QStringLiteral("-subj"), QStringLiteral("/CN=") + name});
    QFile file(extensions);
    if (!file.open(QIODevice::WriteOnly)) {
        throw std::runtime_error("cannot write " + extensions.toStdString());
    }
    file.write("basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n"
               "extendedKeyUsage=serverAuth\nsubjectAltName=" +
               subjectAltName.toUtf8() + "\n");
    // Flushes the buffered text to disk before the openssl process reads the file.
    file.close();
    // The extensions come from the file because the request carries none. -CAcreateserial creates
    // the authority's serial number file if it does not exist yet.
    openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request,
             QStringLiteral("-CA"), _authorityCertificate, QStringLiteral("-CAkey"), _authorityKey,
             QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"),
             QStringLiteral("-extfile"), extensions, QStringLiteral("-out"), pair.certificate});
    return pair;
}

void TestCertificates::openssl(const QStringList& arguments) const {
    QProcess process;
    process.setWorkingDirectory(_folder.path());
    // Puts error output into the same stream, so that readAll() below can quote it in the
    // exception.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    // waitForFinished() is also false when openssl could not be started, so a missing command ends
    // in the same exception as a run over 60 seconds or a non-zero exit code.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        throw std::runtime_error("openssl " + arguments.join(u' ').toStdString() +
                                 " failed: " + process.readAll().toStdString());
    }
}

} // namespace veyra::test
