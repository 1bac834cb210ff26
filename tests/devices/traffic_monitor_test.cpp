/*
 * Feeds chunks into a monitor and checks what it reports afterwards. Entries come back oldest
 * first, with a direction, a time and a rising sequence number. Both the bytes and the entries
 * held are bounded and the oldest go first, while the totals go on counting.
 */
#include "devices/traffic_monitor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Dir = TrafficDirection;

TEST(TrafficMonitor, KeepsOrderDirectionAndBytes) {
    TrafficMonitor m;
    const std::uint8_t rx[] = {0x55, 0xAA, 0x01};
    const std::uint8_t tx[] = {'A', 'B'};
    const auto before = std::chrono::system_clock::now();
    m.Record(Dir::kReceived, rx, sizeof rx);
    m.Record(Dir::kSent, tx, sizeof tx);
    m.RecordStatus("line lost");
    m.Record(Dir::kSent, tx, 0);  // nothing to record
    const auto all = m.Snapshot();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].direction, Dir::kReceived);
    EXPECT_EQ(all[0].bytes, std::vector<std::uint8_t>(rx, rx + 3));
    EXPECT_EQ(all[1].direction, Dir::kSent);
    EXPECT_EQ(all[2].direction, Dir::kStatus);
    EXPECT_EQ(std::string(all[2].bytes.begin(), all[2].bytes.end()), "line lost");
    EXPECT_GE(all[0].time, before);
    EXPECT_LT(all[0].nSequence, all[1].nSequence);
    // The entry whose number is given is left out: from the first of three, two remain.
    EXPECT_EQ(m.Since(all[0].nSequence).size(), 2u);
    EXPECT_EQ(m.TotalBytes(Dir::kReceived), 3u);
    EXPECT_EQ(m.TotalBytes(Dir::kSent), 2u);
}

TEST(TrafficMonitor, StaysWithinItsBounds) {
    TrafficMonitor m(1000, 10);
    std::vector<std::uint8_t> chunk(300);
    for (int i = 0; i < 100; ++i) {
        chunk[0] = static_cast<std::uint8_t>(i);
        m.Record(Dir::kReceived, chunk.data(), chunk.size());
        EXPECT_LE(m.HeldBytes(), 1000u);
    }
    const auto all = m.Snapshot();
    ASSERT_EQ(all.size(), 3u);  // 3 x 300 fit in 1000 bytes
    EXPECT_EQ(all.back().bytes[0], 99);
    EXPECT_EQ(m.TotalBytes(Dir::kReceived), 30000u);  // totals remember what went

    // Entry limit: many small chunks.
    for (int i = 0; i < 50; ++i) m.Record(Dir::kSent, chunk.data(), 1);
    // The three chunks and fifty single bytes come to 950 bytes, still under 1000, so it is the
    // limit of 10 entries that acts here.
    EXPECT_EQ(m.Snapshot().size(), 10u);

    // A chunk larger than the whole limit keeps its last bytes and says so.
    std::vector<std::uint8_t> big(5000);
    big.back() = 0xEE;
    m.Record(Dir::kReceived, big.data(), big.size());
    const auto last = m.Snapshot();
    // Its last 1000 bytes fill the whole allowance, so the ten entries before it had to go.
    ASSERT_EQ(last.size(), 1u);
    EXPECT_TRUE(last[0].bTruncated);
    EXPECT_EQ(last[0].bytes.size(), 1000u);
    EXPECT_EQ(last[0].bytes.back(), 0xEE);
    m.Clear();
    EXPECT_TRUE(m.Snapshot().empty());
    EXPECT_EQ(m.HeldBytes(), 0u);
}

}  // namespace
