/*
 * Maps a failed server request to a Chinese message and a reason code by testing the kinds in a
 * fixed order, where the first match returns.
 */
#include "services/request_failure.h"

namespace veyra {

namespace {

// Case-sensitive, so "Timed out" at the start of a sentence does not count.
bool speaksOfTimeout(const QString& description) {
    return description.contains(QLatin1String("TimeoutException")) ||
           description.contains(QLatin1String("timed out"));
}

} // namespace

ClassifiedFailure classifyRequestFailure(const RequestFailure& failure) {
    using Kind = RequestFailure::Kind;
    if (failure.kind == Kind::transport) {
        return {QStringLiteral("网络连接失败，请检查网络"), QStringLiteral("network")};
    }
    if (failure.kind == Kind::format) {
        return {QStringLiteral("服务器响应格式异常"), QStringLiteral("invalid_json")};
    }
    // Format failures have already returned, so a format failure whose description says "timed
    // out" stays invalid_json.
    if (failure.kind == Kind::deadline || speaksOfTimeout(failure.description)) {
        return {QStringLiteral("请求超时，请稍后重试"), QStringLiteral("timeout")};
    }
    return {QStringLiteral("网络异常：") + failure.description, QStringLiteral("unknown")};
}

} // namespace veyra
