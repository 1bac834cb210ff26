// The feed's JSON messages, byte for byte: what a peer written from docs/live-feed.md reads.
#include <gtest/gtest.h>

#include "config/configuration.h"
#include "feed/feed_messages.h"

namespace {
// Base data for the message tests. It leaves the courts out, so a test that encodes one must fill
// v.positions first; the teams test uses the result as it is.
CFeedVenue Venue() {
    CFeedVenue v;
    v.nScoringSystem = kScoringStandard;
    // The escape ends at 'v', which is no hex digit, so the string holds the single byte E9. The
    // teams message must carry it as the two bytes C3 A9.
    v.strHomeTeamName = "Ri\xe9ville";  // Latin-1 e acute
    v.strVisitorTeamName = "Visitor";
    v.strHomeIndicator.assign(1, 'H');
    v.strVisitorIndicator.assign(1, 'V');
    v.nHomeTeamScore = 3;
    v.nVisitorTeamScore = 12;
    // Number 4 is listed twice on purpose: the court message must show the first entry's name. The
    // quotes inside the second name make the encoder escape them.
    v.players = {CZelTenPlayer(4, "Ann Lee"), CZelTenPlayer(9, "Bo \"Q\" Sun"),
                 CZelTenPlayer(4, "second Ann")};
    return v;
}

// A court in its second set. What is left unset matters as much as what is set: the second home
// player, the third set and the visitor's second set must come out as null, while a number missing
// from the player list keeps its number and gets an empty name.
CZelTenDsplyPosition Court(int nHomeGame, int nVisitorGame) {
    CZelTenDsplyPosition dp;
    dp.SetController(3);
    dp.SetEnabled(TRUE);
    dp.SetHomePlayer(0, 4);
    dp.SetVisitorPlayer(0, 9);
    dp.SetVisitorPlayer(1, 77);  // no such player
    dp.SetHomeSetScore(0, 6);
    dp.SetVisitorSetScore(0, 4);
    dp.SetHomeSetScore(1, 2);
    dp.SetHomeGame(nHomeGame);
    dp.SetVisitorGame(nVisitorGame);
    dp.SetHomeServe(TRUE);
    return dp;
}

TEST(FeedMessages, CourtMessageIsExact) {
    CFeedVenue v = Venue();
    // Courts are indexed from 0 but numbered from 1 outside, so index 1 gives the topic "court/2"
    // and "position":2. The cleared court at index 0 is encoded further down.
    v.positions = {CZelTenDsplyPosition(), Court(40, 15)};
    EXPECT_EQ(FeedCourtTopic(1), "court/2");
    // The whole text is compared, so field order and spacing count too. The only score in the
    // second set is the home side's 2, yet that makes currentSet 2. In these raw strings a
    // backslash is one that the JSON itself contains.
    EXPECT_EQ(
        EncodeFeedCourt(v, 1),
        R"({"schema":1,"position":2,"controller":3,"enabled":true,"matchType":"singles",)"
        R"("scoring":"standard","currentSet":2,"tieBreak":false,)"
        R"("home":{"players":[{"number":4,"name":"Ann Lee"},null],"game":{"shown":"40","code":40},)"
        R"("sets":[6,2,null],"serve":true,"winner":false},)"
        R"("visitor":{"players":[{"number":9,"name":"Bo \"Q\" Sun"},{"number":77,"name":""}],)"
        R"("game":{"shown":"15","code":15},"sets":[4,null,null],"serve":false,"winner":false}})");
    // A cleared court: nobody plays, nothing is scored.
    EXPECT_EQ(
        EncodeFeedCourt(v, 0),
        R"({"schema":1,"position":1,"controller":0,"enabled":false,"matchType":"singles",)"
        R"("scoring":"standard","currentSet":1,"tieBreak":false,)"
        R"("home":{"players":[null,null],"game":{"shown":"0","code":0},"sets":[null,null,null],)"
        R"("serve":false,"winner":false},)"
        R"("visitor":{"players":[null,null],"game":{"shown":"0","code":0},)"
        R"("sets":[null,null,null],"serve":false,"winner":false}})");
}

// The game score as the boards show it, beside the stored code.
TEST(FeedMessages, GameScoreShownAsOnTheBoards) {
    // One row: the scoring system and the two stored game codes go in, the text shown for each
    // side and the name of the system come out.
    struct Case {
        int scoring, home, visitor;
        const char* shownHome;
        const char* shownVisitor;
        const char* scoringText;
    };
    // With one side at advantage the other side's shown text is empty, although its code stays 40
    // in the message. In the no-ad row both sides hold the deuce code and both show "SD". The
    // collegiate rows show the codes as plain numbers.
    const Case cases[] = {
        {kScoringStandard, kGameAdvantage, 40, "AD", "", "standard"},
        {kScoringStandard, 40, kGameAdvantage, "", "AD", "standard"},
        {kScoringNoAd, kGameDeuce, kGameDeuce, "SD", "SD", "no-ad"},
        {kScoringCollegiate, 3, 4, "3", "4", "collegiate"},
        {7, 12, 5, "12", "5", "collegiate"},  // any other system is Collegiate
    };
    for (const Case& c : cases) {
        CFeedVenue v = Venue();
        v.nScoringSystem = c.scoring;
        v.positions = {Court(c.home, c.visitor)};
        const std::string json = EncodeFeedCourt(v, 0);
        // Builds the piece of JSON to look for, such as "game":{"shown":"3","code":3}. Text and
        // code sit in one piece, so a right text beside a wrong code does not pass.
        const std::string home = std::string(R"("game":{"shown":")") + c.shownHome +
                                 R"(","code":)" + std::to_string(c.home) + "}";
        const std::string visitor = std::string(R"("game":{"shown":")") + c.shownVisitor +
                                    R"(","code":)" + std::to_string(c.visitor) + "}";
        const auto homeAt = json.find(home);
        EXPECT_NE(homeAt, std::string::npos) << json;
        // The search starts behind the home match. In the "SD" row both pieces are identical, and
        // a search from the start would find the home one again and prove nothing about the
        // visitor.
        EXPECT_NE(json.find(visitor, homeAt + home.size()), std::string::npos) << json;
        EXPECT_NE(json.find(std::string(R"("scoring":")") + c.scoringText + "\""),
                  std::string::npos)
            << json;
    }
}

TEST(FeedMessages, TieBreakDoublesWinnerAndServeMarks) {
    CFeedVenue v = Venue();
    CZelTenDsplyPosition dp;
    dp.SetMatchType(1);
    // A set score of -1 must read as not played: sets two and three are null in the expected home
    // part. Set one gets its real score just below.
    for (int i = 0; i < 3; ++i) dp.SetHomeSetScore(i, -1);
    dp.SetHomeSetScore(0, 8);
    dp.SetVisitorSetScore(0, 8);
    // At 8-8 in set one the message must report a tie-break, and the game codes 7 and 6 are then
    // shown as plain points.
    dp.SetHomeGame(7);
    dp.SetVisitorGame(6);
    // Both marks set by hand: the boards show the home side serving, and both winners.
    dp.SetHomeServe(TRUE);
    dp.SetVisitorServe(TRUE);
    dp.SetHomeWinner(TRUE);
    dp.SetVisitorWinner(TRUE);
    v.positions = {dp};
    const std::string json = EncodeFeedCourt(v, 0);
    // These four fields are neighbours in the message, so one search checks their values and their
    // order together.
    EXPECT_NE(
        json.find(R"("matchType":"doubles","scoring":"standard","currentSet":1,"tieBreak":true)"),
        std::string::npos)
        << json;
    EXPECT_NE(
        json.find(
            R"("game":{"shown":"7","code":7},"sets":[8,null,null],"serve":true,"winner":true})"),
        std::string::npos)
        << json;
    // The visitor's serve mark was set as well, but the message says false: when both marks are
    // on, the home side's wins. The winner marks have no such rule and both stay true.
    EXPECT_NE(
        json.find(
            R"("game":{"shown":"6","code":6},"sets":[8,null,null],"serve":false,"winner":true})"),
        std::string::npos)
        << json;
}

TEST(FeedMessages, TeamsStatusAndLinesAreExact) {
    // Latin-1 names leave as UTF-8.
    EXPECT_EQ(EncodeFeedTeams(Venue()),
              "{\"schema\":1,\"home\":{\"name\":\"Ri\xc3\xa9ville\",\"indicator\":\"H\","
              "\"score\":3},\"visitor\":{\"name\":\"Visitor\",\"indicator\":\"V\","
              "\"score\":12}}");
    // Taking whole days of 86400 seconds off the input leaves 72336 seconds, which is 20 hours, 5
    // minutes and 36 seconds. The text is therefore UTC and does not depend on the machine's time
    // zone.
    EXPECT_EQ(FeedTimeText(1797624336), "2026-12-18T20:05:36Z");
    EXPECT_EQ(EncodeFeedStatus(true, "2.49.3", "2026-12-18T20:05:36Z"),
              R"({"schema":1,"state":"online","program":"ZelTennis","version":"2.49.3",)"
              R"("started":"2026-12-18T20:05:36Z"})");
    // Only the state differs from the online message; the start time is handed in as text and
    // stays the same.
    EXPECT_EQ(EncodeFeedStatus(false, "2.49.3", "2026-12-18T20:05:36Z"),
              R"({"schema":1,"state":"offline","program":"ZelTennis","version":"2.49.3",)"
              R"("started":"2026-12-18T20:05:36Z"})");
    // Each entry gives type, line, open, connected and last error, in that order. An empty line or
    // error text becomes null, and numbering starts at 1 separately for inputs and outputs.
    CFeedLines lines;
    lines.inputs.push_back({"Switch", "/dev/ttyUSB0 9600 8N1", true, true, ""});
    lines.inputs.push_back({"Kestrix", "/dev/ttyUSB1 9600 8N1", false, false,
                            "the device /dev/ttyUSB1 does not exist"});
    lines.outputs.push_back({"RTD", "", false, false, ""});
    EXPECT_EQ(
        EncodeFeedLines(lines),
        R"({"schema":1,"inputs":[)"
        R"({"number":1,"type":"Switch","line":"/dev/ttyUSB0 9600 8N1","open":true,"connected":true,"lastError":null},)"
        R"({"number":2,"type":"Kestrix","line":"/dev/ttyUSB1 9600 8N1","open":false,"connected":false,)"
        R"("lastError":"the device /dev/ttyUSB1 does not exist"}],)"
        R"("outputs":[{"number":1,"type":"RTD","line":null,"open":false,"connected":false,"lastError":null}]})");
}

TEST(FeedMessages, SnapshotOfTheLiveConfiguration) {
    CZelTenConfiguration c;
    c.SetNumDsplyPositions(2);
    c.AddDsplyPosition();
    c.AddDsplyPosition();
    // Index 1 is the second court, the one the checks below read back from the snapshot.
    c.SetDsplyPosition(1, Court(30, 0));
    c.InsertPlayer(-1, CZelTenPlayer(4, "Ann Lee"));
    c.SetHomeTeamScore(5);
    const CFeedVenue v = TakeFeedVenue(c);
    // ASSERT rather than EXPECT, because the next line indexes positions[1] and must not run on a
    // shorter list.
    ASSERT_EQ(v.positions.size(), 2u);
    EXPECT_EQ(v.positions[1].GetHomeGame(), 30);
    ASSERT_EQ(v.players.size(), 1u);
    EXPECT_EQ(v.nHomeTeamScore, 5);
    // The test sets no team name, so this is the configuration's default.
    EXPECT_EQ(v.strHomeTeamName, "Home");
    // What the message carries decides whether a court has changed; flashing does not.
    CZelTenDsplyPosition flashing = v.positions[1];
    flashing.SetFlashItem(2);
    flashing.SetFlashCount(1);
    flashing.SetSelectedItem(3);
    EXPECT_TRUE(SameFeedCourt(v.positions[1], flashing));
    // The flash and selection changes are still in place, so this set score alone turns the answer
    // from same to different. It fills the visitor's third set, which the message would otherwise
    // send as null.
    flashing.SetVisitorSetScore(2, 1);
    EXPECT_FALSE(SameFeedCourt(v.positions[1], flashing));
}
}  // namespace
