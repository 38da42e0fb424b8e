// A stored review schedule entry (the text the preferences hold under "review_schedule_<id>")
// → its reader. Whatever the text, reading ends without a crash; an entry that reads is one of
// the two forms with a step and a day in range, and writes back to a text that reads as the
// same entry and is written again unchanged.
#include "fuzz_check.h"
#include "models/review_schedule_entry.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace veyra;

namespace {

void checkText(const QString& text) {
    const std::optional<ReviewScheduleEntry> entry = ReviewScheduleEntry::fromJsonText(text);
    if (!entry) {
        return;
    }
    VEYRA_FUZZ_CHECK(entry->day.isValid() && entry->day.year() >= 1970 && entry->day.year() <= 2100,
                     "an entry's day is a real day between 1970 and 2100");
    VEYRA_FUZZ_CHECK(entry->step >= 0 && entry->step <= ReviewScheduleEntry::lastStep,
                     "an entry's step is one of the five");
    VEYRA_FUZZ_CHECK(!entry->mastered || entry->step == 0, "a mastered entry carries no step");
    const QString written = entry->toJsonText();
    const std::optional<ReviewScheduleEntry> again = ReviewScheduleEntry::fromJsonText(written);
    VEYRA_FUZZ_CHECK(again == entry, "a written entry reads back the same");
    VEYRA_FUZZ_CHECK(again->toJsonText() == written, "an entry read back is written the same");
}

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
