#pragma once

#include <QObject>

namespace veyra {

// An observable service: listeners are connections to changed(), called in connection order.
class Observable : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Calls every listener connected at this moment.
    void notifyListeners() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();
};

} // namespace veyra
