// The waiting messages: one per topic, the newest, in the order the topics first waited.
#include <gtest/gtest.h>

#include "feed/feed_queue.h"

namespace {
TEST(FeedQueue, NewerStateReplacesTheWaitingOneInItsPlace) {
    CFeedQueue q;
    q.Put("court/1", "a1");
    q.Put("court/2", "b1");
    q.Put("court/1", "a2");
    q.Put("court/1", "a3");
    q.Put("teams", "t1");
    EXPECT_EQ(q.Size(), 3u);
    EXPECT_EQ(q.GetReplaced(), 2u);
    std::vector<std::pair<std::string, std::string>> taken;
    while (auto m = q.Take()) taken.emplace_back(m->strTopic, m->strPayload);
    const std::vector<std::pair<std::string, std::string>> want = {
        {"court/1", "a3"}, {"court/2", "b1"}, {"teams", "t1"}};
    EXPECT_EQ(taken, want);
    EXPECT_TRUE(q.Empty());
    // Once taken, the next state of the topic waits again, behind what came before it.
    q.Put("court/2", "b2");
    q.Put("court/1", "a4");
    EXPECT_EQ(q.Take()->strPayload, "b2");
    EXPECT_EQ(q.Take()->strPayload, "a4");
    EXPECT_FALSE(q.Take().has_value());
}
}  // namespace
