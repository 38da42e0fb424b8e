/*
 * Serves a request body to its reader once, front to back, by advancing an offset that nothing
 * sets back.
 */
#include "services/one_shot_upload_device.h"

#include <cstring>

namespace veyra {

OneShotUploadDevice::OneShotUploadDevice(QByteArray data, QObject* parent)
    : QIODevice(parent), _data(std::move(data)) {
    open(QIODevice::ReadOnly);
}

qint64 OneShotUploadDevice::bytesAvailable() const {
    // The base count covers bytes QIODevice has already pulled into its own buffer; _position has
    // moved past those, so neither part counts them twice.
    return (_data.size() - _position) + QIODevice::bytesAvailable();
}

qint64 OneShotUploadDevice::readData(char* data, qint64 maxSize) {
    const qint64 remaining = _data.size() - _position;
    if (remaining <= 0) {
        return -1; // the whole body has been handed out: end of data
    }
    const qint64 count = std::min(remaining, maxSize);
    std::memcpy(data, _data.constData() + _position, static_cast<size_t>(count));
    _position += count;
    return count;
}

qint64 OneShotUploadDevice::writeData(const char* /*data*/, qint64 /*maxSize*/) {
    return -1;
}

} // namespace veyra
