// The results messages of the live feed: the day's finished matches only (a match under way is
// on its court's topic), and one message per match as it ends, byte for byte.
#include "feed/feed_results.h"

#include <gtest/gtest.h>

#include "history/local_zone.h"

namespace {
// 2026-12-18 20:31:05.123 UTC
constexpr std::int64_t kTime = 1797625865123;

// The expected local times hold in the fixture's zone, one hour ahead of UTC in December: kTime is
// 20:31:05.123Z and is written as 21:31:05.123+01:00. The same match goes through both encoders.
TEST_F(CentralEurope, ResultsHoldTheFinishedMatchesAndEachEndIsAMessage) {
    CMatchResult won;
    won.nCourt = 1;
    won.nController = 1;
    won.homePlayers = {1, 0};
    won.visitorPlayers = {2, 0};
    // A set of -1 was not played and is encoded as null, so {6, 6, -1} becomes [6,6,null]. Player
    // number 0 is an empty place and becomes null too.
    won.homeSets = {6, 6, -1};
    won.visitorSets = {0, 1, -1};
    won.winner = EMatchWinner::kHome;
    won.end = EMatchEnd::kWinner;
    won.nStartMs = won.nFirstMs = kTime;
    won.nLastMs = kTime + 3600000;
    // Differs from the won match in court, end and winner alone, and must be missing from the
    // results list.
    CMatchResult playing = won;
    playing.nCourt = 2;
    playing.end = EMatchEnd::kPlaying;
    playing.winner = EMatchWinner::kNone;
    const std::vector<CZelTenPlayer> players{CZelTenPlayer(1, "Ann Lee"),
                                             CZelTenPlayer(2, "Bo Sun")};
    // The id joins the court and the UTC start. The duration is 3600000 ms, written as 3600
    // seconds.
    const std::string match =
        R"("id":"1-2026-12-18T20:31:05.123Z","court":1,"controller":1,"matchType":"singles",)"
        R"("home":{"players":[{"number":1,"name":"Ann Lee"},null],"sets":[6,6,null]},)"
        R"("visitor":{"players":[{"number":2,"name":"Bo Sun"},null],"sets":[0,1,null]},)"
        R"("winner":"home","ended":"winner",)"
        R"("start":"2026-12-18T20:31:05.123Z","startLocal":"2026-12-18T21:31:05.123+01:00",)"
        R"("end":"2026-12-18T21:31:05.123Z","endLocal":"2026-12-18T22:31:05.123+01:00",)"
        R"("durationSeconds":3600)";
    EXPECT_EQ(EncodeFeedResults("2026-12-18", {won, playing}, players),
              R"({"schema":1,"date":"2026-12-18","matches":[{)" + match + "}]}");
    EXPECT_EQ(EncodeFeedMatchEnded(won, players), R"({"schema":1,)" + match + "}");
    EXPECT_EQ(std::string(kFeedResultsTopic), "results");
    EXPECT_EQ(std::string(kFeedMatchEndedTopic), "results/ended");
}
}  // namespace
