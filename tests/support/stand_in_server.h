#pragma once

#include <QList>
#include <QProcess>
#include <QSslCertificate>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace veyra {

struct StandInServerOptions {
    // The data folder to serve, copied first so that tests may change it freely; empty means
    // the sample data (VEYRA_SAMPLE_DATA_DIR).
    QString dataDir;
    // Serve a generated bank of this many questions instead of the folder's catalog and
    // scopes (accounts and faults still come from the folder).
    std::optional<int> synthetic;
    quint64 seed = 1;
    QStringList extraArgs;
    // Serve HTTPS with this certificate chain and key (PEM files); `trusted` are the authorities
    // that requestCount() trusts when it asks the server over TLS.
    // `peerName` is the name the certificate is checked against there.
    struct Tls {
        QString certificate;
        QString key;
        QList<QSslCertificate> trusted;
        QString peerName = QStringLiteral("127.0.0.1");
    };
    std::optional<Tls> tls;
};

// Runs `veyra_server` on 127.0.0.1 (a free port) over a fresh temporary copy of a data folder,
// in test mode, for the lifetime of the object. Failures to start or to talk to it throw
// std::runtime_error.
class StandInServer {
public:
    using Options = StandInServerOptions;

    static std::unique_ptr<StandInServer> start(const Options& options = {});
    ~StandInServer();
    StandInServer(const StandInServer&) = delete;
    StandInServer& operator=(const StandInServer&) = delete;

    // http://127.0.0.1:PORT, or https:// with Options::tls
    QUrl baseUrl() const { return _baseUrl; }
    // The served copy of the data folder.
    QString dataDir() const { return _dataDir; }
    // The next line the server prints on standard output after its address (with
    // Options::synthetic, what its bank holds), waiting a little for it; empty when none comes.
    QString nextOutputLine();

    // Writes faults.json; the server reads it on every request.
    void setFaults(const nlohmann::ordered_json& faults);
    // Writes a JSON file below the data folder (for example "scopes/16.json"), replacing it
    // at once; the server reads the folder on every request.
    void writeDataFile(const QString& relativePath, const nlohmann::ordered_json& content);
    // POSTs received so far on "catalog" or "by_scope", as the server counts them.
    int requestCount(const QString& endpoint) const;
    // Stores an account through `veyra_server --add-account`.
    void addAccount(const QString& name, const QString& password);

    // Asks the server to stop (SIGTERM) and waits; the exit code, or -1 when it crashed or
    // did not stop in time.
    int terminate();

private:
    StandInServer() = default;
    void _launch(const Options& options);

    QTemporaryDir _folder;
    QString _dataDir;
    QProcess _process;
    QUrl _baseUrl;
    QList<QSslCertificate> _trusted;
    QString _peerName;
};

} // namespace veyra
