/*
 * Checks how a listener tied to a data folder reacts when a second start asks it to come forward,
 * and how it treats other traffic on the same socket. Asking blocks its caller, so each request
 * runs on a worker thread while the test thread keeps pumping Qt events until the result is ready.
 * The socket name is derived from the folder, so both sides must use the same one, and the
 * listener has to be listening before it is asked.
 */
#include "platform/running_instance.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>

namespace veyra {
namespace {

// The asking side blocks, as a later start does; it runs on its own thread so that this
// thread's event loop can serve the listener meanwhile.
template <typename Work> auto offThread(Work work) {
    auto result = std::async(std::launch::async, std::move(work));
    // The short wait keeps the loop from spinning, as processEvents returns at once when nothing
    // is pending.
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        QCoreApplication::processEvents();
    }
    // get() also rethrows an exception from the work, so it surfaces in the calling test.
    return result.get();
}

bool askFromAnotherThread(const QString& dataDir) {
    return offThread([dataDir] { return askRunningInstanceToComeForward(dataDir); });
}

struct RawExchange {
    bool connected = false;
    bool closedByListener = false;
    QByteArray answer;
};

// Sends `bytes` and waits until the listener closes the connection.
RawExchange sendRaw(const QString& dataDir, const QByteArray& bytes) {
    return offThread([dataDir, bytes] {
        RawExchange exchange;
        // Created inside the work because a Qt socket belongs to the thread that makes it.
        QLocalSocket socket;
        socket.connectToServer(runningInstanceSocketName(dataDir));
        exchange.connected = socket.waitForConnected(2000);
        if (exchange.connected) {
            socket.write(bytes);
            socket.waitForBytesWritten(2000);
            exchange.closedByListener = socket.waitForDisconnected(5000);
            // Bytes that arrived before the close stay readable, so an empty answer means that
            // nothing was received.
            exchange.answer = socket.readAll();
        }
        return exchange;
    });
}

TEST(RunningInstanceTest, NobodyAnswersWithoutAnOwner) {
    QTemporaryDir data;
    EXPECT_FALSE(askRunningInstanceToComeForward(data.path()));
}

TEST(RunningInstanceTest, TheOwnerComesForwardEachTimeItIsAsked) {
    QTemporaryDir data;
    int calls = 0;
    RunningInstanceListener listener(data.path(), [&calls] { ++calls; });
    ASSERT_TRUE(listener.isListening());
    EXPECT_TRUE(askFromAnotherThread(data.path()));
    EXPECT_TRUE(askFromAnotherThread(data.path()));
    EXPECT_EQ(calls, 2);

    // Another user's folder names another socket: its owner is not disturbed.
    QTemporaryDir otherData;
    EXPECT_NE(runningInstanceSocketName(otherData.path()), runningInstanceSocketName(data.path()));
    EXPECT_FALSE(askFromAnotherThread(otherData.path()));
    EXPECT_EQ(calls, 2);
}

TEST(RunningInstanceTest, AnythingButTheRequestIsTurnedAway) {
    QTemporaryDir data;
    int calls = 0;
    RunningInstanceListener listener(data.path(), [&calls] { ++calls; });
    ASSERT_TRUE(listener.isListening());
    // The last input holds no newline, so the listener must also close on a peer that never ends
    // its line.
    for (const QByteArray& sent :
         {QByteArray("hello\n"), QByteArray("come-forward now\n"), QByteArray(4096, 'x')}) {
        SCOPED_TRACE(sent.left(20).toStdString());
        const RawExchange exchange = sendRaw(data.path(), sent);
        ASSERT_TRUE(exchange.connected);
        EXPECT_TRUE(exchange.closedByListener);
        EXPECT_TRUE(exchange.answer.isEmpty());
    }
    EXPECT_EQ(calls, 0);
}

TEST(RunningInstanceTest, ANewOwnerTakesOverTheNameOfOneThatIsGone) {
    QTemporaryDir data;
    int calls = 0;
    {
        // The inner block ends this owner's life before the next one claims the name. Its callback
        // is empty, so the count can only come from the second.
        RunningInstanceListener first(data.path(), [] {});
        ASSERT_TRUE(first.isListening());
    }
    RunningInstanceListener second(data.path(), [&calls] { ++calls; });
    ASSERT_TRUE(second.isListening());
    EXPECT_TRUE(askFromAnotherThread(data.path()));
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace veyra
