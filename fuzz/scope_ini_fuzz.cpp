// The bytes of a per-user scope file → its reader; a selection it yields → the writer → the
// reader again, which must give back the same selection.
#include "data/ecma_text.h"
#include "fuzz_check.h"
#include "services/user_exam_scope_storage.h"

#include <QByteArray>
#include <chrono>
#include <cstddef>
#include <cstdint>

using namespace veyra;

namespace {

QStringList sortedIds(QStringList ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

// A name the file's username line can carry: no line break inside (the line would end there).
bool fitsOneLine(const QString& text) {
    return !text.contains(u'\n') && !text.contains(u'\r');
}

void checkRoundTrip(const QStringList& ids, const QString& name) {
    const QByteArray written =
        UserExamScopeStorage::fileContent(ids, name, std::chrono::system_clock::now());
    const std::optional<UserExamScopeRecord> back = UserExamScopeStorage::readRecord(written, name);
    VEYRA_FUZZ_CHECK(back.has_value(), "a written selection reads back");
    VEYRA_FUZZ_CHECK(back->scopeIds == sortedIds(ids), "it reads back as the same ids, sorted");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The name the file is opened for: "demo", and also whatever the file says, read leniently,
    // so that both a matching and a foreign name are tried.
    QStringList names{QStringLiteral("demo")};
    const qsizetype at = bytes.indexOf("username=");
    if (at >= 0) {
        const qsizetype end = bytes.indexOf('\n', at);
        names.append(
            trimmedText(QString::fromUtf8(bytes.mid(at + 9, end < 0 ? -1 : end - at - 9))));
    }
    for (const QString& name : names) {
        const std::optional<UserExamScopeRecord> record =
            UserExamScopeStorage::readRecord(bytes, name);
        if (!record) {
            continue;
        }
        VEYRA_FUZZ_CHECK(record->configured, "a record is configured");
        VEYRA_FUZZ_CHECK(!record->scopeIds.isEmpty(), "a record has ids");
        for (const QString& id : record->scopeIds) {
            VEYRA_FUZZ_CHECK(!id.isEmpty() && trimmedText(id) == id && !id.contains(u','),
                             "ids are trimmed, non-empty and without commas");
            VEYRA_FUZZ_CHECK(record->scopeIds.count(id) == 1, "ids are distinct");
            VEYRA_FUZZ_CHECK(fitsOneLine(id), "ids hold no line break");
        }
        if (!trimmedText(name).isEmpty() && fitsOneLine(name)) {
            checkRoundTrip(record->scopeIds, trimmedText(name));
        }
    }
    return 0;
}
