/*
 * Runs the frame scheduler by hand through flush() and through the Qt event loop, then checks that
 * a notifier built on it emits its change signal only when the frame runs.
 */
#include "utils/frame_scheduler.h"
#include "utils/safe_change_notifier_mixin.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using veyra::FrameScheduler;
using veyra::SafeChangeNotifierMixin;

TEST(FrameScheduler, RunsABatchOnceInOrderAndDefersLaterRegistrations) {
    FrameScheduler frames(FrameScheduler::Mode::Manual);
    std::vector<int> calls;
    frames.addPostFrameCallback([&] { calls.push_back(1); });
    frames.addPostFrameCallback([&] {
        calls.push_back(2);
        frames.addPostFrameCallback([&] { calls.push_back(3); });
    });
    // flush() returns how many callbacks it ran. The one registered while the second callback runs
    // belongs to the next batch, so the first count is 2 and the next is 1.
    EXPECT_EQ(frames.flush(), 2);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_EQ(frames.flush(), 1);
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(frames.flush(), 0);
}

TEST(FrameScheduler, AutomaticModeRunsOnTheNextEventLoopPass) {
    FrameScheduler frames(FrameScheduler::Mode::Automatic);
    int calls = 0;
    frames.addPostFrameCallback([&] { ++calls; });
    EXPECT_EQ(calls, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(frames.hasPending());
}

TEST(SafeChangeNotifier, NotifiesEveryCallAfterTheFrameToListenersPresentThen) {
    FrameScheduler frames(FrameScheduler::Mode::Manual);
    SafeChangeNotifierMixin notifier(frames);
    std::vector<char> calls;
    const auto early =
        QObject::connect(&notifier, &veyra::Observable::changed, [&] { calls.push_back('e'); });
    notifier.notifyListenersNextFrame();
    notifier.notifyListenersNextFrame();
    QObject::connect(&notifier, &veyra::Observable::changed, [&] { calls.push_back('l'); });
    // Listeners count as they stand when the frame runs, not when the notification was asked for:
    // 'e' leaves before the flush and hears nothing, while 'l' joins after both requests and hears
    // both.
    QObject::disconnect(early);
    EXPECT_TRUE(calls.empty());
    frames.flush();
    EXPECT_EQ(calls, (std::vector<char>{'l', 'l'}));
}

TEST(SafeChangeNotifier, ACallWithoutListenersOrFrameDoesNothingVisible) {
    FrameScheduler frames(FrameScheduler::Mode::Manual);
    auto notifier = std::make_unique<SafeChangeNotifierMixin>(frames);
    notifier->notifyListenersNextFrame();
    EXPECT_TRUE(frames.hasPending());
    notifier.reset();
    EXPECT_EQ(frames.flush(), 1) << "the pending callback finds its object gone and returns";
}
