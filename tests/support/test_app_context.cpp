/*
 * Builds an AppContext from the stored options and the temporary folders and installs it as the
 * current one. Construction and restart() both go through start(), so the two contexts get the
 * same settings and differ only in what the folders hold by then.
 */
#include "support/test_app_context.h"

namespace veyra::test {

TestAppContext::TestAppContext(TestAppContextOptions options) : _options(std::move(options)) {
    start();
}

TestAppContext::~TestAppContext() {
    // The context leaves the current slot itself when it is the current one.
    _context.reset();
}

QString TestAppContext::documentsDir() const {
    return _options.withDocumentsFolder ? _documentsDir.path() : QString();
}

void TestAppContext::restart() {
    // Destroyed before the successor is built, so that two contexts do not share the folders.
    _context.reset();
    start();
}

void TestAppContext::start() {
    AppContextOptions contextOptions;
    contextOptions.dataDir = _dataDir.path();
    contextOptions.documentsDir = documentsDir();
    contextOptions.serverBaseUrl = _options.serverBaseUrl;
    contextOptions.limits = _options.limits;
    contextOptions.frameMode = _options.frameMode;
    contextOptions.extraCaCertificates = _options.extraCaCertificates;
    contextOptions.examClock = _options.examClock;
    _context = std::make_unique<AppContext>(std::move(contextOptions));
    AppContext::setCurrent(_context.get());
}

} // namespace veyra::test
