#pragma once

#include "services/app_context.h"

#include <QTemporaryDir>
#include <QUrl>
#include <memory>

namespace veyra::test {

struct TestAppContextOptions {
    TimeLimits limits;
    QUrl serverBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
    FrameScheduler::Mode frameMode = FrameScheduler::Mode::Manual;
    bool withDocumentsFolder = true;
    QList<QSslCertificate> extraCaCertificates;
    // The clocks timed exams run on; empty for the system's.
    std::function<ExamClockReading()> examClock;
};

// An AppContext over fresh temporary data and documents folders, current while this object
// lives. restart() builds a new context over the same folders, as a new process would.
// Destroying it removes the folders and makes the default context current again, so one test
// context at a time.
class TestAppContext {
public:
    explicit TestAppContext(TestAppContextOptions options = {});
    ~TestAppContext();
    TestAppContext(const TestAppContext&) = delete;
    TestAppContext& operator=(const TestAppContext&) = delete;

    AppContext& context() { return *_context; }
    AppContext* operator->() { return _context.get(); }
    QString dataDir() const { return _dataDir.path(); }
    QString documentsDir() const;

    // Ends the current frame: runs the after-frame callbacks registered so far.
    int flushFrame() { return _context->frames().flush(); }
    void restart();

private:
    void start();

    TestAppContextOptions _options;
    QTemporaryDir _dataDir;
    QTemporaryDir _documentsDir;
    std::unique_ptr<AppContext> _context;
};

} // namespace veyra::test
