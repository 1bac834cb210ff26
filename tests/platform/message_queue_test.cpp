// The bounded message queue of a worker thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/message_queue.h"
#include "platform/win_types.h"

using namespace std::chrono_literals;

namespace {

// Fills a queue of three with messages 2000 to 2002, so that both ways of posting meet a full
// queue. Dropped is a running total: the two refusals make it 2, and it is still 2 after room is
// made and a later post succeeds.
TEST(MessageQueue, PostToAFullQueueIsRefusedAndCounted) {
    CThreadMessageQueue queue(3);
    for (unsigned int i = 0; i < 3; ++i) {
        CThreadMessage m;
        m.message = 2000 + i;
        EXPECT_TRUE(queue.Post(std::move(m)));
    }
    // Three accepted posts leave a single wake, and it has to be consumed here. Otherwise the
    // check after the refused posts would find this wake and could not tell whether a refusal had
    // set the event.
    ASSERT_TRUE(queue.Arrival().TryWait());
    EXPECT_FALSE(queue.Post(CThreadMessage{}));
    const std::uint8_t bytes[] = {1, 2};
    EXPECT_FALSE(queue.PostReceived(bytes, 2));
    EXPECT_EQ(queue.Dropped(), 2u);
    EXPECT_EQ(queue.Size(), 3u);
    EXPECT_FALSE(queue.Arrival().TryWait());  // a refused post wakes nobody

    // First in, first out; taking one makes room again.
    auto first = queue.Take();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->message, 2000u);
    EXPECT_TRUE(queue.Post(CThreadMessage{}));
    EXPECT_EQ(queue.Take()->message, 2001u);
    EXPECT_EQ(queue.Take()->message, 2002u);
    // The default message, number 0, was posted once the first Take had made room, so it comes out
    // behind 2001 and 2002.
    EXPECT_EQ(queue.Take()->message, 0u);
    EXPECT_FALSE(queue.Take());
    EXPECT_EQ(queue.Dropped(), 2u);
}

TEST(MessageQueue, ReceivedChunkCarriesItsBytes) {
    CThreadMessageQueue queue;
    const std::uint8_t bytes[] = {0x55, 0xAA, 0x00, 0xFF};
    ASSERT_TRUE(queue.PostReceived(bytes, sizeof bytes));
    // A chunk of zero bytes is still a message: it arrives with wParam 0 and a block that is
    // present but empty.
    ASSERT_TRUE(queue.PostReceived(bytes, 0));
    auto m = queue.Take();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->message, WM_QXCOMM_RECEIVED);
    EXPECT_EQ(m->message, 1324u);
    EXPECT_EQ(m->wParam, 4u);
    ASSERT_TRUE(m->block);
    EXPECT_EQ(*m->block, (std::vector<std::uint8_t>{0x55, 0xAA, 0x00, 0xFF}));
    auto empty = queue.Take();
    ASSERT_TRUE(empty && empty->block);
    EXPECT_EQ(empty->wParam, 0u);
    EXPECT_TRUE(empty->block->empty());
}

TEST(MessageQueue, EveryPostFromManyThreadsIsTakenOrCounted) {
    CThreadMessageQueue queue(64);
    constexpr int kThreads = 4, kPerThread = 2000;
    std::atomic<int> accepted{0};
    std::atomic<bool> done{false};
    std::atomic<int> taken{0};
    CEvent stop;
    std::thread consumer([&] {
        for (;;) {
            // One wake can stand for many posts, so the queue is drained after each wait instead
            // of taking one message per wake. Stop is listed first and therefore wins when both
            // events are set.
            const int woke = CEvent::WaitForAny({&stop, &queue.Arrival()}, 1s);
            while (queue.Take()) ++taken;
            if (woke == 0 || (done && queue.Size() == 0)) break;
        }
        while (queue.Take()) ++taken;
    });
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t)
        producers.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                const std::uint8_t b = static_cast<std::uint8_t>(t);
                if (queue.PostReceived(&b, 1)) ++accepted;
            }
        });
    for (auto& p : producers) p.join();
    // Done and stop are set after the producers have been joined, so no post can follow them and
    // the consumer's last drain leaves nothing behind.
    done = true;
    stop.SetEvent();
    consumer.join();
    EXPECT_EQ(taken.load(), accepted.load());
    EXPECT_EQ(accepted.load() + static_cast<int>(queue.Dropped()), kThreads * kPerThread);
}

}  // namespace
