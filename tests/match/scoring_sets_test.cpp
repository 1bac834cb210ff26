// Set scores, the current set, the exclusive winner and serve marks and the controller page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match/display_position.h"

namespace {

using Scores = std::vector<std::int32_t>;

// The result is the zero-based index of the last set in an unbroken run from set 0 in which at
// least one side has a score; -1 is a blank. With 6,3,-1 against 4,6,0 the visitor's 0 opens the
// third set, so the answer is 2. When the run is empty the answer is still 0, and a fourth entry
// in a list does not count.
TEST(Scoring, CurrentSet) {
    struct Case {
        Scores home, visitor;
        int current;
    };
    const Case cases[] = {
        {{-1, -1, -1}, {-1, -1, -1}, 0},
        {{6, -1, -1}, {4, -1, -1}, 0},
        {{6, 0, -1}, {4, -1, -1}, 1},  // one side's 0 begins the set
        {{6, -1, -1}, {4, 0, -1}, 1},
        {{6, 3, 2}, {4, 6, 1}, 2},
        {{6, 3, -1}, {4, 6, 0}, 2},
        {{6, -1, 2}, {4, -1, 1}, 0},    // a blank set 2 ends the search
        {{-1, 3, -1}, {-1, 3, -1}, 0},  // a blank set 1 is current
        {{6}, {4}, 0},                  // short lists from a file read as blank sets
        {{6, 2, 1, 5}, {1, 6, 1, 5}, 2},
    };
    for (const Case& c : cases) {
        CZelTenDsplyPosition dp;
        dp.SetHomeSetScores(c.home);
        dp.SetVisitorSetScores(c.visitor);
        EXPECT_EQ(dp.GetCurrentSet(), c.current)
            << "home " << testing::PrintToString(c.home) << " visitor "
            << testing::PrintToString(c.visitor);
    }
}

// A press adds one while the score is below the maximum and otherwise goes to -1 (blank), so with
// a maximum of 7 the ninth press from blank is back at blank. The first press follows the same
// rule: -1 + 1 is 0.
TEST(Scoring, SetScoreRunsFromBlankToTheMaximumAndWraps) {
    struct Case {
        int before, max, after;
    };
    // The last row is the largest 32-bit int: the comparison with the maximum has to come before
    // the addition, which would overflow here.
    const Case cases[] = {
        {-1, 7, 0},
        {0, 7, 1},
        {6, 7, 7},
        {7, 7, -1},
        {8, 9, 9},
        {9, 9, -1},
        {0, 1, 1},
        {1, 1, -1},
        {12, 7, -1},  // above the maximum (typed in):
                      // blank
        {2147483647, 9, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " with maximum " + std::to_string(c.max));
        for (int set = 0; set < 3; ++set) {
            CZelTenDsplyPosition home;
            home.SetHomeGame(40);
            home.SetVisitorGame(15);
            home.SetHomeSetScore(set, c.before);
            EXPECT_EQ(home.IncHomeSetScore(set, c.max), TRUE);
            EXPECT_EQ(home.GetHomeSetScore(set), c.after);
            // Nothing else moves: other sets, the opponent, the game codes.
            CZelTenDsplyPosition expected;
            expected.SetHomeGame(40);
            expected.SetVisitorGame(15);
            expected.SetHomeSetScore(set, c.after);
            EXPECT_EQ(home, expected);

            CZelTenDsplyPosition visitor;
            visitor.SetVisitorSetScore(set, c.before);
            visitor.IncVisitorSetScore(set, c.max);
            CZelTenDsplyPosition visitorExpected;
            visitorExpected.SetVisitorSetScore(set, c.after);
            EXPECT_EQ(visitor, visitorExpected);
        }
    }
}

TEST(Scoring, SetScoreOutsideTheThreeSetsChangesNothing) {
    CZelTenDsplyPosition dp;
    // Index 3 exists in this list but is not a set, so the bound has to be the three sets and not
    // the list's length.
    dp.SetHomeSetScores({3, 4, 5, 6});  // a longer list from a file
    dp.SetVisitorSetScores({1});
    const CZelTenDsplyPosition before = dp;
    for (int set : {-1, 3, 4}) {
        // TRUE comes back although nothing changed, so a caller cannot learn from the result that
        // the set index was out of range.
        EXPECT_EQ(dp.IncHomeSetScore(set, 7), TRUE);
        dp.IncVisitorSetScore(set, 7);
    }
    // Index 1 is a valid set with no stored score; the press does not turn that blank into a 0.
    dp.IncVisitorSetScore(1, 7);  // beyond the short list
    EXPECT_EQ(dp, before);
}

// Match type 1 is in a tie-break at 8-8. Nine presses from blank give 0 on the first and 8 on the
// ninth if the maximum is 9; with 7 the eighth press reaches 7 and the ninth blanks the score, so
// 8 is never reached.
TEST(Scoring, TheSetScoreCommandsReachAProSetTieBreakOnlyWithAHighMaximum) {
    CZelTenDsplyPosition dp;
    dp.SetMatchType(1);
    for (int i = 0; i < 9; ++i) {
        dp.IncHomeSetScore(0, 7);
        dp.IncVisitorSetScore(0, 7);
    }
    EXPECT_EQ(dp.GetHomeSetScore(0), -1);  // 7 wrapped to blank
    EXPECT_EQ(dp.IsTieBreak(), FALSE);

    CZelTenDsplyPosition high;
    high.SetMatchType(1);
    for (int i = 0; i < 9; ++i) {
        high.IncHomeSetScore(0, 9);
        high.IncVisitorSetScore(0, 9);
    }
    EXPECT_EQ(high.GetHomeSetScore(0), 8);
    EXPECT_EQ(high.IsTieBreak(), TRUE);
}

// The four toggles over their pair of marks.
struct Toggle {
    const char* name;
    BOOL (CZelTenDsplyPosition::*toggle)();
    BOOL (CZelTenDsplyPosition::*setOwn)(const int&);
    BOOL (CZelTenDsplyPosition::*setOther)(const int&);
    int (CZelTenDsplyPosition::*getOwn)() const;
    int (CZelTenDsplyPosition::*getOther)() const;
};

// The visitor rows use the same accessors as the home rows with own and other exchanged, so a
// toggle that cleared the wrong side fails on its row.
const Toggle kToggles[] = {
    {"home winner", &CZelTenDsplyPosition::ToggleHomeWinner, &CZelTenDsplyPosition::SetHomeWinner,
     &CZelTenDsplyPosition::SetVisitorWinner, &CZelTenDsplyPosition::GetHomeWinner,
     &CZelTenDsplyPosition::GetVisitorWinner},
    {"visitor winner", &CZelTenDsplyPosition::ToggleVisitorWinner,
     &CZelTenDsplyPosition::SetVisitorWinner, &CZelTenDsplyPosition::SetHomeWinner,
     &CZelTenDsplyPosition::GetVisitorWinner, &CZelTenDsplyPosition::GetHomeWinner},
    {"home serve", &CZelTenDsplyPosition::ToggleHomeServe, &CZelTenDsplyPosition::SetHomeServe,
     &CZelTenDsplyPosition::SetVisitorServe, &CZelTenDsplyPosition::GetHomeServe,
     &CZelTenDsplyPosition::GetVisitorServe},
    {"visitor serve", &CZelTenDsplyPosition::ToggleVisitorServe,
     &CZelTenDsplyPosition::SetVisitorServe, &CZelTenDsplyPosition::SetHomeServe,
     &CZelTenDsplyPosition::GetVisitorServe, &CZelTenDsplyPosition::GetHomeServe},
};

TEST(Scoring, TogglesKeepTheMarksExclusive) {
    struct Case {
        int own, other, ownAfter, otherAfter;
    };
    const Case cases[] = {
        {0, 1, 1, 0},                               // taking the mark clears the other side
        {1, 0, 0, 0},                               // toggling off leaves the other side alone
        {0, 0, 1, 0},  {1, 1, 0, 1}, {5, 1, 0, 1},  // any nonzero mark counts as set
        {0, -3, 1, 0},
    };
    for (const Toggle& t : kToggles) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(t.name) + " from " + std::to_string(c.own) + "/" +
                         std::to_string(c.other));
            // The setters store what they are given and leave the opponent alone; that is how the
            // row 1/1 can start with both marks set, and toggling then drops just the own one.
            CZelTenDsplyPosition dp;
            (dp.*t.setOwn)(c.own);
            (dp.*t.setOther)(c.other);
            EXPECT_EQ((dp.*t.toggle)(), TRUE);
            EXPECT_EQ((dp.*t.getOwn)(), c.ownAfter);
            EXPECT_EQ((dp.*t.getOther)(), c.otherAfter);
        }
    }
}

TEST(Scoring, ServeAndWinnerTogglesAreSeparatePairs) {
    CZelTenDsplyPosition dp;
    dp.SetVisitorWinner(TRUE);
    dp.ToggleHomeServe();
    EXPECT_EQ(dp.GetVisitorWinner(), TRUE);
    dp.ToggleHomeWinner();
    EXPECT_EQ(dp.GetHomeServe(), TRUE);
    EXPECT_EQ(dp.GetHomeWinner(), TRUE);
    EXPECT_EQ(dp.GetVisitorWinner(), FALSE);
    // The first press takes the serve from home, the second gives it up without handing it back,
    // so nobody serves.
    dp.ToggleVisitorServe();
    dp.ToggleVisitorServe();
    EXPECT_EQ(dp.GetHomeServe(), FALSE);
    EXPECT_EQ(dp.GetVisitorServe(), FALSE);
}

// The page goes up by one and a result above 2 becomes 1: from 2 the sum is 3, from 5 it is 6, and
// both end at 1. There is no lower bound, so -3 moves to -2.
TEST(Scoring, ControllerPageCyclesBetweenOneAndTwo) {
    const std::pair<int, int> cases[] = {{1, 2}, {2, 1}, {0, 1}, {5, 1}, {-3, -2}};
    for (auto [before, after] : cases) {
        CZelTenDsplyPosition dp;
        dp.SetControllerPage(before);
        EXPECT_EQ(dp.NextControllerPage(), TRUE);
        EXPECT_EQ(dp.GetControllerPage(), after) << "from " << before;
    }
    CZelTenDsplyPosition dp;
    dp.NextControllerPage();
    dp.NextControllerPage();
    EXPECT_EQ(dp.GetControllerPage(), 1);
}

}  // namespace
