#include "data/catalog_format_error.h"

namespace veyra {

CatalogFormatError::CatalogFormatError(const QString& path)
    : std::runtime_error("考试范围数据格式异常"), _path(path) {}

QString CatalogFormatError::message() const {
    return QString::fromUtf8(what());
}

} // namespace veyra
