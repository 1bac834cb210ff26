// The commit of an edited copy: everything of the copy is taken over except the live match
// state, whose records follow only the copy's number of display positions.
#include "config/config_commit.h"

#include <gtest/gtest.h>

#include "config/config_file.h"

namespace {

// Each position gets its own controller, i + 1, and is enabled, while a position freshly added has
// controller 0 and is disabled. The tests tell a kept record from a new one by this. Scores stay
// at their defaults.
CZelTenConfiguration WithPositions(int n) {
    CZelTenConfiguration c;
    for (int i = 0; i < n; ++i) {
        c.AddDsplyPosition();
        CZelTenDsplyPosition dp;
        dp.SetController(i + 1);
        dp.SetEnabled(TRUE);
        c.SetDsplyPosition(i, dp);
    }
    c.SetNumDsplyPositions(n);
    return c;
}

// The port number is 1 for each input made here, which does no harm because these tests never run
// the configuration check. CoverControllerRange comes last, once both ends of the range are set.
CZelTenPortInput InputOn(const std::string& name, int first, int last) {
    CZelTenPortInput in;
    CQxPortSettings s;
    s.nKind = kPortSerial;
    s.nPort = 1;
    s.strName = name;
    in.SetSettings(s);
    in.SetFirstController(first);
    in.SetLastController(last);
    in.CoverControllerRange();
    return in;
}

}  // namespace

// The four cases lower the count, raise it, drop all positions and leave it alone.
TEST(ConfigCommit, LiveScoresSurviveWhileTheCopyLowersAndRaisesTheCount) {
    struct Case {
        int from, to;
    };
    for (const Case c : {Case{4, 2}, Case{2, 4}, Case{4, 0}, Case{3, 3}}) {
        CZelTenConfiguration live = WithPositions(c.from);
        CZelTenConfiguration copy = live;  // the dialog opens
        // The courts score meanwhile.
        for (int i = 0; i < c.from; ++i) {
            // Each position gets values of its own, games 15, 30, 45, 60 and set scores 0 to 3, so
            // a record that ended up at another index would show. The copy was taken before this
            // and still holds the old scores.
            CZelTenDsplyPosition dp = live.GetDsplyPosition(i);
            dp.SetHomeGame(15 * (i + 1));
            dp.SetHomeSetScore(0, i);
            live.SetDsplyPosition(i, dp);
        }
        live.SetHomeTeamScore(3);
        live.SetVisitorTeamScore(5);
        // The dialog's edits.
        copy.SetHomeTeamName("Westfield");
        copy.SetMaxSetScore(9);
        // The count is read before the list changes, and at most one of the next two steps acts.
        // From 4 to 2 it removes two records starting at index 2; from 2 to 4 it adds indexes 2
        // and 3.
        const int n = copy.GetNumDsplyPositions();
        if (c.to < n) copy.RemoveDsplyPositions(c.to, n - c.to);
        for (int i = n; i < c.to; ++i) copy.AddDsplyPosition();
        copy.SetNumDsplyPositions(c.to);
        // Differs from the live score of 3 on purpose: the live value has to win over the copy's.
        copy.SetHomeTeamScore(0);

        TakeOverKeepingMatchState(live, copy);

        ASSERT_EQ(live.GetNumDsplyPositions(), c.to) << c.from << "->" << c.to;
        for (int i = 0; i < c.to; ++i) {
            const CZelTenDsplyPosition dp = live.GetDsplyPosition(i);
            // Records that existed before keep the live scores at the same index; those past the
            // old count must be new, with nothing left over from a court.
            if (i < c.from) {
                EXPECT_EQ(dp.GetHomeGame(), 15 * (i + 1)) << i;
                EXPECT_EQ(dp.GetHomeSetScore(0), i) << i;
                EXPECT_EQ(dp.GetController(), i + 1) << i;
            } else {
                EXPECT_EQ(dp.GetController(), 0) << "a new position has the defaults";
                EXPECT_FALSE(dp.GetEnabled());
                EXPECT_EQ(dp.GetHomeSetScore(0), -1);
            }
        }
        EXPECT_EQ(live.GetHomeTeamName(), "Westfield");
        EXPECT_EQ(live.GetMaxSetScore(), 9);
        EXPECT_EQ(live.GetHomeTeamScore(), 3);
        EXPECT_EQ(live.GetVisitorTeamScore(), 5);
    }
}

// An input's controller map changes during play, so it counts as live state, but only while the
// input still has the same port and controller range.
TEST(ConfigCommit, AnUnchangedInputKeepsItsLiveControllerMap) {
    CZelTenConfiguration live = WithPositions(3);
    live.SetInput(-1, InputOn("/dev/ttyS0", 1, 2));
    live.SetInput(-1, InputOn("/dev/ttyS1", 3, 3));
    CZelTenConfiguration copy = live;
    // Controller 1 moved on to display position 2 while the dialog was open.
    live.GetInputPtr(0)->SetDsplyPosForController(0, 2);
    live.GetInputPtr(1)->SetDsplyPosForController(0, 1);
    // The dialog changed the second input's first controller.
    copy.RemoveInput(1);
    // The port is the same as before, but the range goes from 3 to 3 to 2 to 3. Entry 0 of the map
    // now stands for controller 2 instead of 3, so the live entry, position 1, would go to the
    // wrong controller if it were kept.
    CZelTenPortInput moved = InputOn("/dev/ttyS1", 2, 3);
    copy.SetInput(-1, moved);

    TakeOverKeepingMatchState(live, copy);

    ASSERT_EQ(live.GetNumInputs(), 2);
    EXPECT_EQ(live.GetInput(0).GetDsplyPosForController(0), 2) << "same port and range";
    EXPECT_EQ(live.GetInput(1).GetDsplyPosForController(0), -1)
        << "a changed first controller starts from the copy's map";
}

// The live side starts with other values, among them an input that the copy does not have, so a
// field that was not taken over shows up in the comparison.
TEST(ConfigCommit, EveryStoredFieldOfTheCopyIsTakenOver) {
    CZelTenConfiguration live = WithPositions(2);
    live.SetInput(-1, InputOn("/dev/ttyS0", 1, 1));
    live.SetHomeTeamScore(6);
    CZelTenConfiguration copy;
    // These values differ from the defaults that the live configuration still holds; a default
    // here would hide a field that is skipped.
    copy.SetMaxSetScore(5);
    copy.SetHomeTeamName("W");
    copy.SetVisitorTeamName("E");
    copy.SetHomeIndicator("w");
    copy.SetVisitorIndicator("e");
    copy.SetControllerType(kControllerBrenmoor);
    copy.SetScoringSystem(kScoringNoAd);
    copy.SetHomeTeamScore(1);
    copy.SetVisitorTeamScore(2);
    copy.SetInput(-1, InputOn("/dev/ttyS5", 3, 4));
    copy.SetInput(-1, InputOn("/dev/ttyS6", 5, 5));
    CZelTenPortOutput out;
    out.SetOutputType(kOutputMdpZorrin);
    out.SetTeamTNMCSize(1);
    copy.SetOutput(-1, out);
    CZelTenPlayer p;
    p.SetNumber(9);
    p.SetName("Zed");
    copy.InsertPlayer(0, p);
    p.SetNumber(3);
    p.SetName("Ann");
    copy.InsertPlayer(1, p);  // the copy's order, not name order
    for (int i = 0; i < 3; ++i) copy.AddDsplyPosition();
    copy.SetNumDsplyPositions(3);

    // What the result must be: the copy with the live match state.
    CZelTenConfiguration expected = copy;
    // The copy has three positions and the live configuration two, so the first two records come
    // from the live side and the third stays as the copy has it. The team scores are live as well:
    // 6 as set above, and 0 because the visitors' score was never set.
    expected.SetDsplyPosition(0, live.GetDsplyPosition(0));
    expected.SetDsplyPosition(1, live.GetDsplyPosition(1));
    expected.SetHomeTeamScore(6);
    expected.SetVisitorTeamScore(0);

    TakeOverKeepingMatchState(live, copy);
    // Comparing the encoded files covers what is stored in one step, including the order of the
    // players, Zed before Ann.
    EXPECT_EQ(EncodeConfigurationFile(live), EncodeConfigurationFile(expected));
}
