/*
 * Joins the fixed message and the offending path, set in full-width brackets, into what(), while
 * message() returns the fixed text alone.
 */
#include "data/catalog_format_error.h"

namespace veyra {

namespace {

QString formatErrorMessage() {
    return QStringLiteral("考试范围数据格式异常");
}

} // namespace

CatalogFormatError::CatalogFormatError(const QString& path)
    : std::runtime_error((formatErrorMessage() + QStringLiteral("（") + path + QStringLiteral("）"))
                             .toStdString()),
      _path(path) {}

QString CatalogFormatError::message() const {
    return formatErrorMessage();
}

} // namespace veyra
