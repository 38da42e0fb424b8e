#include "services/app_context.h"

#include <QDir>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include "platform/win/known_folders.h"
#endif

namespace veyra {

namespace {

AppContext* currentContext = nullptr;

// The shell's Documents folder on Windows: it may have been moved (for instance into a synced
// folder), which the shell knows best.
QString userDocumentsFolder() {
#ifdef Q_OS_WIN
    if (const auto folder = win::documentsFolderPath()) {
        return QDir::fromNativeSeparators(QString::fromStdWString(*folder));
    }
#endif
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace

AppContext::AppContext(AppContextOptions options)
    : _options(std::move(options)), _frames(_options.frameMode) {
    QDir().mkpath(_options.dataDir);
    _preferences = std::make_unique<PreferencesStore>(
        QDir(_options.dataDir).filePath(QStringLiteral("preferences.journal")));
}

AppContext::~AppContext() {
    while (!_services.empty()) {
        _services.pop_back();
    }
    if (currentContext == this) {
        currentContext = nullptr;
    }
}

AppContext& AppContext::current() {
    if (currentContext == nullptr) {
        // The default context lives until the process ends, like the services it owns.
        static AppContext* defaultContext = new AppContext(defaultOptions());
        currentContext = defaultContext;
    }
    return *currentContext;
}

void AppContext::setCurrent(AppContext* context) {
    currentContext = context;
}

QUrl AppContext::defaultServerBaseUrl() {
    const QByteArray fromEnvironment = qgetenv("VEYRA_SERVER_URL");
    if (!fromEnvironment.isEmpty()) {
        return QUrl(QString::fromUtf8(fromEnvironment));
    }
    return QUrl(QStringLiteral(VEYRA_DEFAULT_SERVER_URL));
}

AppContextOptions AppContext::defaultOptions() {
    AppContextOptions options;
    options.dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    options.documentsDir = userDocumentsFolder();
    options.serverBaseUrl = defaultServerBaseUrl();
    return options;
}

} // namespace veyra
