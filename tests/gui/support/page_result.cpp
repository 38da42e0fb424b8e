/*
 * Pushes a page without blocking the test, while a detached coroutine fills in the shared result.
 */
#include "support/page_result.h"

#include "utils/detached_task.h"

namespace veyra::test {

namespace {

QCoro::Task<> record(QCoro::Task<QVariant> closing, std::shared_ptr<PageResult> result) {
    result->value = co_await std::move(closing);
    // Set after value, so a test that sees closed can read value.
    result->closed = true;
}

} // namespace

std::shared_ptr<PageResult> pushAndRecord(Navigator& navigator, Page* page, Route route) {
    auto result = std::make_shared<PageResult>();
    startDetached(record(navigator.push(page, route), result), QStringLiteral("test page"));
    return result;
}

} // namespace veyra::test
