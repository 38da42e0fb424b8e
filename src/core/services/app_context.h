#pragma once

#include "platform/preferences_store.h"
#include "utils/frame_scheduler.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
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
};

// Owns the process-wide services and what they depend on. Production code runs on the default
// context; each test builds its own over temporary folders and makes it current.
class AppContext {
public:
    explicit AppContext(AppContextOptions options);
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    // The current context: the one made current last, else the default one built on first use.
    static AppContext& current();
    // Makes `context` current (nullptr returns to the default context).
    static void setCurrent(AppContext* context);

    // The user's application data and documents folders, and the server address: the build-time
    // default unless VEYRA_SERVER_URL is set.
    static AppContextOptions defaultOptions();
    static QUrl defaultServerBaseUrl();

    const AppContextOptions& options() const { return _options; }
    const TimeLimits& limits() const { return _options.limits; }
    QUrl serverBaseUrl() const { return _options.serverBaseUrl; }
    QString documentsDir() const { return _options.documentsDir; }
    QString dataDir() const { return _options.dataDir; }

    PreferencesStore& preferences() { return *_preferences; }
    FrameScheduler& frames() { return _frames; }
    QNetworkAccessManager& network() { return _network; }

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
    std::unique_ptr<PreferencesStore> _preferences;
    // Destroyed in reverse order of creation.
    std::vector<std::unique_ptr<QObject>> _services;
    std::unordered_map<std::type_index, QObject*> _serviceIndex;
};

} // namespace veyra
