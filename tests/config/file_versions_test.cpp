// Every older file version and every older record version, from fixtures built byte by byte.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "byte_builder.h"
#include "config/config_file.h"
#include "config/configuration.h"
#include "platform/archive.h"

namespace {
// Values that differ from every default, so that a field that was read is told apart.
struct Preset {
    // The tests use these both as starting values and as expected ones: a field that still holds
    // its preset after a decode was not touched by the file.
    int controllerType = kControllerBrenmoor;
    int scoring = kScoringCollegiate;
    int home = 5;
    int visitor = 6;
};

// Call it before the decode; afterwards it would overwrite what the file delivered.
void ApplyPreset(CZelTenConfiguration& c) {
    const Preset p;
    c.SetControllerType(p.controllerType);
    c.SetScoringSystem(p.scoring);
    c.SetHomeTeamScore(p.home);
    c.SetVisitorTeamScore(p.visitor);
}

// An input record of version 2: the port part, the record version, first controller 4, last
// controller 6 and the position map. It has no input type, which came with version 3.
Bytes InputV2() { return Bytes().defaultPortPart().i32(2).i32(4).i32(6).list({3, 2, 1}); }
}  // namespace

// The player count follows the header directly, because version 1 has no inputs or outputs. If the
// extra int behind the player were not skipped, 0x12345678 would be taken for the count-1 display
// record's version and the decode would fail.
TEST(FileVersions, Version1HasPlayersAndSkipsOneInt) {
    const Bytes file = Bytes()
                           .header(1, 1, 5)
                           .i32(1)
                           .i32(1)
                           .i32(8)
                           .str("Ann")
                           .i32(0x12345678)  // read and not used
                           .i32(1)
                           .i32(3)
                           .i32(1)
                           .list({8, 0})
                           .list({0, 0})
                           .list({6, -1, -1})
                           .list({4, -1, -1})
                           .i32(1)
                           .i32(0);
    CZelTenConfiguration c;
    ApplyPreset(c);
    // The status alone would not show a shift by one field, so the checks below compare values
    // from the start, the middle and the end of the file.
    ASSERT_EQ(DecodeConfigurationFile(file.data(), c).status, ConfigDecodeStatus::kLoaded);
    EXPECT_EQ(c.GetMaxSetScore(), 5);
    EXPECT_EQ(c.GetNumInputs(), 0);
    EXPECT_EQ(c.GetNumOutputs(), 0);
    ASSERT_EQ(c.GetNumPlayers(), 1);
    EXPECT_EQ(c.GetPlayer(0), CZelTenPlayer(8, "Ann"));
    ASSERT_EQ(c.GetNumDsplyPositions(), 1);
    const CZelTenDsplyPosition dp = c.GetDsplyPosition(0);
    EXPECT_EQ(dp.GetController(), 3);
    EXPECT_EQ(dp.GetHomePlayer(0), 8);
    EXPECT_EQ(dp.GetHomeSetScore(0), 6);
    EXPECT_EQ(dp.GetVisitorSetScore(0), 4);
    EXPECT_EQ(dp.GetHomeWinner(), 1);
    // Versions 1 and 2 know no team scores, controller type or scoring system.
    EXPECT_EQ(c.GetControllerType(), Preset().controllerType);
    EXPECT_EQ(c.GetScoringSystem(), Preset().scoring);
    EXPECT_EQ(c.GetHomeTeamScore(), Preset().home);
    EXPECT_EQ(c.GetVisitorTeamScore(), Preset().visitor);
}

TEST(FileVersions, Version2ReadsOutputsInTheShortForm) {
    Bytes shortOutput;
    shortOutput.i32(1)
        .i32(1)
        .i32(2)
        .str("/dev/ttyS1")
        .i32(4800)
        .i32(8)
        .i32(0)
        .i32(1)
        .i32(0)
        .i32(1)
        .i32(1);
    // The order is header, inputs, outputs, players. The final 0 is the player count: a reader
    // that took one int too many for the short output would use it up and find the file at its
    // end.
    const Bytes file =
        Bytes().header(2, 0).i32(1).append(InputV2()).i32(1).append(shortOutput).i32(0);
    CZelTenConfiguration c;
    ApplyPreset(c);
    ASSERT_EQ(DecodeConfigurationFile(file.data(), c).status, ConfigDecodeStatus::kLoaded);
    ASSERT_EQ(c.GetNumInputs(), 1);
    EXPECT_EQ(c.GetInput(0).GetFirstController(), 4);
    EXPECT_EQ(c.GetInput(0).GetDsplyPosMap(), (std::vector<std::int32_t>{3, 2, 1}));
    ASSERT_EQ(c.GetNumOutputs(), 1);
    const CZelTenPortOutput out = c.GetOutput(0);
    EXPECT_EQ(out.GetName(), "/dev/ttyS1");
    EXPECT_EQ(out.GetSettings().nBaudRate, 4800);
    // The port name and baud rate come from the record, while the output type and both TNMC sizes
    // must end up as kOutputRtd and 0.
    EXPECT_EQ(out.GetOutputType(), kOutputRtd);
    EXPECT_EQ(out.GetTeamTNMCSize(), 0);
    EXPECT_EQ(out.GetPlayerTNMCSize(), 0);
    EXPECT_EQ(c.GetHomeTeamScore(), Preset().home);
}

TEST(FileVersions, TrailingItemsByVersion) {
    // Versions 3 to 6 differ only in what follows the display positions.
    const Bytes output = Bytes().defaultPortPart().i32(4).i32(kOutputMdpZorrin);
    // The part shared by the four versions: no inputs, one output, no players, no display
    // positions. The output has record version 4, which ends with its type, so a wrong length here
    // would also shift the trailer.
    auto body = [&](std::uint32_t v) {
        return Bytes().header(v, 0).i32(0).i32(1).append(output).i32(0);
    };
    struct Case {
        std::uint32_t version;
        Bytes file;
        int controllerType, scoring, home, visitor;
    };
    const Preset p;
    // Version 4 adds the two team scores, version 5 puts the controller type in front of them, and
    // version 6 puts the scoring system behind them. Reading the version-5 trailer 0, 7, 8 by the
    // version-4 rule would give home 0 and visitor 7. Where a version lacks the controller type or
    // scoring system the preset stays, but version 3 sets the scores to 0.
    const Case cases[] = {
        {3, body(3), p.controllerType, p.scoring, 0, 0},  // version 3 zeroes the team scores
        {4, body(4).i32(7).i32(8), p.controllerType, p.scoring, 7, 8},
        {5, body(5).i32(0).i32(7).i32(8), kControllerOrvale, p.scoring, 7, 8},
        {6, body(6).i32(0).i32(7).i32(8).i32(kScoringNoAd), kControllerOrvale, kScoringNoAd, 7, 8},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("file version " + std::to_string(k.version));
        CZelTenConfiguration c;
        ApplyPreset(c);
        ASSERT_EQ(DecodeConfigurationFile(k.file.data(), c).status, ConfigDecodeStatus::kLoaded);
        ASSERT_EQ(c.GetNumOutputs(), 1);
        EXPECT_EQ(c.GetOutput(0).GetOutputType(), kOutputMdpZorrin);
        EXPECT_EQ(c.GetControllerType(), k.controllerType);
        EXPECT_EQ(c.GetScoringSystem(), k.scoring);
        EXPECT_EQ(c.GetHomeTeamScore(), k.home);
        EXPECT_EQ(c.GetVisitorTeamScore(), k.visitor);
    }
}

TEST(FileVersions, ZeroCountReadsNoRecordsWhateverTheListHeld) {
    CZelTenConfiguration c;
    // The configuration is filled first, so that records left from earlier use would be noticed
    // after the decode.
    c.AddDsplyPosition();
    c.AddDsplyPosition();
    c.SetNumDsplyPositions(2);
    // The seven zeros are the counts of inputs, outputs and players, then controller type, home
    // score, visitor score and scoring system.
    const Bytes file = Bytes().header(6, 0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0);
    ASSERT_EQ(DecodeConfigurationFile(file.data(), c).status, ConfigDecodeStatus::kLoaded);
    EXPECT_EQ(c.GetNumDsplyPositions(), 0);
    // With an empty list index 0 is out of range, and the accessor answers with the shared default
    // record instead of a null pointer.
    EXPECT_EQ(c.GetDsplyPositionPtr(0), &CZelTenConfiguration::DefaultDsplyPosition());
}

TEST(RecordVersions, DisplayPosition) {
    // Items 2..18 of the newest record with distinct values; each version holds some of them.
    struct Item {
        int number;
        std::vector<std::int32_t> values;  // one value, or a list
        bool isList;
    };
    // Keep the numbers gapless and in file order: the check below finds an item at index number -
    // 2, and the record is written by walking this list.
    const std::vector<Item> items = {
        {2, {11}, false},     {3, {1}, false},      {4, {21, 22}, true}, {5, {23, 24}, true},
        {6, {3, 4, 5}, true}, {7, {6, 7, 8}, true}, {8, {1}, false},     {9, {1}, false},
        {10, {3}, false},     {11, {5}, false},     {12, {2}, false},    {13, {1}, false},
        {14, {40}, false},    {15, {30}, false},    {16, {2}, false},    {17, {1}, false},
        {18, {1}, false},
    };
    // Both ends are included, so range(2, 9) holds eight numbers.
    auto range = [](int from, int to) {
        std::set<int> s;
        for (int i = from; i <= to; ++i) s.insert(i);
        return s;
    };
    std::map<std::uint32_t, std::set<int>> held = {
        {1, range(2, 9)},  {3, range(2, 12)}, {4, range(2, 13)},
        {5, range(2, 15)}, {6, range(2, 16)}, {7, range(2, 18)},
    };
    // Version 2 breaks the pattern of a growing tail: it has items 11 and 12 but not 10. Its
    // record goes from item 9 straight to the 5 of item 11, and a reader expecting item 10 there
    // would take that 5 for the selected item.
    held[2] = range(2, 9);
    held[2].insert({11, 12});

    for (const auto& entry : held) {
        // Plain names: a lambda below captures them (clang 14 refuses structured bindings there).
        const auto& version = entry.first;
        const auto& numbers = entry.second;
        SCOPED_TRACE("display position version " + std::to_string(version));
        Bytes record;
        record.i32(static_cast<std::int32_t>(version));
        for (const Item& item : items) {
            if (!numbers.count(item.number)) continue;
            if (item.isList) {
                // A list is a 16-bit count followed by 32-bit entries; the count is part of the
                // format even though these lists have a fixed length here.
                record.u16(static_cast<std::uint16_t>(item.values.size()));
                for (auto v : item.values) record.i32(v);
            } else {
                record.i32(item.values[0]);
            }
        }
        // Two records in one file, so that the second one cannot take over fields of the first.
        const Bytes file = Bytes()
                               .header(6, 2)
                               .i32(0)
                               .i32(0)
                               .i32(0)
                               .append(record)
                               .append(record)
                               .i32(0)
                               .i32(0)
                               .i32(0)
                               .i32(0);
        CZelTenConfiguration c;
        ASSERT_EQ(DecodeConfigurationFile(file.data(), c).status, ConfigDecodeStatus::kLoaded);
        ASSERT_EQ(c.GetNumDsplyPositions(), 2);
        for (int i = 0; i < 2; ++i) {
            const CZelTenDsplyPosition dp = c.GetDsplyPosition(i);
            const CZelTenDsplyPosition def;
            auto expect = [&](int number, int got, int fallback) {
                // For version 4, item 13 is held and must be 1, while item 14 is not and must fall
                // back to 0 instead of the 40 in the table.
                const int want = numbers.count(number) ? items[number - 2].values[0] : fallback;
                EXPECT_EQ(got, want) << "item " << number;
            };
            expect(2, dp.GetController(), def.GetController());
            expect(3, dp.GetEnabled(), def.GetEnabled());
            // The four lists are in the record of every version tested, so they need no fallback.
            EXPECT_EQ(dp.GetHomePlayers(), (std::vector<std::int32_t>{21, 22}));
            EXPECT_EQ(dp.GetVisitorPlayers(), (std::vector<std::int32_t>{23, 24}));
            EXPECT_EQ(dp.GetHomeSetScores(), (std::vector<std::int32_t>{3, 4, 5}));
            EXPECT_EQ(dp.GetVisitorSetScores(), (std::vector<std::int32_t>{6, 7, 8}));
            expect(8, dp.GetHomeWinner(), def.GetHomeWinner());
            expect(9, dp.GetVisitorWinner(), def.GetVisitorWinner());
            // From item 10 on the fallbacks are written out as numbers, which also pins the
            // defaults: 1 for the selected item and the controller page, 0 for the rest.
            expect(10, dp.GetSelectedItem(), 1);
            expect(11, dp.GetFlashItem(), 0);
            expect(12, dp.GetFlashCount(), 0);
            expect(13, dp.GetMatchType(), 0);
            expect(14, dp.GetHomeGame(), 0);
            expect(15, dp.GetVisitorGame(), 0);
            expect(16, dp.GetControllerPage(), 1);
            expect(17, dp.GetHomeServe(), 0);
            expect(18, dp.GetVisitorServe(), 0);
        }
    }
}

TEST(RecordVersions, InputAndOutput) {
    // The tail is what follows the record version; the port part and the version itself are put in
    // front of it in the loop.
    struct InputCase {
        std::uint32_t version;
        Bytes tail;
        int type;
        std::vector<std::int32_t> map;
    };
    // Version 1 stores no position map, and the record must then end up with eight entries of -1.
    const std::vector<std::int32_t> eightNone(8, -1);
    const InputCase inputs[] = {
        {1, Bytes().i32(4).i32(6), kInputSwitch, eightNone},
        {2, Bytes().i32(4).i32(6).list({0, 1, 2}), kInputSwitch, {0, 1, 2}},
        {3, Bytes().i32(4).i32(6).i32(kInputKestrix).list({2}), kInputKestrix, {2}},
    };
    for (const InputCase& k : inputs) {
        SCOPED_TRACE("input version " + std::to_string(k.version));
        const Bytes record =
            Bytes().defaultPortPart().i32(static_cast<std::int32_t>(k.version)).append(k.tail);
        CArchive ar(record.data());
        CZelTenPortInput in;
        in.Serialize(ar);
        // Nothing may be left over: in a real file a record read too short would shift whatever
        // comes behind it.
        EXPECT_EQ(ar.Remaining(), 0u);
        EXPECT_EQ(in.GetFirstController(), 4);
        EXPECT_EQ(in.GetLastController(), 6);
        EXPECT_EQ(in.GetInputType(), k.type);
        EXPECT_EQ(in.GetDsplyPosMap(), k.map);
    }

    struct OutputCase {
        std::uint32_t version;
        Bytes tail;
        int type, team, player;
    };
    // Versions 1 and 2 carry ints that must be read past. The 77 and 88 differ from the expected
    // zeros, so one that landed in a field would show.
    const OutputCase outputs[] = {
        {1, Bytes().i32(77).i32(88), 0, 0, 0},  // two unused ints
        {2, Bytes().i32(77), 0, 0, 0},          // one unused int
        {3, Bytes(), 0, 0, 0},
        {4, Bytes().i32(kOutputMdpBrenmoor), kOutputMdpBrenmoor, 0, 0},
        {5, Bytes().i32(kOutputMdpStandard).i32(1).i32(1), kOutputMdpStandard, 1, 1},
    };
    for (const OutputCase& k : outputs) {
        SCOPED_TRACE("output version " + std::to_string(k.version));
        const Bytes record =
            Bytes().defaultPortPart().i32(static_cast<std::int32_t>(k.version)).append(k.tail);
        CArchive ar(record.data());
        CZelTenPortOutput out;
        out.Serialize(ar);
        EXPECT_EQ(ar.Remaining(), 0u);
        EXPECT_EQ(out.GetOutputType(), k.type);
        EXPECT_EQ(out.GetTeamTNMCSize(), k.team);
        EXPECT_EQ(out.GetPlayerTNMCSize(), k.player);
    }
}

TEST(RecordVersions, UnknownRecordVersionIsAReadError) {
    // Its length is unknown: reading on would take the following bytes for other fields.
    const Bytes records[] = {
        Bytes().i32(2).i32(1).str("Ann"),                // player
        Bytes().i32(8).i32(0),                           // display position
        Bytes().defaultPortPart().i32(4).i32(1).i32(1),  // input
        Bytes().defaultPortPart().i32(6),                // output
        Bytes().defaultPortPart().i32(0),                // output
        Bytes().i32(2).defaultPortPart().i32(3),         // port settings version 2
    };
    int n = 0;
    for (const Bytes& b : records) {
        // The trace prints n before the increment and the switch sees it after: "case 0" is the
        // player and runs as case 1.
        SCOPED_TRACE("case " + std::to_string(n++));
        CArchive ar(b.data());
        CZelTenPlayer player;
        CZelTenDsplyPosition dp;
        CZelTenPortInput in;
        CZelTenPortOutput out;
        // The switch depends on the order of the records above. The last three go to the output;
        // the sixth fails in the port settings, whose error must pass through the output's own
        // Serialize.
        auto read = [&] {
            switch (n) {
                case 1:
                    player.Serialize(ar);
                    break;
                case 2:
                    dp.Serialize(ar);
                    break;
                case 3:
                    in.Serialize(ar);
                    break;
                default:
                    out.Serialize(ar);
                    break;
            }
        };
        // The objects are new for each record, so no state of an earlier failed read can influence
        // the next one.
        EXPECT_THROW(read(), CArchiveException);
    }
}
