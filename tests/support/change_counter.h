#pragma once

#include "utils/observable.h"

namespace veyra::test {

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
