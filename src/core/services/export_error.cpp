/*
 * Maps a failed file's error code to a short Chinese reason and throws it on as an exception, with
 * unlisted codes falling to a general write error.
 */
#include "services/export_error.h"

namespace veyra {

namespace {

QString reasonFor(QFileDevice::FileError error) {
    switch (error) {
    case QFileDevice::PermissionsError:
        return QStringLiteral("没有写入该位置的权限");
    case QFileDevice::OpenError:
        return QStringLiteral("无法在该位置创建文件");
    case QFileDevice::ResourceError:
        return QStringLiteral("磁盘空间不足");
    case QFileDevice::RenameError:
        return QStringLiteral("无法替换同名文件");
    default:
        return QStringLiteral("写入文件时出错");
    }
}

} // namespace

// The base is initialised first, so it copies the text before the member moves it out.
ExportError::ExportError(QString reason)
    : std::runtime_error(reason.toStdString()), _reason(std::move(reason)) {}

ExportError ExportError::of(const QFileDevice& file) {
    return ExportError(reasonFor(file.error()));
}

} // namespace veyra
