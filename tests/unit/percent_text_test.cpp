#include "utils/percent_text.h"

#include <gtest/gtest.h>

namespace veyra {
namespace {

TEST(PercentText, OneDecimalWithHalfWayRoundingUp) {
    struct Case {
        qint64 part;
        qint64 whole;
        const char* expected;
    };
    const Case cases[] = {
        {3, 8, "37.5"},
        {0, 8, "0.0"},
        {8, 8, "100.0"},
        {1, 3, "33.3"},
        {2, 3, "66.7"},
        {1, 80, "1.3"},
        {1, 160, "0.6"},
        {1, 16, "6.3"},
        // 0.15 exactly, which no binary fraction is: still up.
        {3, 2000, "0.2"},
        {1, 2000, "0.1"},
        {7, 400, "1.8"},
        {1, 0, "0.0"},
        {5, -2, "0.0"},
        {99999, 100000, "100.0"},
        {99949, 100000, "99.9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.part << " of " << c.whole);
        EXPECT_EQ(percentText(c.part, c.whole), QString::fromLatin1(c.expected));
    }
}

} // namespace
} // namespace veyra
