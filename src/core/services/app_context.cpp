#include "services/app_context.h"

#include "platform/monotonic_clock.h"
#include "services/store_in_use_error.h"

#include <QCoreApplication>
#include <QDebug>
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
    if (_options.ownStore) {
        _storeLock = std::make_unique<StoreOwnerLock>(_options.dataDir);
        switch (_storeLock->tryAcquire()) {
        case StoreOwnerLock::Status::acquired:
            // Contexts that live until the process ends are never destroyed; the lock still
            // goes when the application object does, so a normal end leaves no lock file.
            if (QCoreApplication* application = QCoreApplication::instance()) {
                QObject::connect(application, &QObject::destroyed, &_network,
                                 [lock = _storeLock.get()] { lock->release(); });
            }
            break;
        case StoreOwnerLock::Status::heldElsewhere:
            throw StoreInUseError(_storeLock->ownerProcessId());
        case StoreOwnerLock::Status::unavailable:
            // A folder that takes no lock file takes no journal either: every write of the
            // store fails and says so, and there is nothing two processes could lose.
            qWarning().noquote() << "The store's lock file cannot be created:"
                                 << _storeLock->filePath();
            break;
        }
    }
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

ExamClockReading AppContext::examClockNow() const {
    if (_options.examClock) {
        return _options.examClock();
    }
    return ExamClockReading{.monotonic = monotonicTimeIncludingSleep(),
                            .wall = std::chrono::system_clock::now()};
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
    options.ownStore = true;
    return options;
}

} // namespace veyra
