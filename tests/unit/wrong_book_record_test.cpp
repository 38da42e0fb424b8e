/*
 * Checks that a wrong-book record and its JSON text convert into each other without loss, and that
 * text breaking the format gives no record at all. Fixed examples pin the exact text, a sweep over
 * boundary values covers the round trip, and the last two tests feed the reader hand-written text
 * that the writer would not produce.
 */
#include "models/stored_json.h"
#include "models/wrong_book_record.h"

#include <gtest/gtest.h>
#include <limits>

namespace veyra {
namespace {

using enum WrongBookRemoval;

// The highest time that must still read back. The damaged forms spell out 4102444800001 as a
// literal just past the accepted range, so raising this limit means changing them too.
constexpr qint64 latest = stored_json::latestStoredMilliseconds;

TEST(WrongBookRecord, TheWrittenFormIsCompactWithOnlyTheMembersThatAreThere) {
    const struct {
        WrongBookRecord record;
        // Compared character for character, so member order and the absence of spaces are part of
        // the expected form.
        const char* text;
    } cases[] = {
        {{1767225600000, 2, std::nullopt, answered}, R"({"addedAt":1767225600000,"wrongCount":2})"},
        {{1767225600000, 3, 1767312000000, manual},
         R"({"addedAt":1767225600000,"wrongCount":3,"removedAt":1767312000000,)"
         R"("removedHow":"manual"})"},
        {{std::nullopt, 1, 5, answered},
         R"({"wrongCount":1,"removedAt":5,"removedHow":"answered"})"},
        {{}, R"({"wrongCount":0})"},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(each.record.toJsonText(), QString::fromUtf8(each.text));
        // A record without a removal has to come back as `answered`, because its text holds no
        // `removedHow` to read.
        EXPECT_EQ(WrongBookRecord::fromJsonText(each.record.toJsonText()), each.record)
            << each.text;
    }
}

TEST(WrongBookRecord, EveryRecordOfTheRangeReadsBackAsWritten) {
    const std::optional<qint64> times[] = {std::nullopt, 0, 1, 1767225600123, latest};
    // The largest int, 2147483647, must pass; the damaged forms hold 2147483648, one more, which
    // must not.
    const int counts[] = {0, 1, 7, std::numeric_limits<int>::max()};
    for (const auto added : times) {
        for (const int count : counts) {
            for (const auto removed : times) {
                for (const WrongBookRemoval how : {answered, manual}) {
                    // `removed` is tested for presence, not for zero, so a removal at time 0 keeps
                    // its `how`. Without a removal the way is not written, and `manual` would be
                    // lost on reading, so both passes of the inner loop then use `answered`.
                    const WrongBookRecord record{added, count, removed, removed ? how : answered};
                    const QString text = record.toJsonText();
                    EXPECT_EQ(WrongBookRecord::fromJsonText(text), record) << text.toStdString();
                }
            }
        }
    }
}

TEST(WrongBookRecord, NullMembersCountAsAbsent) {
    // Both removal members are null here. Null in just one of them leaves the removal half given,
    // which is rejected.
    EXPECT_EQ(WrongBookRecord::fromJsonText(
                  R"({"addedAt":null,"wrongCount":4,"removedAt":null,"removedHow":null})"),
              (WrongBookRecord{std::nullopt, 4, std::nullopt, answered}));
}

TEST(WrongBookRecord, DamagedFormsAreRejected) {
    // The reader judges how a number is written as well as its value: 2.0 is refused as a count
    // although it equals 2.
    const char* damaged[] = {
        "",
        "not json",
        R"({"wrongCount":1)",
        "[]",
        R"([{"wrongCount":1}])",
        R"("{\"wrongCount\":1}")",
        "1",
        "null",
        "{}",
        // The count: missing, null, of another type, negative, not whole, beyond an int.
        R"({"addedAt":5})",
        R"({"wrongCount":null})",
        R"({"wrongCount":"1"})",
        R"({"wrongCount":true})",
        R"({"wrongCount":-1})",
        R"({"wrongCount":1.5})",
        R"({"wrongCount":2.0})",
        R"({"wrongCount":2147483648})",
        R"({"wrongCount":18446744073709551615})",
        R"({"wrongCount":[1]})",
        // The date it entered: another type, before 1970, after 2100.
        R"({"addedAt":"1767225600000","wrongCount":1})",
        R"({"addedAt":-1,"wrongCount":1})",
        R"({"addedAt":4102444800001,"wrongCount":1})",
        R"({"addedAt":1.5,"wrongCount":1})",
        R"({"addedAt":{},"wrongCount":1})",
        // The removal: half given, an unknown way, another type, out of range.
        R"({"wrongCount":1,"removedAt":5})",
        R"({"wrongCount":1,"removedHow":"manual"})",
        R"({"wrongCount":1,"removedAt":5,"removedHow":null})",
        R"({"wrongCount":1,"removedAt":null,"removedHow":"manual"})",
        R"({"wrongCount":1,"removedAt":5,"removedHow":"Manual"})",
        R"({"wrongCount":1,"removedAt":5,"removedHow":""})",
        R"({"wrongCount":1,"removedAt":5,"removedHow":1})",
        R"({"wrongCount":1,"removedAt":"5","removedHow":"answered"})",
        R"({"wrongCount":1,"removedAt":-5,"removedHow":"answered"})",
        R"({"wrongCount":1,"removedAt":4102444800001,"removedHow":"answered"})",
    };
    for (const char* text : damaged) {
        // Only an empty optional passes; a record filled with defaults in place of the bad member
        // would fail.
        EXPECT_EQ(WrongBookRecord::fromJsonText(QString::fromUtf8(text)), std::nullopt) << text;
    }
}

} // namespace
} // namespace veyra
