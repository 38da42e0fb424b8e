#pragma once

#include "models/exam_clock_reading.h"
#include "platform/preferences_store.h"
#include "platform/store_owner_lock.h"
#include "utils/frame_scheduler.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace veyra {

// Every waiting limit of the client in one place, so tests can shorten them instead of sleeping.
struct TimeLimits {
    std::chrono::milliseconds catalogRequest{30000};
    std::chrono::milliseconds byScopeRequest{15000};
    std::chrono::milliseconds loginReplay{35000};
    std::chrono::milliseconds shellStartDelay{80};
    std::chrono::milliseconds practiceAdvance{500};
};

struct AppContextOptions {
    QString dataDir;      // preferences and the key file live here
    QString documentsDir; // the user's documents folder (per-user scope files)
    QUrl serverBaseUrl;
    TimeLimits limits;
    FrameScheduler::Mode frameMode = FrameScheduler::Mode::Automatic;
    // Take ownership of the store in dataDir (StoreOwnerLock) before opening it. The default
    // options set it: the application and the tools on the user's own folders own the user's
    // store. Contexts over private folders (tests, throw-away tool contexts) leave it off.
    bool ownStore = false;
    // Certificate authorities trusted for https in addition to the system's, so that a test can
    // reach a server whose certificate its own test authority issued. Certificates are checked
    // as always; the product leaves this empty.
    QList<QSslCertificate> extraCaCertificates;
    // Reads the clocks a timed exam runs on; empty means the system's (the monotonic clock that
    // counts sleep, and the wall clock). Tests put a fake clock here and never sleep.
    std::function<ExamClockReading()> examClock;
};

// Owns the process-wide services and what they depend on. Production code runs on the default
// context; each test builds its own over temporary folders and makes it current.
class AppContext {
public:
    // With options.ownStore, throws StoreInUseError (services/store_in_use_error.h) when another
    // live process owns the store; nothing of the store has been read or written then.
    explicit AppContext(AppContextOptions options);
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    // The current context: the one made current last, else the default one built on first use
    // (which throws StoreInUseError while another process owns the user's store).
    static AppContext& current();
    // Makes `context` current (nullptr returns to the default context).
    static void setCurrent(AppContext* context);

    // The user's application data and documents folders, and the server address: the build-time
    // default unless VEYRA_SERVER_URL is set; the store is owned.
    static AppContextOptions defaultOptions();
    static QUrl defaultServerBaseUrl();

    const AppContextOptions& options() const { return _options; }
    const TimeLimits& limits() const { return _options.limits; }
    // Replaces the limits for what starts from now on (a request reads its limit as it starts):
    // a test gives one request a short limit without binding the others by it.
    void setLimits(const TimeLimits& limits) { _options.limits = limits; }
    QUrl serverBaseUrl() const { return _options.serverBaseUrl; }
    QString documentsDir() const { return _options.documentsDir; }
    QString dataDir() const { return _options.dataDir; }
    // True while this context holds the store's owner lock.
    bool ownsStore() const { return _storeLock && _storeLock->isAcquired(); }

    PreferencesStore& preferences() { return *_preferences; }
    FrameScheduler& frames() { return _frames; }
    QNetworkAccessManager& network() { return _network; }
    ExamClockReading examClockNow() const;

    // The context's one instance of a service, created on first use with the context.
    template <class Service> Service& service() {
        const std::type_index key(typeid(Service));
        if (const auto it = _serviceIndex.find(key); it != _serviceIndex.end()) {
            return static_cast<Service&>(*it->second);
        }
        auto created = std::make_unique<Service>(*this);
        Service& reference = *created;
        _serviceIndex.emplace(key, created.get());
        _services.push_back(std::move(created));
        return reference;
    }

private:
    AppContextOptions _options;
    FrameScheduler _frames;
    QNetworkAccessManager _network;
    // Released only after the store is closed.
    std::unique_ptr<StoreOwnerLock> _storeLock;
    std::unique_ptr<PreferencesStore> _preferences;
    // Destroyed in reverse order of creation.
    std::vector<std::unique_ptr<QObject>> _services;
    std::unordered_map<std::type_index, QObject*> _serviceIndex;
};

} // namespace veyra
