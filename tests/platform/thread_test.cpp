// The engine's threads: they run their body with the engine's stack size, and a thread the
// system refuses is a result, never an exception.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>

#include "platform/thread.h"

namespace {

std::size_t OwnStackSize() {
    pthread_attr_t attr;
    std::size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstacksize(&attr, &size);
        pthread_attr_destroy(&attr);
    }
    return size;
}

TEST(WorkerThread, RunsItsBodyOnASmallStackAndJoins) {
    std::atomic<std::size_t> stack{0};
    CWorkerThread thread;
    ASSERT_TRUE(thread.Start([&] { stack = OwnStackSize(); }));
    EXPECT_TRUE(thread.Joinable());
    EXPECT_FALSE(thread.Start([] {})) << "a second start of a running thread";
    thread.Join();
    EXPECT_FALSE(thread.Joinable());
    EXPECT_EQ(stack.load(), EngineThreadStack());
    EXPECT_LE(EngineThreadStack(), 2u * 1024 * 1024);
    // Started again after the join.
    std::atomic<bool> ran{false};
    ASSERT_TRUE(thread.Start([&] { ran = true; }));
    thread.Join();
    EXPECT_TRUE(ran);
}

TEST(WorkerThread, AThreadTheSystemRefusesIsReportedNotThrown) {
    const std::size_t saved = EngineThreadStack();
    SetEngineThreadStack(1024);  // below the least stack the system gives a thread
    std::atomic<bool> ran{false};
    CWorkerThread thread;
    std::string error;
    EXPECT_FALSE(thread.Start([&] { ran = true; }, &error));
    SetEngineThreadStack(saved);
    EXPECT_FALSE(thread.Joinable());
    EXPECT_EQ(error.rfind("no thread could be started: ", 0), 0u) << error;
    thread.Join();  // nothing to join: harmless
    EXPECT_FALSE(ran);
}

}  // namespace
