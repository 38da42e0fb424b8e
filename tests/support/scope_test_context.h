#pragma once

#include "services/app_context.h"
#include "utils/observable.h"

#include <QTemporaryDir>
#include <memory>

namespace veyra::test {

// A current AppContext over fresh temporary data and documents folders, with frames pumped by
// hand. restart() builds a new context over the same folders, as a new process would.
class ScopeTestContext {
public:
    struct Options {
        bool withDocumentsFolder = true;
    };

    ScopeTestContext() : ScopeTestContext(Options{}) {}
    explicit ScopeTestContext(Options options) : _options(options) { _start(); }
    ~ScopeTestContext() { _context.reset(); }
    ScopeTestContext(const ScopeTestContext&) = delete;
    ScopeTestContext& operator=(const ScopeTestContext&) = delete;

    AppContext& context() { return *_context; }
    // Ends the current frame: runs the after-frame callbacks registered so far.
    int flushFrame() { return _context->frames().flush(); }
    void restart() {
        _context.reset();
        _start();
    }

    QString dataDir() const { return _data.path(); }
    QString documentsDir() const {
        return _options.withDocumentsFolder ? _documents.path() : QString();
    }

private:
    void _start() {
        AppContextOptions options;
        options.dataDir = _data.path();
        options.documentsDir = documentsDir();
        options.frameMode = FrameScheduler::Mode::Manual;
        _context = std::make_unique<AppContext>(std::move(options));
        AppContext::setCurrent(_context.get());
    }

    Options _options;
    QTemporaryDir _data;
    QTemporaryDir _documents;
    std::unique_ptr<AppContext> _context;
};

// Counts the notifications an observable sends while the counter lives.
class ChangeCounter {
public:
    explicit ChangeCounter(Observable& observable)
        : _connection(QObject::connect(&observable, &Observable::changed, [this] { ++_count; })) {}
    ~ChangeCounter() { QObject::disconnect(_connection); }
    ChangeCounter(const ChangeCounter&) = delete;
    ChangeCounter& operator=(const ChangeCounter&) = delete;

    int count() const { return _count; }

private:
    int _count = 0;
    QMetaObject::Connection _connection;
};

} // namespace veyra::test
