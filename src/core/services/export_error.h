#pragma once

#include <QFileDevice>
#include <QString>
#include <stdexcept>

namespace veyra {

// An export that could not be written, with the reason as the candidate reads it ("导出失败：" +
// reason).
class ExportError : public std::runtime_error {
public:
    explicit ExportError(QString reason);

    // The reason for the failure of `file` (its error()), in Chinese.
    static ExportError of(const QFileDevice& file);

    const QString& reason() const { return _reason; }

private:
    QString _reason;
};

} // namespace veyra
