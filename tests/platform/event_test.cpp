// Events: auto-reset and manual-reset behaviour, WaitForAny's choice and time-out, and waking a
// waiting thread from another one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/event.h"

using namespace std::chrono_literals;

namespace {

TEST(Event, AutoResetWakesOneWaitAndClearsItself) {
    CEvent ev;
    EXPECT_FALSE(ev.TryWait());
    ev.SetEvent();
    ev.SetEvent();  // setting twice is still one wake
    EXPECT_TRUE(ev.TryWait());
    EXPECT_FALSE(ev.TryWait());
    EXPECT_FALSE(ev.Wait(10ms));

    CEvent initiallySet(false, true);
    EXPECT_TRUE(initiallySet.Wait(0ms));
    EXPECT_FALSE(initiallySet.TryWait());

    ev.SetEvent();
    ev.ResetEvent();
    EXPECT_FALSE(ev.TryWait());
}

TEST(Event, AutoResetReleasesOnlyOneOfTwoWaitingThreads) {
    CEvent ev;
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i)
        waiters.emplace_back([&] {
            if (ev.Wait(1500ms)) ++woken;
        });
    std::this_thread::sleep_for(100ms);
    ev.SetEvent();
    for (auto& t : waiters) t.join();
    EXPECT_EQ(woken.load(), 1);
}

TEST(Event, ManualResetStaysSetUntilReset) {
    CEvent ev(true);
    ev.SetEvent();
    EXPECT_TRUE(ev.TryWait());
    EXPECT_TRUE(ev.Wait(0ms));
    CEvent other;
    EXPECT_EQ(CEvent::WaitForAny({&other, &ev}, 0ms), 1);
    EXPECT_EQ(CEvent::WaitForAny({&other, &ev}, 0ms), 1);
    ev.ResetEvent();
    EXPECT_FALSE(ev.TryWait());
    EXPECT_EQ(CEvent::WaitForAny({&other, &ev}, 0ms), -1);

    CEvent initiallySet(true, true);
    EXPECT_TRUE(initiallySet.TryWait());
    EXPECT_TRUE(initiallySet.TryWait());
}

TEST(Event, WaitForAnyTakesTheLowestIndexAndConsumesOnlyThatOne) {
    CEvent a, b, c;
    c.SetEvent();
    b.SetEvent();
    EXPECT_EQ(CEvent::WaitForAny({&a, &b, &c}, 0ms), 1);
    EXPECT_EQ(CEvent::WaitForAny({&a, &b, &c}, 0ms), 2);  // c was left set
    EXPECT_EQ(CEvent::WaitForAny({&a, &b, &c}, 0ms), -1);
    a.SetEvent();
    c.SetEvent();
    const std::vector<CEvent*> list = {&c, &a};
    EXPECT_EQ(CEvent::WaitForAny(list), 0);  // index in the list, not creation order
    EXPECT_EQ(CEvent::WaitForAny(list), 1);
}

TEST(Event, WaitForAnyTimesOutWithMinusOne) {
    CEvent a, b;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(CEvent::WaitForAny({&a, &b}, 50ms), -1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
    EXPECT_EQ(CEvent::WaitForAny({&a, &b}, -5ms), -1);  // a past time-out polls
    EXPECT_EQ(CEvent::WaitForAny({&a, &b}, std::chrono::milliseconds::min()), -1);
    // The waiter is gone from both events: a later set is kept for the next wait.
    b.SetEvent();
    EXPECT_EQ(CEvent::WaitForAny({&a, &b}, 0ms), 1);
}

TEST(Event, WaitForAnyWakesWhenAnotherThreadSets) {
    CEvent stop, data;
    std::thread setter([&] {
        std::this_thread::sleep_for(50ms);
        data.SetEvent();
    });
    EXPECT_EQ(CEvent::WaitForAny({&stop, &data}), 1);  // no time-out
    setter.join();

    std::thread stopper([&] {
        std::this_thread::sleep_for(50ms);
        stop.SetEvent();
    });
    EXPECT_EQ(CEvent::WaitForAny({&stop, &data}, 5s), 0);
    stopper.join();
    EXPECT_FALSE(stop.TryWait());
}

TEST(Event, NoWakeIsLostBetweenTwoThreads) {
    // Ping-pong: each side sets the other's event and waits for its own, many times over, so a
    // set that lands between the check and the wait would stall the run.
    CEvent ping, pong, idle;
    constexpr int kRounds = 2000;
    std::atomic<int> missed{0};
    std::thread partner([&] {
        for (int i = 0; i < kRounds; ++i) {
            if (!ping.Wait(5s)) ++missed;
            pong.SetEvent();
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        ping.SetEvent();
        if (CEvent::WaitForAny({&idle, &pong}, 5s) != 1) {
            ++missed;
        }
    }
    partner.join();
    EXPECT_EQ(missed.load(), 0);
}

TEST(Event, VeryLongTimeOutIsAWaitWithoutEnd) {
    CEvent ev;
    std::thread setter([&] {
        std::this_thread::sleep_for(50ms);
        ev.SetEvent();
    });
    EXPECT_TRUE(ev.Wait(std::chrono::milliseconds::max()));
    setter.join();
}

}  // namespace
