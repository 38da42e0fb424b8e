/*
 * Checks where AppContext takes its exam clock from: the function in its options if there is one,
 * otherwise the system's clocks. The contexts are built directly and not made current.
 */
#include "services/app_context.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace veyra;
using namespace std::chrono_literals;

namespace {

AppContextOptions optionsOver(const QTemporaryDir& folder) {
    AppContextOptions options;
    options.dataDir = folder.path();
    options.documentsDir = folder.path();
    options.frameMode = FrameScheduler::Mode::Manual;
    return options;
}

} // namespace

TEST(AppContextExamClock, ReadsTheClockItWasGiven) {
    QTemporaryDir folder;
    ExamClockReading fake{.monotonic = 5s,
                          .wall = std::chrono::system_clock::time_point(1797411600000ms)};
    AppContextOptions options = optionsOver(folder);
    // Captured by reference, so later changes to fake reach the context; fake is declared first
    // and therefore outlives it.
    options.examClock = [&fake] { return fake; };
    const AppContext context(std::move(options));

    EXPECT_EQ(context.examClockNow().monotonic, 5s);
    // From 5 s to 95 s: the context must ask the function each time and not keep the first
    // reading.
    fake.monotonic += 90s;
    fake.wall += 1h;
    EXPECT_EQ(context.examClockNow().monotonic, 95s);
    EXPECT_EQ(context.examClockNow().wall, fake.wall);
}

TEST(AppContextExamClock, WithoutOneReadsTheSystemsClocks) {
    QTemporaryDir folder;
    const AppContext context(optionsOver(folder));
    // The two wall readings must fall between before and after, which holds as long as the system
    // time is not set back meanwhile.
    const auto before = std::chrono::system_clock::now();
    const ExamClockReading first = context.examClockNow();
    const ExamClockReading second = context.examClockNow();
    const auto after = std::chrono::system_clock::now();

    EXPECT_GE(first.wall, before);
    EXPECT_LE(second.wall, after);
    EXPECT_GT(first.monotonic, 0ms);
    EXPECT_GE(second.monotonic, first.monotonic);
}
