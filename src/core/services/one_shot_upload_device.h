#pragma once

#include <QByteArray>
#include <QIODevice>

namespace veyra {

// A request body that can be read once and never rewound. Qt re-sends a request whose connection
// dropped before the answer only after rewinding its body; with this device the rewind fails, so
// the request ends with QNetworkReply::ContentReSendError instead of reaching the server twice.
class OneShotUploadDevice : public QIODevice {
public:
    explicit OneShotUploadDevice(QByteArray data, QObject* parent = nullptr);

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    QByteArray _data;
    qint64 _position = 0;
};

} // namespace veyra
