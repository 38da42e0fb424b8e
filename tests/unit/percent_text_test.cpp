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

TEST(PercentTextTest, TheMeanShareIsTheMeanOfTheExactSharesRoundedOnce) {
    using Shares = QList<std::pair<qint64, qint64>>;
    struct Row {
        const char* name;
        Shares shares;
        qint64 tenths;
    };
    // 1/p for every prime p below 200: their common denominator outgrows 64 bits.
    Shares primes;
    for (qint64 p = 2; p < 200; ++p) {
        bool prime = true;
        for (qint64 d = 2; d * d <= p; ++d) {
            prime = prime && p % d != 0;
        }
        if (prime) {
            primes.append({1, p});
        }
    }
    const Row rows[] = {
        {"none", {}, 0},
        {"one share is that share", {{18, 25}}, 720},
        {"shares of different wholes", {{1, 3}, {1, 6}}, 250},
        {"three papers", {{18, 25}, {1, 2}, {2, 3}}, 629},
        // The rounded shares 6.3 and 0.0 would average 3.2; the exact mean is 3.125.
        {"the shares are not rounded first", {{1, 16}, {0, 1}}, 31},
        {"a mean that is an exact half", {{1, 3}, {1, 6}, {1, 8}, {1, 8}}, 188},
        // 0.15 % is a half of a tenth that binary fractions miss.
        {"an exact half of a tenth", {{3, 1000}, {0, 1}}, 2},
        {"an empty paper counts as nothing", {{5, 0}, {1, 2}}, 250},
        {"wholes beyond 64 bits in common", primes, 42},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(meanPercentTenths(row.shares), row.tenths);
    }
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
