#include "utils/search_hit_ranges.h"

#include <gtest/gtest.h>

using namespace veyra;

namespace {

using Ranges = QList<SearchHitRange>;

struct RangeCase {
    const char16_t* text;
    QStringList words;
    Ranges ranges;
};

} // namespace

TEST(SearchHitRanges, MarksEveryOccurrenceOfEveryWordJoinedWhereTheyMeet) {
    const RangeCase cases[] = {
        {u"鉴定意见的鉴定", {QStringLiteral("鉴定")}, {{0, 2}, {5, 2}}},
        // Offsets are those of the original, whose full-width letters folded one for one.
        {u"（ＤＮＡ）检验与dna", {QStringLiteral("dna")}, {{1, 3}, {8, 3}}},
        // Overlapping occurrences of one word, and two words that overlap or touch, join.
        {u"aaaa", {QStringLiteral("aa")}, {{0, 4}}},
        {u"司法鉴定人", {QStringLiteral("法鉴"), QStringLiteral("鉴定人")}, {{1, 4}}},
        {u"司法鉴定人", {QStringLiteral("司法"), QStringLiteral("鉴定")}, {{0, 4}}},
        {u"甲乙丙丁", {QStringLiteral("丁"), QStringLiteral("甲")}, {{0, 1}, {3, 1}}},
        // A word inside another marks nothing more.
        {u"鉴定意见", {QStringLiteral("鉴定意见"), QStringLiteral("意")}, {{0, 4}}},
        {u"鉴定意见", {QStringLiteral("鉴别")}, {}},
        {u"", {QStringLiteral("a")}, {}},
        {u"abc", {}, {}},
    };
    for (const RangeCase& each : cases) {
        const QString text = QString::fromUtf16(each.text);
        EXPECT_EQ(searchHitRanges(text, each.words), each.ranges)
            << text.toStdString() << " / " << each.words.join(u'|').toStdString();
    }
}
