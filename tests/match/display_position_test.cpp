// The display position record: its cleared state, copies, and the index checks of the list
// accessors.
#include <gtest/gtest.h>

#include "match/display_position.h"

namespace {

// A record in which every field differs from its default.
CZelTenDsplyPosition EveryFieldSet() {
    // Every value here differs from the one ExpectCleared lists for the same field, so a field
    // that a copy or a reset leaves out shows up in the comparison.
    CZelTenDsplyPosition dp;
    dp.SetController(12);
    dp.SetEnabled(TRUE);
    // The four player numbers differ from each other, so a copy that mixed up the sides or the two
    // places would be noticed.
    dp.SetHomePlayer(0, 3);
    dp.SetHomePlayer(1, 4);
    dp.SetVisitorPlayer(0, 5);
    dp.SetVisitorPlayer(1, 6);
    dp.SetHomeSetScores({6, 3, 2});
    dp.SetVisitorSetScores({4, 6, 1});
    dp.SetHomeWinner(TRUE);
    dp.SetVisitorWinner(TRUE);
    dp.SetSelectedItem(5);
    dp.SetFlashItem(2);
    dp.SetFlashCount(3);
    dp.SetMatchType(1);
    dp.SetHomeGame(40);
    dp.SetVisitorGame(99);
    dp.SetControllerPage(2);
    dp.SetHomeServe(TRUE);
    dp.SetVisitorServe(TRUE);
    return dp;
}

// Checks literal values instead of comparing with a fresh record: a wrong default would be equal
// to itself and pass.
void ExpectCleared(const CZelTenDsplyPosition& dp) {
    EXPECT_EQ(dp.GetController(), 0);
    EXPECT_EQ(dp.GetEnabled(), FALSE);
    EXPECT_EQ(dp.GetHomePlayers(), (std::vector<std::int32_t>{0, 0}));
    EXPECT_EQ(dp.GetVisitorPlayers(), (std::vector<std::int32_t>{0, 0}));
    // -1 is a blank set that has not begun; 0 is already a score.
    EXPECT_EQ(dp.GetHomeSetScores(), (std::vector<std::int32_t>{-1, -1, -1}));
    EXPECT_EQ(dp.GetVisitorSetScores(), (std::vector<std::int32_t>{-1, -1, -1}));
    EXPECT_EQ(dp.GetHomeWinner(), FALSE);
    EXPECT_EQ(dp.GetVisitorWinner(), FALSE);
    // Items and controller pages count from 1, so these two clear to 1 and not to 0.
    EXPECT_EQ(dp.GetSelectedItem(), 1);
    EXPECT_EQ(dp.GetFlashItem(), 0);
    EXPECT_EQ(dp.GetFlashCount(), 0);
    EXPECT_EQ(dp.GetMatchType(), 0);
    EXPECT_EQ(dp.GetHomeGame(), 0);
    EXPECT_EQ(dp.GetVisitorGame(), 0);
    EXPECT_EQ(dp.GetControllerPage(), 1);
    EXPECT_EQ(dp.GetHomeServe(), FALSE);
    EXPECT_EQ(dp.GetVisitorServe(), FALSE);
}

TEST(DisplayPosition, NewRecordIsCleared) { ExpectCleared(CZelTenDsplyPosition()); }

TEST(DisplayPosition, SetDefaultsClearsEveryFieldAndResizesTheLists) {
    CZelTenDsplyPosition dp = EveryFieldSet();
    dp.SetHomePlayers({1, 2, 3, 4});  // a file may hold lists of other sizes
    dp.SetVisitorSetScores({});
    // The reset has to cut four players back to two and grow the empty score list back to three
    // entries of -1; filling the lists at their present size would not do.
    dp.SetDefaults();
    ExpectCleared(dp);
}

TEST(DisplayPosition, CopyAndAssignmentTakeAllSeventeenFields) {
    const CZelTenDsplyPosition source = EveryFieldSet();
    // Guards the comparisons below, which would prove nothing if a filled record counted as equal
    // to a cleared one.
    ASSERT_NE(source, CZelTenDsplyPosition());

    const CZelTenDsplyPosition copied(source);
    EXPECT_EQ(copied, source);

    // Built first and assigned on its own line, because an initializer with = would run the copy
    // constructor again.
    CZelTenDsplyPosition assigned;
    assigned = source;
    EXPECT_EQ(assigned, source);
    // The run-time fields travel too.
    EXPECT_EQ(assigned.GetFlashItem(), 2);
    // Read through the getters, so these checks do not depend on which fields the equality
    // operator compares.
    EXPECT_EQ(assigned.GetFlashCount(), 3);
    EXPECT_EQ(assigned.GetControllerPage(), 2);
    EXPECT_EQ(assigned.GetSelectedItem(), 5);
}

TEST(DisplayPosition, CopiedListsAreIndependentAndKeepTheirSize) {
    CZelTenDsplyPosition source;
    // Three players instead of the default two: the assignment must take over the size of the list
    // as well as its values.
    source.SetHomePlayers({7, 8, 9});
    CZelTenDsplyPosition target;
    target = source;
    // Changes the source after the assignment. If the two records shared storage, the target would
    // now show player 1 and a set score of 5.
    source.SetHomePlayer(0, 1);
    source.SetHomeSetScore(0, 5);
    EXPECT_EQ(target.GetHomePlayers(), (std::vector<std::int32_t>{7, 8, 9}));
    EXPECT_EQ(target.GetHomeSetScore(0), -1);

    CZelTenDsplyPosition self = EveryFieldSet();
    const CZelTenDsplyPosition before = self;
    // The reference makes this a self-assignment without the plain form that compilers may warn
    // about. The lists must survive it.
    CZelTenDsplyPosition& alias = self;
    self = alias;
    EXPECT_EQ(self, before);
}

// Each list accessor pair with its bounds and its neutral value.
struct ListAccess {
    const char* name;
    // Member pointers let one loop run the same index checks on the home and visitor accessors of
    // both kinds of list.
    int (CZelTenDsplyPosition::*get)(int) const;
    BOOL (CZelTenDsplyPosition::*set)(int, const int&);
    int size;
    // What the getter returns for an index outside the list: 0 for players, -1 for set scores.
    int neutral;
};

const ListAccess kLists[] = {
    {"home players", &CZelTenDsplyPosition::GetHomePlayer, &CZelTenDsplyPosition::SetHomePlayer, 2,
     0},
    {"visitor players", &CZelTenDsplyPosition::GetVisitorPlayer,
     &CZelTenDsplyPosition::SetVisitorPlayer, 2, 0},
    {"home set scores", &CZelTenDsplyPosition::GetHomeSetScore,
     &CZelTenDsplyPosition::SetHomeSetScore, 3, -1},
    {"visitor set scores", &CZelTenDsplyPosition::GetVisitorSetScore,
     &CZelTenDsplyPosition::SetVisitorSetScore, 3, -1},
};

TEST(DisplayPosition, ListAccessorsCheckTheirIndex) {
    for (const ListAccess& list : kLists) {
        SCOPED_TRACE(list.name);
        CZelTenDsplyPosition dp;
        for (int i = 0; i < list.size; ++i) {
            EXPECT_EQ((dp.*list.set)(i, 20 + i), TRUE);
            // 20 and up is never a neutral value, so a getter that fell back to its neutral value
            // on a good index would fail here.
            EXPECT_EQ((dp.*list.get)(i), 20 + i);
        }
        const CZelTenDsplyPosition before = dp;
        // list.size is the first index past the end, where a check with <= instead of < would let
        // it through; -1 covers the lower bound.
        for (int bad : {-1, list.size, list.size + 1, 1 << 30}) {
            EXPECT_EQ((dp.*list.get)(bad), list.neutral) << "index " << bad;
            EXPECT_EQ((dp.*list.set)(bad, 5), FALSE) << "index " << bad;
        }
        EXPECT_EQ(dp, before);
    }
}

// The bound is the present size of the list, not the usual two or three: with one score stored,
// index 1 reads as -1 and a write to index 2 is refused, though both are good indexes in a cleared
// record.
TEST(DisplayPosition, ShortListFromAFileIsNeverIndexedPastItsEnd) {
    CZelTenDsplyPosition dp;
    dp.SetHomeSetScores({4});
    dp.SetVisitorPlayers({});
    EXPECT_EQ(dp.GetHomeSetScore(0), 4);
    EXPECT_EQ(dp.GetHomeSetScore(1), -1);
    EXPECT_EQ(dp.SetHomeSetScore(2, 3), FALSE);
    EXPECT_EQ(dp.GetVisitorPlayer(0), 0);
    EXPECT_EQ(dp.SetVisitorPlayer(0, 1), FALSE);
    // The refused write must not have grown the list either.
    EXPECT_EQ(dp.GetHomeSetScores().size(), 1u);
}

// Winner and serve buttons on a controller clear the other side; the plain setters store only
// their own flag, so a caller that wants one winner must clear the other itself.
TEST(DisplayPosition, DirectSettersDoNotExcludeTheOtherSide) {
    CZelTenDsplyPosition dp;
    dp.SetVisitorWinner(TRUE);
    EXPECT_EQ(dp.SetHomeWinner(TRUE), TRUE);
    dp.SetVisitorServe(TRUE);
    dp.SetHomeServe(TRUE);
    EXPECT_EQ(dp.GetHomeWinner(), TRUE);
    EXPECT_EQ(dp.GetVisitorWinner(), TRUE);
    EXPECT_EQ(dp.GetHomeServe(), TRUE);
    EXPECT_EQ(dp.GetVisitorServe(), TRUE);
}

TEST(DisplayPosition, IncFlashCountCounts) {
    CZelTenDsplyPosition dp;
    EXPECT_EQ(dp.IncFlashCount(), TRUE);
    dp.IncFlashCount();
    EXPECT_EQ(dp.GetFlashCount(), 2);
}

}  // namespace
