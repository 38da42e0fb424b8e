// A stored practice session (the text the preferences hold) → its reader. The text reader must
// agree exactly with reading the parsed document; a session that reads writes back to a text
// that reads as the same session.
#include "data/json_value.h"
#include "fuzz_check.h"
#include "models/practice_records.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>

using namespace veyra;

namespace {

std::optional<PracticeSessionData> readThroughDocument(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // The JSON library's parse as the client runs it (data/json_document.h): the same document,
    // without the copies that would exhaust the stack on deep texts.
    const Json document = parseJson(std::string_view(utf8.constData(), utf8.size()), false);
    if (document.is_discarded()) {
        return std::nullopt;
    }
    return PracticeSessionData::fromJson(document);
}

void checkText(const QString& text) {
    const std::optional<PracticeSessionData> session = PracticeSessionData::fromJsonText(text);
    VEYRA_FUZZ_CHECK(session == readThroughDocument(text),
                     "the text reader agrees with the document reader");
    if (!session) {
        return;
    }
    const QString written = session->toJsonText();
    VEYRA_FUZZ_CHECK(written == QString::fromStdString(session->toJson().dump()),
                     "the text writer writes what the document writer does");
    VEYRA_FUZZ_CHECK(PracticeSessionData::fromJsonText(written) == session,
                     "a written session reads back the same");
}

} // namespace

namespace {

void fuzzOne(const uint8_t* data, size_t size) {
    // The store hands out texts decoded from UTF-8...
    checkText(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    // ...but a text may also hold what UTF-8 cannot carry, such as a lone surrogate.
    if (size % 2 == 0 && size > 0) {
        QString units(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
        std::memcpy(units.data(), data, size);
        checkText(units);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    onBoundedStack([=] { fuzzOne(data, size); });
    return 0;
}
