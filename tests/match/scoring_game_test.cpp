// Points within a game under the three scoring systems and in a tie-break, played point by point
// from tables: each step names the side that wins the point and the codes after it.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "match/display_position.h"

namespace {

// The codes are what the board shows, not a count of points. Standard runs 0, 15, 30, 40 with 99
// for the advantage; No-Ad runs 0 to 3 and Collegiate 0 to 4, both with 98 on each side at deuce.
struct Step {
    char winner;  // 'H' or 'V'
    int home;
    int visitor;
};

struct Game {
    const char* name;
    int system;
    // Starting codes let a case begin in mid-game, for example at 40-40, without playing the
    // points that lead there.
    int home;  // codes before the first point
    int visitor;
    std::vector<Step> steps;
};

// Each step starts from the codes the step before it left, so after a first mismatch the later
// ones may be mere consequences. A winner letter other than 'H' counts as the visitor.
void Play(CZelTenDsplyPosition& dp, int system, const std::vector<Step>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        const BOOL result = s.winner == 'H' ? dp.HomePoint(system) : dp.VisitorPoint(system);
        // TRUE does not show that the point changed anything: a code outside the table also gives
        // TRUE. The codes below are the real check.
        EXPECT_EQ(result, TRUE);
        EXPECT_EQ(dp.GetHomeGame(), s.home) << "after point " << i + 1 << " (" << s.winner << ")";
        EXPECT_EQ(dp.GetVisitorGame(), s.visitor)
            << "after point " << i + 1 << " (" << s.winner << ")";
    }
}

// Winning a game sets only the winner's code to 0 and the loser keeps its own, as in 40-30 to
// 0-30. In Standard a point against the advantage takes it away: 99-40 becomes 40-40. In No-Ad,
// 3-2 and a visitor point give 98-98, not 3-3, and the next point decides; the loser's 98 then
// goes back to 3, or to 4 in Collegiate. A 3-3 set directly in No-Ad is treated like deuce: the
// visitor's point gives 3-0.
const std::vector<Game> kGames = {
    // Standard.
    {"standard love game",
     kScoringStandard,
     0,
     0,
     {{'H', 15, 0}, {'H', 30, 0}, {'H', 40, 0}, {'H', 0, 0}}},
    {"standard deuce, advantage both ways, visitor wins",
     kScoringStandard,
     0,
     0,
     {{'H', 15, 0},
      {'V', 15, 15},
      {'H', 30, 15},
      {'V', 30, 30},
      {'H', 40, 30},
      {'V', 40, 40},
      {'H', 99, 40},
      {'V', 40, 40},
      {'V', 40, 99},
      {'V', 40, 0}}},
    {"standard advantage converted by home",
     kScoringStandard,
     40,
     40,
     {{'H', 99, 40}, {'H', 0, 40}}},
    {"standard game point at 40-30", kScoringStandard, 40, 30, {{'H', 0, 30}}},
    {"standard visitor holds at 30-40", kScoringStandard, 30, 40, {{'V', 30, 0}}},
    // No-Ad.
    {"no-ad straight game for visitor",
     kScoringNoAd,
     0,
     0,
     {{'V', 0, 1}, {'V', 0, 2}, {'V', 0, 3}, {'V', 0, 0}}},
    {"no-ad deuce reached by visitor, decided by home",
     kScoringNoAd,
     0,
     0,
     {{'H', 1, 0}, {'V', 1, 1}, {'H', 2, 1}, {'V', 2, 2}, {'H', 3, 2}, {'V', 98, 98}, {'H', 0, 3}}},
    {"no-ad deuce reached by home, decided by visitor",
     kScoringNoAd,
     2,
     3,
     {{'H', 98, 98}, {'V', 3, 0}}},
    {"no-ad 3-3 typed in: the next point wins", kScoringNoAd, 3, 3, {{'V', 3, 0}}},
    // Collegiate.
    {"collegiate straight game for home",
     kScoringCollegiate,
     0,
     0,
     {{'H', 1, 0}, {'H', 2, 0}, {'H', 3, 0}, {'H', 4, 0}, {'H', 0, 0}}},
    {"collegiate deuce, decided by visitor",
     kScoringCollegiate,
     0,
     0,
     {{'H', 1, 0},
      {'H', 2, 0},
      {'H', 3, 0},
      {'V', 3, 1},
      {'V', 3, 2},
      {'V', 3, 3},
      {'V', 3, 4},
      {'H', 98, 98},
      {'V', 4, 0}}},
    {"collegiate deuce reached by visitor, decided by home",
     kScoringCollegiate,
     4,
     3,
     {{'V', 98, 98}, {'H', 0, 4}}},
    // Every scoring value other than 0 and 1 scores as Collegiate.
    {"value 7 scores as collegiate",
     7,
     0,
     0,
     {{'H', 1, 0}, {'H', 2, 0}, {'H', 3, 0}, {'V', 3, 1}, {'H', 4, 1}, {'H', 0, 1}}},
    {"value -1 scores as collegiate", -1, 3, 4, {{'H', 98, 98}, {'H', 0, 4}}},
};

TEST(Scoring, GamesPointByPoint) {
    for (const Game& g : kGames) {
        SCOPED_TRACE(g.name);
        // The set scores stay blank, so no tie-break is on and the tables of the scoring system
        // apply.
        CZelTenDsplyPosition dp;
        dp.SetHomeGame(g.home);
        dp.SetVisitorGame(g.visitor);
        Play(dp, g.system, g.steps);
        // Points touch the game codes only.
        EXPECT_EQ(dp.GetHomeSetScores(), (std::vector<std::int32_t>{-1, -1, -1}));
        EXPECT_EQ(dp.GetHomeServe(), FALSE);
    }
}

// A code outside the winner's table leaves the whole record as it was.
struct Unknown {
    int system;
    int home;
    int visitor;
};

TEST(Scoring, CodeOutsideTheTableChangesNothing) {
    // Some of these codes belong to another system, as can be left when the system is changed in
    // mid-game: 1 means nothing in Standard, 15 nothing in No-Ad, and 98-98 is no Standard deuce.
    // The home code is the one looked up in HomePoint, so it is the one out of place here.
    const Unknown cases[] = {
        {kScoringStandard, 5, 0},    {kScoringStandard, -1, 40},  {kScoringStandard, 98, 98},
        {kScoringStandard, 1, 15},   {kScoringNoAd, 15, 0},       {kScoringNoAd, 4, 2},
        {kScoringNoAd, 99, 40},      {kScoringNoAd, -1, 3},       {kScoringCollegiate, 5, 0},
        {kScoringCollegiate, 15, 4}, {kScoringCollegiate, 99, 3}, {kScoringCollegiate, -1, 4},
    };
    for (const Unknown& c : cases) {
        SCOPED_TRACE("system " + std::to_string(c.system) + ", codes " + std::to_string(c.home) +
                     "-" + std::to_string(c.visitor));
        CZelTenDsplyPosition dp;
        dp.SetHomeGame(c.home);
        dp.SetVisitorGame(c.visitor);
        const CZelTenDsplyPosition before = dp;
        // The result is TRUE even though nothing is scored, so a caller cannot tell an ignored
        // point from a counted one by it.
        EXPECT_EQ(dp.HomePoint(c.system), TRUE);
        EXPECT_EQ(dp, before);
        // The mirror: the same codes on the visitor side.
        CZelTenDsplyPosition mirror;
        mirror.SetVisitorGame(c.home);
        mirror.SetHomeGame(c.visitor);
        const CZelTenDsplyPosition mirrorBefore = mirror;
        mirror.VisitorPoint(c.system);
        EXPECT_EQ(mirror, mirrorBefore);
    }
}

// Tie-break counts, applied one point at a time from given counts.
struct TieBreakPoint {
    int home;
    int visitor;
    char winner;
    int homeAfter;
    int visitorAfter;
};

// The counts before the point decide. A side that already has 7 or more and leads goes back to 0;
// otherwise it gains one. So 6-5 becomes 7-5, which stays on show, and only the next home point
// gives 0-5. At 97 the next point gives 0 even without a lead, which keeps the counts clear of 98
// and 99, the deuce and advantage codes of ordinary games.
const TieBreakPoint kTieBreakPoints[] = {
    {0, 0, 'H', 1, 0},                                               // counts, not 15
    {1, 0, 'H', 2, 0},     {2, 0, 'V', 2, 1},    {6, 5, 'H', 7, 5},  // 6 is not enough
    {7, 5, 'H', 0, 5},  // leader at 7: back to 0, the loser keeps the count
    {7, 6, 'H', 0, 6},  // a lead of 1 is enough
    {7, 7, 'H', 8, 7},  // no lead
    {6, 7, 'H', 7, 7},     {5, 7, 'V', 5, 0},    {12, 11, 'V', 12, 12},
    {96, 96, 'H', 97, 96}, {97, 97, 'H', 0, 97},  // the count stops at 97
    {99, 0, 'H', 0, 0},    {98, 98, 'V', 98, 0},
};

CZelTenDsplyPosition AtSetScore(int matchType, std::vector<std::int32_t> home,
                                std::vector<std::int32_t> visitor) {
    // Game codes, serve and winner keep their defaults, so play starts at 0-0 unless the test sets
    // other counts. Match type 0 is singles; -1 in a list is a set not begun.
    CZelTenDsplyPosition dp;
    dp.SetMatchType(matchType);
    dp.SetHomeSetScores(std::move(home));
    dp.SetVisitorSetScores(std::move(visitor));
    return dp;
}

TEST(Scoring, SinglesTieBreakAtSixAll) {
    // The scoring system must make no difference in a tie-break, so the same table runs under all
    // three.
    for (int system : {kScoringStandard, kScoringNoAd, kScoringCollegiate}) {
        for (const TieBreakPoint& p : kTieBreakPoints) {
            SCOPED_TRACE("system " + std::to_string(system) + ", " + std::to_string(p.home) + "-" +
                         std::to_string(p.visitor) + " point " + p.winner);
            CZelTenDsplyPosition dp = AtSetScore(0, {6, -1, -1}, {6, -1, -1});
            // Stops here if no tie-break is on: the counts would then be read as game codes and
            // the mismatches below would mislead.
            ASSERT_EQ(dp.IsTieBreak(), TRUE);
            dp.SetHomeGame(p.home);
            dp.SetVisitorGame(p.visitor);
            Play(dp, system, {{p.winner, p.homeAfter, p.visitorAfter}});
        }
    }
}

TEST(Scoring, WholeTieBreakInTheSecondSet) {
    CZelTenDsplyPosition dp = AtSetScore(0, {6, 6, -1}, {3, 6, -1});
    // Sets are numbered from 0 here, so 1 is the second set, at 6-6 after a first set of 6-3.
    ASSERT_EQ(dp.GetCurrentSet(), 1);
    ASSERT_EQ(dp.IsTieBreak(), TRUE);
    // Home's seventh point gives 7-4 and leaves it showing; one more home point returns home to 0
    // while the visitor's 4 stays.
    Play(dp, kScoringStandard,
         {{'H', 1, 0},
          {'V', 1, 1},
          {'V', 1, 2},
          {'H', 2, 2},
          {'H', 3, 2},
          {'H', 4, 2},
          {'V', 4, 3},
          {'H', 5, 3},
          {'H', 6, 3},
          {'V', 6, 4},
          {'H', 7, 4},
          {'H', 0, 4}});
}

TEST(Scoring, ProSetTieBreakAtEightAll) {
    CZelTenDsplyPosition pro = AtSetScore(1, {8, -1, -1}, {8, -1, -1});
    EXPECT_EQ(pro.IsTieBreak(), TRUE);
    // A first point of 1 under Standard proves the tie-break count is used, since an ordinary game
    // would go to 15.
    Play(pro, kScoringStandard, {{'H', 1, 0}, {'V', 1, 1}});

    // 6-6 in a pro set is an ordinary game.
    CZelTenDsplyPosition sixAll = AtSetScore(1, {6, -1, -1}, {6, -1, -1});
    EXPECT_EQ(sixAll.IsTieBreak(), FALSE);
    Play(sixAll, kScoringStandard, {{'H', 15, 0}});

    // Every match type other than 0 plays the pro set.
    EXPECT_EQ(AtSetScore(2, {8, -1, -1}, {8, -1, -1}).IsTieBreak(), TRUE);
    // And singles at 8-8 is no tie-break.
    CZelTenDsplyPosition singles = AtSetScore(0, {8, -1, -1}, {8, -1, -1});
    EXPECT_EQ(singles.IsTieBreak(), FALSE);
    // A No-Ad game also starts with 1, so here it is the IsTieBreak check above that tells the two
    // apart.
    Play(singles, kScoringNoAd, {{'V', 0, 1}});
}

// Home's 0 is enough to begin set 2, though the visitor is still at -1 there; the 6-6 of set 1
// then no longer counts.
TEST(Scoring, OnlyTheCurrentSetDecidesTheTieBreak) {
    // Set 1 at 6-6 but set 2 has begun: set 2 is current.
    EXPECT_EQ(AtSetScore(0, {6, 0, -1}, {6, -1, -1}).IsTieBreak(), FALSE);
    // Set 3 at 6-6 after one set each.
    EXPECT_EQ(AtSetScore(0, {6, 4, 6}, {4, 6, 6}).IsTieBreak(), TRUE);
    EXPECT_EQ(AtSetScore(0, {6, -1, -1}, {5, -1, -1}).IsTieBreak(), FALSE);
    // Level scores alone are not enough: blank sets are equal too, at -1 each.
    EXPECT_EQ(AtSetScore(0, {-1, -1, -1}, {-1, -1, -1}).IsTieBreak(), FALSE);
}

TEST(Scoring, TieBreakCountsFromAFileCannotOverflow) {
    CZelTenDsplyPosition dp = AtSetScore(0, {6, -1, -1}, {6, -1, -1});
    dp.SetHomeGame(2147483647);
    // The lowest int is written as a difference because 2147483648 does not fit an int. The lead
    // between these two counts does not fit one either, so taking it by int subtraction would
    // overflow, which is undefined in C++.
    dp.SetVisitorGame(-2147483647 - 1);
    dp.HomePoint(kScoringStandard);  // far ahead: back to 0
    EXPECT_EQ(dp.GetHomeGame(), 0);
    dp.SetHomeGame(-2147483647 - 1);
    dp.SetVisitorGame(2147483647);
    // Home is far behind, so the point just adds one to the lowest int, giving -2147483647. A
    // wrapped difference could make home look ahead instead.
    dp.HomePoint(kScoringStandard);
    EXPECT_EQ(dp.GetHomeGame(), -2147483647);
}

}  // namespace
