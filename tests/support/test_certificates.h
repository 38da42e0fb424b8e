#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QTemporaryDir>

namespace veyra::test {

// Certificates made for one test run with the openssl command, so that no private key lives in
// the repository: a test certificate authority, server certificates it issued for 127.0.0.1 and
// for another host, and a self-signed one for 127.0.0.1. All PEM, valid for two days.
// Throws std::runtime_error when openssl fails.
class TestCertificates {
public:
    struct Pair {
        QString certificate;
        QString key;
    };

    TestCertificates();

    // The authority's certificate (what a client that trusts it adds).
    QList<QSslCertificate> authority() const;
    Pair issuedForLoopback() const { return _issuedForLoopback; }
    Pair issuedForOtherHost() const { return _issuedForOtherHost; }
    Pair selfSigned() const { return _selfSigned; }
    QList<QSslCertificate> selfSignedCertificate() const;

private:
    void openssl(const QStringList& arguments) const;
    Pair issue(const QString& name, const QString& subjectAltName);

    QTemporaryDir _folder;
    QString _authorityCertificate;
    QString _authorityKey;
    Pair _issuedForLoopback;
    Pair _issuedForOtherHost;
    Pair _selfSigned;
};

} // namespace veyra::test
