#include "utils/percent_text.h"

#include <gtest/gtest.h>

namespace veyra {
namespace {

TEST(PercentTextTest, RoundsTenthsHalfAwayFromZeroExactly) {
    struct Row {
        qint64 part;
        qint64 whole;
        qint64 tenths;
    };
    const Row rows[] = {
        {1, 3, 333},
        {2, 3, 667},
        {1, 8, 125},
        {7, 8, 875},
        // Exact halves of a tenth: binary rounding of 6.25 or 93.75 would go to the even digit.
        {1, 16, 63},
        {15, 16, 938},
        {1, 400, 3},
        {399, 400, 998},
        // 0.15 and 99.85 are not representable in binary; the exact fraction is a half.
        {3, 2000, 2},
        {1997, 2000, 999},
        {1, 2001, 0},
        {0, 7, 0},
        {7, 7, 1000},
        {0, 0, 0},
        {5, 0, 0},
        {-1, 16, -63},
        {1, -16, -63},
        {-1, -16, 63},
        {1999, 2000, 1000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.part << " of " << row.whole);
        EXPECT_EQ(percentTenths(row.part, row.whole), row.tenths);
    }
    // Counts far beyond any bank do not overflow.
    EXPECT_EQ(percentTenths(1'000'000'000'000, 3'000'000'000'000), 333);
}

TEST(PercentTextTest, WritesOneDecimalWithoutSeparators) {
    const std::pair<qint64, const char*> rows[] = {
        {0, "0.0"},   {5, "0.5"},      {333, "33.3"},       {1000, "100.0"},
        {-5, "-0.5"}, {-125, "-12.5"}, {123456, "12345.6"},
    };
    for (const auto& [tenths, text] : rows) {
        EXPECT_EQ(tenthsText(tenths).toStdString(), text) << tenths;
    }
}

TEST(PercentTextTest, TheProfessionalShareIsTheComplementOfTheUnroundedLegalShare) {
    struct Row {
        qint64 legal;
        qint64 total;
        const char* legalText;
        const char* professionalText;
    };
    const Row rows[] = {
        {1, 3, "33.3", "66.7"},
        {1, 8, "12.5", "87.5"},
        // Both halves round up, so the two shares add up to 100.1: the complement is taken
        // before rounding, as the screen shows it.
        {1, 16, "6.3", "93.8"},
        {2, 3, "66.7", "33.3"},
        {0, 4, "0.0", "100.0"},
        {4, 4, "100.0", "0.0"},
        // 69 of 277, the whole sample bank.
        {69, 277, "24.9", "75.1"},
        // No questions: no share for either subject.
        {0, 0, "0.0", "0.0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.legal << " of " << row.total);
        const SubjectShareTexts shares = subjectShareTexts(row.legal, row.total);
        EXPECT_EQ(shares.legal.toStdString(), row.legalText);
        EXPECT_EQ(shares.professional.toStdString(), row.professionalText);
    }
}

} // namespace
} // namespace veyra
