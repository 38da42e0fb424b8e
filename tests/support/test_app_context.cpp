#include "support/test_app_context.h"

namespace veyra::test {

TestAppContext::TestAppContext(TestAppContextOptions options) {
    AppContextOptions contextOptions;
    contextOptions.dataDir = _dataDir.path();
    contextOptions.documentsDir = _documentsDir.path();
    contextOptions.serverBaseUrl = std::move(options.serverBaseUrl);
    contextOptions.limits = options.limits;
    contextOptions.frameMode = options.frameMode;
    _context = std::make_unique<AppContext>(std::move(contextOptions));
    AppContext::setCurrent(_context.get());
}

TestAppContext::~TestAppContext() {
    // The context leaves the current slot itself when it is the current one.
    _context.reset();
}

} // namespace veyra::test
