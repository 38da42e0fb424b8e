#pragma once

#include "widgets/navigator.h"

#include <QVariant>
#include <memory>

namespace veyra::test {

// The result a pushed page closed with, once it has closed.
struct PageResult {
    bool closed = false;
    QVariant value;
};

// Pushes `page` and records its result as the opener's wait receives it.
std::shared_ptr<PageResult> pushAndRecord(Navigator& navigator, Page* page,
                                          Route route = Route::page);

} // namespace veyra::test
