// The store's rules: defaults, lookups, player order and numbers, copying and bad indexes.
#include <gtest/gtest.h>

#include <limits>

#include "config/configuration.h"

namespace {
// Numbers the players 1, 2, 3 in the order given and inserts each at the current count, which
// appends it. The list therefore keeps the caller's order; index -1 would ask for the sorted place
// instead.
CZelTenConfiguration WithPlayers(std::initializer_list<const char*> names) {
    CZelTenConfiguration c;
    int n = 1;
    for (const char* name : names) c.InsertPlayer(c.GetNumPlayers(), CZelTenPlayer(n++, name));
    return c;
}

// Reads the names in index order, so comparing the result checks the order of the list as well as
// its content.
std::vector<std::string> Names(const CZelTenConfiguration& c) {
    std::vector<std::string> names;
    for (int i = 0; i < c.GetNumPlayers(); ++i) names.push_back(c.GetPlayer(i).GetName());
    return names;
}
}  // namespace

TEST(Store, Defaults) {
    CZelTenConfiguration c;
    EXPECT_EQ(c.GetNumDsplyPositions(), 0);
    EXPECT_EQ(c.GetMaxSetScore(), 7);
    EXPECT_EQ(c.GetHomeTeamName(), "Home");
    EXPECT_EQ(c.GetVisitorTeamName(), "Visitor");
    EXPECT_EQ(c.GetHomeIndicator(), "H");
    EXPECT_EQ(c.GetVisitorIndicator(), "V");
    EXPECT_EQ(c.GetControllerType(), kControllerOrvale);
    EXPECT_EQ(c.GetScoringSystem(), kScoringStandard);
    // Counts are not negative, so a zero sum means that all three lists are empty.
    EXPECT_EQ(c.GetNumInputs() + c.GetNumOutputs() + c.GetNumPlayers(), 0);
    // Until a data directory is set, the path is relative to the working directory.
    EXPECT_EQ(c.GetFilePath(), std::filesystem::path(".") / "ZelTenCfg.dat");
}

// Index -1 lets the store choose the place by name, and the return value is the index the player
// got. An index of 0 or more is taken as given.
TEST(Store, InsertPlayerOrder) {
    struct Case {
        std::initializer_list<const char*> list;
        const char* name;
        int position;
    };
    // The names compare as unsigned bytes. 'a' (0x61) is above 'Z' (0x5A), so "alice" lands at 2.
    // The byte 0xC9 counts as 201 and follows 'B' (66); as a signed char it would be -55 and land
    // at 0.
    const Case cases[] = {
        {{"Alice", "Carol"}, "Bob", 1},
        {{"Alice", "Zed"}, "alice", 2},  // byte order: lower case after upper case
        {{"Alice", "Bob"}, "Alice", 1},  // an equal name goes after the one there
        {{}, "Ann", 0},
        {{"Bob"}, "\xC9mile", 1},  // Latin-1 letters sort after ASCII
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CZelTenConfiguration c = WithPlayers(k.list);
        // The number 9 is higher than those of the players already there, yet Bob lands between
        // Alice (1) and Carol (2): only the name decides the place.
        EXPECT_EQ(c.InsertPlayer(-1, CZelTenPlayer(9, k.name)), k.position);
        EXPECT_EQ(c.GetPlayer(k.position).GetName(), k.name);
        EXPECT_EQ(c.GetNumPlayers(), static_cast<int>(k.list.size()) + 1);
    }
    CZelTenConfiguration c = WithPlayers({"B", "C", "D"});
    // An explicit index overrides the name order: "Z" stays in front of "B".
    EXPECT_EQ(c.InsertPlayer(0, CZelTenPlayer(4, "Z")), 0);
    EXPECT_EQ(Names(c), (std::vector<std::string>{"Z", "B", "C", "D"}));
}

// The next number is one above the highest in use, and 1 when no player has a positive number.
// With 0, 5, 2 and -3 it is 6; the gaps at 1, 3 and 4 are not filled.
TEST(Store, PlayerNumbersAndLookups) {
    CZelTenConfiguration c;
    EXPECT_EQ(c.GetNextPlayerNumber(), 1);
    c.InsertPlayer(-1, CZelTenPlayer(0, "Zero"));
    EXPECT_EQ(c.GetNextPlayerNumber(), 1);
    c.InsertPlayer(-1, CZelTenPlayer(5, "Eve"));
    c.InsertPlayer(-1, CZelTenPlayer(2, "Bob"));
    c.InsertPlayer(-1, CZelTenPlayer(-3, "Neg"));
    EXPECT_EQ(c.GetNextPlayerNumber(), 6);
    EXPECT_EQ(c.FindPlayerNumberByName("Eve"), 5);
    EXPECT_EQ(c.FindPlayerNumberByName("eve"), -1);
    EXPECT_EQ(c.GetPlayer(c.FindPlayerByNumber(2)).GetName(), "Bob");
    EXPECT_EQ(c.FindPlayerByNumber(7), -1);
    EXPECT_EQ(c.GetPlayer(-1), CZelTenPlayer());

    // A file may hold the highest number there is; the next one must still be a free number.
    CZelTenConfiguration full;
    full.InsertPlayer(-1, CZelTenPlayer(std::numeric_limits<int>::max(), "Max"));
    full.InsertPlayer(-1, CZelTenPlayer(1, "One"));
    // One above the highest would overflow int, so a free low number is given instead: 1 is taken,
    // which leaves 2.
    EXPECT_EQ(full.GetNextPlayerNumber(), 2);
    EXPECT_EQ(c.GetPlayer(c.GetNumPlayers()), CZelTenPlayer());
}

// Only a score of exactly 9 goes back to 0. A score already past it counts on, 12 to 13, where a
// modulo 10 would give 3.
TEST(Store, TeamScoreIncrementWrapsOnlyAtNine) {
    CZelTenConfiguration c;
    c.SetHomeTeamScore(9);
    c.SetVisitorTeamScore(12);
    c.IncHomeTeamScore();
    c.IncVisitorTeamScore();
    EXPECT_EQ(c.GetHomeTeamScore(), 0);
    EXPECT_EQ(c.GetVisitorTeamScore(), 13);
}

TEST(Store, FindDsplyPositionByController) {
    CZelTenConfiguration c;
    EXPECT_EQ(c.FindDsplyPositionByController(0), -1);
    // Adding a position grows the list but the count is set separately, so both calls are needed
    // before a lookup sees the records.
    for (int i = 0; i < 3; ++i) c.AddDsplyPosition();
    c.SetNumDsplyPositions(3);
    CZelTenDsplyPosition dp;
    dp.SetController(3);
    c.SetDsplyPosition(0, dp);  // disabled
    EXPECT_EQ(c.FindDsplyPositionByController(3), -1);
    dp.SetEnabled(TRUE);
    c.SetDsplyPosition(1, dp);
    c.SetDsplyPosition(2, dp);
    EXPECT_EQ(c.FindDsplyPositionByController(3), 1);  // the first enabled one
    c.SetNumDsplyPositions(1);                         // only the count decides what is looked at
    // Positions 1 and 2 still match in the list, but a count of 1 limits the search to position 0,
    // which is disabled.
    EXPECT_EQ(c.FindDsplyPositionByController(3), -1);
    c.SetNumDsplyPositions(0);
    EXPECT_EQ(c.FindDsplyPositionByController(0), -1);
}

TEST(Store, BadIndexesGiveTheStaticDefaults) {
    CZelTenConfiguration c;
    c.AddDsplyPosition();
    c.SetNumDsplyPositions(1);
    // Position 0 now differs from a default record, so the checks below would notice if a bad
    // index were answered with it.
    c.GetDsplyPositionPtr(0)->SetController(4);
    EXPECT_EQ(c.GetDsplyPosition(1), CZelTenDsplyPosition());
    EXPECT_EQ(c.GetDsplyPositionPtr(-1), &CZelTenConfiguration::DefaultDsplyPosition());
    // A count larger than the list (set without growing it) never reaches past the list.
    c.SetNumDsplyPositions(5);
    EXPECT_EQ(c.GetDsplyPositionPtr(3), &CZelTenConfiguration::DefaultDsplyPosition());
    EXPECT_EQ(c.GetDsplyPosition(3), CZelTenDsplyPosition());
    EXPECT_EQ(c.GetInputPtr(0), &CZelTenConfiguration::DefaultInput());
    EXPECT_EQ(c.GetOutputPtr(-1), &CZelTenConfiguration::DefaultOutput());
    EXPECT_EQ(c.GetInput(2).GetFirstController(), 1);
    // The same static record every time.
    EXPECT_EQ(&CZelTenConfiguration::DefaultInput(), c.GetInputPtr(7));
}

TEST(Store, ListsAndWholeObject) {
    CZelTenConfiguration c;
    CZelTenPortInput in;
    in.SetFirstController(5);
    // Index -1 appends a record, while an existing index replaces the one there, so the count of
    // outputs below stays 1.
    c.SetInput(-1, in);
    EXPECT_EQ(c.GetNumInputs(), 1);
    CZelTenPortOutput out;
    c.SetOutput(-1, out);
    out.SetOutputType(kOutputMdpZorrin);
    c.SetOutput(0, out);
    EXPECT_EQ(c.GetNumOutputs(), 1);
    EXPECT_EQ(c.GetOutput(0).GetOutputType(), kOutputMdpZorrin);
    for (int i = 0; i < 4; ++i) c.AddDsplyPosition();
    c.SetNumDsplyPositions(4);
    // The controllers are 10, 11, 12 and 13. The removal takes out 11 and 12, so 13 moves from
    // index 3 to index 1, and the caller then lowers the count to match.
    for (int i = 0; i < 4; ++i) c.GetDsplyPositionPtr(i)->SetController(10 + i);
    c.RemoveDsplyPositions(1, 2);
    c.SetNumDsplyPositions(2);
    EXPECT_EQ(c.GetDsplyPosition(1).GetController(), 13);
    c.GetDsplyPositionPtr(0)->SetEnabled(TRUE);
    // Clearing resets the records to defaults but keeps them in the list, so the count stays 2.
    c.ClearAllDsplyPositions();
    EXPECT_EQ(c.GetDsplyPosition(0), CZelTenDsplyPosition());
    EXPECT_EQ(c.GetNumDsplyPositions(), 2);
    c.SetHomeTeamName("Ash");
    c.InsertPlayer(-1, CZelTenPlayer(1, "Ann"));

    CZelTenConfiguration copy(c);
    EXPECT_EQ(copy.GetHomeTeamName(), "Ash");
    EXPECT_EQ(copy.GetInput(0).GetFirstController(), 5);
    EXPECT_EQ(copy.GetNumDsplyPositions(), 2);
    EXPECT_EQ(copy.GetPlayer(0), CZelTenPlayer(1, "Ann"));

    c.SetHomeTeamScore(4);
    c.RemoveAll();  // lists go, options and scores stay
    EXPECT_EQ(c.GetNumInputs() + c.GetNumOutputs() + c.GetNumPlayers(), 0);
    EXPECT_EQ(c.GetHomeTeamName(), "Ash");
    EXPECT_EQ(c.GetHomeTeamScore(), 4);
    c.SetDefaults();
    EXPECT_EQ(c.GetHomeTeamName(), "Home");
    // The original's inputs went with RemoveAll, so a copy sharing its lists would now show 0.
    EXPECT_EQ(copy.GetNumInputs(), 1);  // the copy is independent
}

TEST(Store, PortRecordsKeepTheirAddress) {
    // Running ports' threads hold their record's address: no change of the lists may move one.
    CZelTenConfiguration c;
    c.SetInput(-1, CZelTenPortInput());
    c.SetOutput(-1, CZelTenPortOutput());
    const CZelTenPortInput* input = c.GetInputPtr(0);
    const CZelTenPortOutput* output = c.GetOutputPtr(0);
    // Forty appends would make a plain vector reallocate and move its first record.
    for (int i = 0; i < 40; ++i) c.SetOutput(-1, CZelTenPortOutput());
    for (int i = 0; i < 40; ++i) c.SetInput(-1, CZelTenPortInput());
    CZelTenConfiguration more(c);
    for (int i = 0; i < 100; ++i) more.SetOutput(-1, CZelTenPortOutput());
    more.GetOutputPtr(0)->SetOutputType(kOutputMdpZorrin);
    // Assignment has to grow the outputs from 41 to 141 while record 0 stays where it is and takes
    // over the new content.
    c = more;
    EXPECT_EQ(c.GetInputPtr(0), input);
    EXPECT_EQ(c.GetOutputPtr(0), output);
    EXPECT_EQ(c.GetOutput(0).GetOutputType(), kOutputMdpZorrin);  // assigned in place
    // Removing a neighbour must not move record 0 either.
    c.RemoveOutput(1);
    c.RemoveInput(1);
    CZelTenConfiguration fewer;
    fewer.SetInput(-1, CZelTenPortInput());
    fewer.SetOutput(-1, CZelTenPortOutput());
    // The opposite case: the assignment shrinks both lists to one record, and the surviving record
    // must still be the first one.
    c = fewer;
    EXPECT_EQ(c.GetInputPtr(0), input);
    EXPECT_EQ(c.GetOutputPtr(0), output);
    EXPECT_EQ(c.GetNumOutputs(), 1);
    // The type is back to that of a fresh output, so record 0 was overwritten with the source's
    // content and not just left in place.
    EXPECT_EQ(c.GetOutput(0).GetOutputType(), kOutputRtd);
}
