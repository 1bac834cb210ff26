// The check of a whole configuration: each refused or warned setting, with the exact finding it
// gives, against a venue that passes clean.
#include "config/config_check.h"

#include <gtest/gtest.h>

#include <functional>

#include "config/configuration.h"

// Findings printed readably when a comparison fails.
void PrintTo(const ConfigFinding& f, std::ostream* os) {
    *os << (f.severity == ConfigSeverity::kRefuse ? "refuse " : "warn ") << f.Text();
}

namespace {
// Only the kind, number and name are set; the line settings keep their defaults. The good venue is
// built from such ports and must give no finding, so a default line setting outside its range
// would fail each case here.
CQxPortSettings Port(int kind, int number, const std::string& name) {
    CQxPortSettings s;
    s.nKind = kind;
    s.nPort = number;
    s.strName = name;
    return s;
}

// The type is left at its default, 0, which is the switch, and the controller map keeps -1 in each
// entry. A caller that wants a controller to start on a display position has to fill the map
// itself, as GoodVenue does.
CZelTenPortInput SwitchInput(const CQxPortSettings& port, int first, int last) {
    CZelTenPortInput in;
    in.SetSettings(port);
    in.SetFirstController(first);
    in.SetLastController(last);
    return in;
}

// Two courts on controllers 1 and 2 of one switch input, an RTD and a direct output, four
// players: nothing to find.
void GoodVenue(CZelTenConfiguration& c) {
    // Entry i of the map belongs to controller first + i. With a range of 1 to 2, entry 0 sends
    // controller 1 to position 0 and entry 1 sends controller 2 to position 1, which matches the
    // controllers the two positions are given below.
    CZelTenPortInput in = SwitchInput(Port(kPortSerial, 1, "/dev/ttyUSB0"), 1, 2);
    in.SetDsplyPosForController(0, 0);
    in.SetDsplyPosForController(1, 1);
    // Index -1 appends, so this becomes inputs[0] and the outputs become outputs[0] and
    // outputs[1]. The cases refer to them by these indexes.
    c.SetInput(-1, in);
    CZelTenPortOutput rtd, mdp;
    // Number and address differ from those of the other ports, since either one shared with
    // another port is refused. The RTD output keeps its default type, 0.
    rtd.SetSettings(Port(kPortNetwork, 2, "127.0.0.1:4101"));
    mdp.SetSettings(Port(kPortNetwork, 3, "127.0.0.1:4102"));
    mdp.SetOutputType(kOutputMdpStandard);
    c.SetOutput(-1, rtd);
    c.SetOutput(-1, mdp);
    // The list is kept in name order, and "Player 1" to "Player 4" sort by their numbers, so
    // player n stands at players[n - 1] until a case inserts a name that sorts earlier.
    for (int n = 1; n <= 4; ++n)
        c.InsertPlayer(-1, CZelTenPlayer(n, "Player " + std::to_string(n)));
    for (int i = 0; i < 2; ++i) {
        // Position 0 gets controller 1 with players 1 and 2, position 1 gets controller 2 with
        // players 3 and 4. The second slots hold -1 and 0, and neither is reported as a missing
        // player.
        CZelTenDsplyPosition dp;
        dp.SetController(i + 1);
        dp.SetEnabled(TRUE);
        dp.SetHomePlayers({2 * i + 1, -1});
        dp.SetVisitorPlayers({2 * i + 2, 0});
        // The 7 in the second set is exactly the default maximum set score, so it passes here and
        // becomes a finding as soon as a case lowers the maximum. The -1 stands for a set not
        // played.
        dp.SetHomeSetScores({6, 7, -1});
        dp.SetVisitorSetScores({4, 6, -1});
        dp.SetHomeGame(40);
        // The record has to be in the list before it can be set at index i.
        c.AddDsplyPosition();
        c.SetDsplyPosition(i, dp);
    }
    // The count is stored apart from the list and does not follow from the records added, so it
    // has to be set as well. A case that adds or removes positions must do the same.
    c.SetNumDsplyPositions(2);
}

ConfigFinding Refuse(std::string field, std::string message) {
    return {std::move(field), ConfigSeverity::kRefuse, std::move(message)};
}
ConfigFinding Warn(std::string field, std::string message) {
    return {std::move(field), ConfigSeverity::kWarn, std::move(message)};
}

// Changes the settings of a port record.
void EditPort(CQxCommPort* port, const std::function<void(CQxPortSettings&)>& edit) {
    // The settings are edited in a copy and put back whole; without the SetSettings call the edit
    // would never reach the port. Taking the common base class lets the cases use this for inputs
    // and outputs alike.
    CQxPortSettings s = port->GetSettings();
    edit(s);
    port->SetSettings(s);
}

// The change is applied to a fresh good venue, and expected is the complete list of findings in
// the order the check gives them. A surplus finding fails the case just as a missing one does, so
// a change must avoid side effects or list them.
struct Case {
    const char* name;
    std::function<void(CZelTenConfiguration&)> change;
    std::vector<ConfigFinding> expected;
};

// The good venue has two display positions, hence 0 to 1. The text fits only cases that leave that
// count alone.
const char kMapRange[] = "0 to 1, or -1 for none";

// Findings come in the order of the check, not of the edits: those of the inputs before those of
// the outputs, then those of the display positions. The size in the oversized file case adds up as
// 16777216 characters plus 7 bytes of length in front of them, which gives the 16777223 of
// visitorTeamName, and 570 bytes for the rest of the venue. A change to the good venue's names,
// ports or records therefore changes the expected total of 16777793.
const Case kCases[] = {
    // --- Refused: values outside their tables and ranges -----------------------------------
    {"input type",
     [](CZelTenConfiguration& c) { c.GetInputPtr(0)->SetInputType(9); },
     {Refuse("inputs[0].inputType",
             "9 is not a known input type (0 switch, 1 Kestrix, 2 HX 700)")}},
    {"output type and message centre sizes",
     [](CZelTenConfiguration& c) {
         // Three bad fields in one record give three findings, so the check goes on after the
         // first. The 4 and the 2 lie one past the end of their tables, the -1 one before the
         // start.
         c.GetOutputPtr(1)->SetOutputType(4);
         c.GetOutputPtr(1)->SetTeamTNMCSize(2);
         c.GetOutputPtr(1)->SetPlayerTNMCSize(-1);
     },
     {Refuse("outputs[1].outputType",
             "4 is not a known output type (0 RTD, 1 MDP, 2 MDP Brenmoor outdoor, 3 MDP Zorrin)"),
      Refuse("outputs[1].teamTNMCSize", "2 is not a known message centre size (0 8x48, 1 8x32)"),
      Refuse("outputs[1].playerTNMCSize",
             "-1 is not a known message centre size (0 8x48, 1 8x32)")}},
    {"line settings",
     [](CZelTenConfiguration& c) {
         // Each value is out of range on its own, and the kind, number and name stay good, so the
         // five findings concern the line settings alone.
         EditPort(c.GetInputPtr(0), [](CQxPortSettings& s) {
             s.nBaudRate = 0;
             s.nDataBits = 9;
             s.nParity = 7;
             s.nStopBits = 3;
             s.nFlowControl = 3;
         });
     },
     {Refuse("inputs[0].port.baudRate", "0 is not a line speed"),
      Refuse("inputs[0].port.dataBits", "9 is outside 5 to 8"),
      Refuse("inputs[0].port.parity",
             "7 is not a known parity (0 none, 1 even, 2 odd, 3 mark, 4 space)"),
      Refuse("inputs[0].port.stopBits", "3 is outside 1 to 2"),
      Refuse("inputs[0].port.flowControl",
             "3 is not a known flow control (0 none, 1 hardware, 2 software)")}},
    {"port kind outside its table",
     [](CZelTenConfiguration& c) { EditPort(c.GetOutputPtr(0), [](auto& s) { s.nKind = 3; }); },
     {Refuse("outputs[0].port.kind",
             "3 is not a known port kind (0 none, 1 serial device, 2 TCP)")}},
    {"no port chosen",
     [](CZelTenConfiguration& c) {
         // Default settings have kind 0, and that gives a single finding against the kind. The
         // input keeps its serial kind and loses only its name, so there the name is reported. The
         // output is edited first, yet the input's finding comes first.
         EditPort(c.GetOutputPtr(0), [](auto& s) { s = CQxPortSettings(); });
         EditPort(c.GetInputPtr(0), [](auto& s) { s.strName.clear(); });
     },
     {Refuse("inputs[0].port.name", "empty; name the device, for example /dev/ttyUSB0"),
      Refuse("outputs[0].port.kind",
             "0 is no port; an output needs a serial device (1) or a TCP address (2)")}},
    {"network port without host:port",
     [](CZelTenConfiguration& c) {
         // The kind stays network, so the name has to be an address with a host and a port; this
         // one has no colon and no port.
         EditPort(c.GetOutputPtr(1), [](auto& s) { s.strName = "scoreboards"; });
     },
     {Refuse("outputs[1].port.name", "\"scoreboards\" is not a host:port address")}},
    {"controller numbers",
     [](CZelTenConfiguration& c) {
         // Both ends are one step outside 1 to 99. A display position has a wider range, from 0,
         // so 0 would pass there. Its 100 gives two findings for the same field: a refusal for the
         // range and a warning that no input serves it.
         c.GetInputPtr(0)->SetFirstController(0);
         c.GetInputPtr(0)->SetLastController(100);
         c.GetDsplyPositionPtr(1)->SetController(100);
     },
     {Refuse("inputs[0].firstController", "0 is outside 1 to 99"),
      Refuse("inputs[0].lastController", "100 is outside 1 to 99"),
      Refuse("dsplyPositions[1].controller", "100 is outside 0 to 99"),
      Warn("dsplyPositions[1].controller",
           "no input serves controller 100, so no court controller reaches this position")}},
    {"first controller above the last",
     [](CZelTenConfiguration& c) {
         // A range of 5 to 4 holds no controller, so position 0 on controller 4 counts as unserved
         // although 4 is the input's last controller. Position 1 is disabled, which replaces the
         // warning about its unserved controller 2 with the one for a disabled position.
         c.GetInputPtr(0)->SetFirstController(5);
         c.GetInputPtr(0)->SetLastController(4);
         c.GetDsplyPositionPtr(0)->SetController(4);
         c.GetDsplyPositionPtr(1)->SetEnabled(FALSE);
     },
     {Refuse("inputs[0].firstController", "5 is above the last controller 4"),
      Warn("dsplyPositions[0].controller",
           "no input serves controller 4, so no court controller reaches this position"),
      Warn("dsplyPositions[1].enabled",
           "the position is not enabled: no court controller "
           "reaches it and the scoreboards leave it blank")}},
    {"a Kestrix input for two courts",
     [](CZelTenConfiguration& c) { c.GetInputPtr(0)->SetInputType(kInputKestrix); },
     {Refuse("inputs[0].lastController",
             "a Kestrix input receives from one court only, not from controllers 1 to 2")}},
    {"controller ranges that overlap, reported once per input",
     [](CZelTenConfiguration& c) {
         // The ranges become 1 to 4, 5 to 8 and 3 to 6. The third shares 3 and 4 with inputs[0]
         // and 5 and 6 with inputs[1], but only the first clash is reported, and on the later
         // input. The new inputs' maps are all -1, which gives no warning because no enabled
         // position is on controllers they alone serve.
         c.GetInputPtr(0)->SetLastController(4);
         c.SetInput(-1, SwitchInput(Port(kPortSerial, 5, "/dev/ttyUSB5"), 5, 8));
         c.SetInput(-1, SwitchInput(Port(kPortSerial, 6, "/dev/ttyUSB6"), 3, 6));
     },
     {Refuse("inputs[2].firstController",
             "controllers 3 to 6 overlap those of inputs[0] (1 to 4)")}},
    {"map entries past the display positions",
     [](CZelTenConfiguration& c) {
         // The input serves two controllers, so entries 2 and 7 lie outside its range, and they
         // are checked all the same. Position 2 is one past the last, and -2 is one below the -1
         // that means none.
         c.GetInputPtr(0)->SetDsplyPosForController(2, 2);
         c.GetInputPtr(0)->SetDsplyPosForController(7, -2);
     },
     {Refuse("inputs[0].dsplyPosMap[2]",
             std::string("2 is not a display position (") + kMapRange + ")"),
      Refuse("inputs[0].dsplyPosMap[7]",
             std::string("-2 is not a display position (") + kMapRange + ")")}},
    {"a map entry with no display positions at all",
     [](CZelTenConfiguration& c) {
         // Both the records and the count have to go. The map still holds 0 and 1, which now lead
         // nowhere, so each is refused, with a text that gives no range. With no position left
         // there is nothing to warn about either.
         c.RemoveDsplyPositions(0, 2);
         c.SetNumDsplyPositions(0);
     },
     {Refuse("inputs[0].dsplyPosMap[0]",
             "0 is not a display position (there are none; -1 for none)"),
      Refuse("inputs[0].dsplyPosMap[1]",
             "1 is not a display position (there are none; -1 for none)")}},
    {"set scores",
     [](CZelTenConfiguration& c) {
         // A score equal to the maximum passes: the 6s in the first and second sets give no
         // finding, only the 7s do. The -2 is tested against the other end, where -1 is still
         // allowed.
         c.SetMaxSetScore(6);  // the good venue has a 7 in set 2
         c.GetDsplyPositionPtr(1)->SetVisitorSetScores({4, 6, -2});
     },
     {Refuse("dsplyPositions[0].homeSetScores[1]", "7 is above the maximum set score 6"),
      Refuse("dsplyPositions[1].homeSetScores[1]", "7 is above the maximum set score 6"),
      Refuse("dsplyPositions[1].visitorSetScores[2]", "-2 is below -1 (a set not played)")}},
    {"game codes and match type",
     [](CZelTenConfiguration& c) {
         // The two game values lie just outside either end of 0 to 99. The match type is set last
         // but reported first, because the check fixes the order.
         c.GetDsplyPositionPtr(0)->SetHomeGame(100);
         c.GetDsplyPositionPtr(0)->SetVisitorGame(-1);
         c.GetDsplyPositionPtr(0)->SetMatchType(2);
     },
     {Refuse("dsplyPositions[0].matchType",
             "2 is not a known match type (0 singles, 1 doubles pro set)"),
      Refuse("dsplyPositions[0].homeGame", "100 is outside 0 to 99"),
      Refuse("dsplyPositions[0].visitorGame", "-1 is outside 0 to 99")}},
    {"options",
     [](CZelTenConfiguration& c) {
         // Each value is the nearest one outside its limit: two characters where one is allowed, 2
         // and 3 just past their tables, and 100 and -1 on either side of the team score range.
         c.SetHomeIndicator("HH");
         c.SetControllerType(2);
         c.SetHomeTeamScore(100);
         c.SetVisitorTeamScore(-1);
         c.SetScoringSystem(3);
     },
     {Refuse("homeIndicator", "\"HH\" is longer than one character"),
      Refuse("controllerType", "2 is not a known controller type (0 Orvale, 1 Brenmoor)"),
      Refuse("homeTeamScore", "100 is outside 0 to 99"),
      Refuse("visitorTeamScore", "-1 is outside 0 to 99"),
      Refuse("scoringSystem",
             "3 is not a known scoring system (0 Standard, 1 No-Ad, 2 Collegiate)")}},
    {"maximum set score 0",
     [](CZelTenConfiguration& c) {
         // The good venue's set scores would all be above a maximum of 0, so they are replaced by
         // 0 and -1, neither of which exceeds it. That leaves the maximum itself as the only
         // finding.
         c.SetMaxSetScore(0);
         for (int i = 0; i < 2; ++i) {
             c.GetDsplyPositionPtr(i)->SetHomeSetScores({-1, -1, -1});
             c.GetDsplyPositionPtr(i)->SetVisitorSetScores({0, -1, -1});
         }
     },
     {Refuse("maxSetScore", "0 is outside 1 to 9")}},
    {"maximum set score 10",
     [](CZelTenConfiguration& c) { c.SetMaxSetScore(10); },
     {Refuse("maxSetScore", "10 is outside 1 to 9")}},
    {"41 display positions",
     [](CZelTenConfiguration& c) {
         // All on controller 1, which the map sends to position 0: nothing else to find.
         CZelTenDsplyPosition dp = c.GetDsplyPosition(0);
         // Adds 39 records, indexes 2 to 40, to the two of the good venue, which makes 41, one
         // more than allowed.
         for (int i = 2; i < 41; ++i) {
             c.AddDsplyPosition();
             c.SetDsplyPosition(i, dp);
         }
         // The refusal is about this count, so the added records alone would not bring it about.
         c.SetNumDsplyPositions(41);
     },
     {Refuse("numDsplyPositions",
             "41 is outside 0 to 40 (the most display positions the program offers)")}},
    {"players: duplicate numbers, no number, no name",
     [](CZelTenConfiguration& c) {
         // After the three inserts the order is the empty name at 0, Player 1 to Player 4 at 1 to
         // 4, Zed at 5 and Zoe at 6. Zed's number 3 therefore clashes with players[3], which is
         // Player 3 moved up by one.
         c.InsertPlayer(-1, CZelTenPlayer(3, "Zed"));  // after the four: players[4]
         c.InsertPlayer(-1, CZelTenPlayer(0, "Zoe"));
         c.InsertPlayer(-1, CZelTenPlayer(7, ""));  // an empty name sorts first: players[0]
     },
     {Refuse("players[0].name", "empty; every player needs a name"),
      Refuse("players[5].number", "3 is also the number of players[3]"),
      Refuse("players[6].number", "0 is not a player number (from 1)")}},
    {"the same port twice",
     [](CZelTenConfiguration& c) {
         // An input on the RTD output's address; a direct output with the number of another.
         c.SetInput(-1, SwitchInput(Port(kPortNetwork, 9, "127.0.0.1:4101"), 3, 3));
         // This output shares only its number with outputs[1], and the input above shares only its
         // address with outputs[0], so each gives one finding. The input added below repeats both
         // name and number and gives two. The finding goes to the later port, with inputs counted
         // before outputs, and the controllers 3 and 4 keep the ranges from overlapping.
         CZelTenPortOutput out;
         out.SetSettings(Port(kPortNetwork, 3, "127.0.0.1:4103"));
         c.SetOutput(-1, out);
         // And a second input on the first one's device.
         c.SetInput(-1, SwitchInput(Port(kPortSerial, 1, "/dev/ttyUSB0"), 4, 4));
     },
     {Refuse("inputs[2].port.name", "\"/dev/ttyUSB0\" is also the port of inputs[0]"),
      Refuse("inputs[2].port.number",
             "kind 1, number 1 is also the port of inputs[0]; give each port a number of its own"),
      Refuse("outputs[0].port.name", "\"127.0.0.1:4101\" is also the port of inputs[1]"),
      Refuse("outputs[2].port.number",
             "kind 2, number 3 is also the port of outputs[1]; give each port a number of its "
             "own")}},
    {"a file larger than the loader reads",
     [](CZelTenConfiguration& c) { c.SetVisitorTeamName(std::string(16 * 1024 * 1024, 'x')); },
     {Refuse("visitorTeamName",
             "the file would be 16777793 bytes, and the program reads no file over 16 MiB "
             "(16777216 bytes); most of them (16777223) are in visitorTeamName")}},

    // --- Warned: allowed, but probably a mistake --------------------------------------------
    {"a player number no player has",
     [](CZelTenConfiguration& c) {
         // Player 3 exists, so only the 9 is reported, at its own index in the list. A -5 is
         // looked up like a real number, unlike the -1 and 0 of the good venue.
         c.GetDsplyPositionPtr(1)->SetHomePlayers({3, 9});
         c.GetDsplyPositionPtr(1)->SetVisitorPlayers({-5});
     },
     {Warn("dsplyPositions[1].homePlayers[1]", "no player has the number 9"),
      Warn("dsplyPositions[1].visitorPlayers[0]", "no player has the number -5")}},
    {"an enabled position that no input serves",
     [](CZelTenConfiguration& c) { c.GetDsplyPositionPtr(1)->SetController(7); },
     {Warn("dsplyPositions[1].controller",
           "no input serves controller 7, so no court controller reaches this position")}},
    {"an enabled position the map does not lead to",
     [](CZelTenConfiguration& c) { c.GetInputPtr(0)->SetDsplyPosForController(1, -1); },
     {Warn("inputs[0].dsplyPosMap[1]",
           "controller 2 starts on no display position (-1), though dsplyPositions[1] is "
           "enabled for it")}},
    {"a position that is not enabled",
     [](CZelTenConfiguration& c) { c.GetDsplyPositionPtr(0)->SetEnabled(FALSE); },
     {Warn("dsplyPositions[0].enabled",
           "the position is not enabled: no court controller "
           "reaches it and the scoreboards leave it blank")}},
};

// The table test depends on this one: a finding in the unchanged venue would turn up in its cases
// too, so look here first when many of them fail together.
TEST(ConfigCheck, AGoodVenueHasNoFindings) {
    CZelTenConfiguration c;
    GoodVenue(c);
    EXPECT_EQ(CheckConfiguration(c), std::vector<ConfigFinding>{});
    // The default configuration, an empty venue, passes too.
    EXPECT_EQ(CheckConfiguration(CZelTenConfiguration()), std::vector<ConfigFinding>{});
}

// A new venue is built for each case, so no change carries over to the next, and the trace puts
// the case's name into a failure message.
TEST(ConfigCheck, EachRefusedOrWarnedSettingGivesItsFinding) {
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.name);
        CZelTenConfiguration c;
        GoodVenue(c);
        k.change(c);
        const std::vector<ConfigFinding> findings = CheckConfiguration(c);
        EXPECT_EQ(findings, k.expected);
        // The expected answer is worked out from the table: one refusal among the findings is
        // enough, and warnings alone must not refuse the configuration.
        bool refuses = false;
        for (const ConfigFinding& f : k.expected) refuses |= f.severity == ConfigSeverity::kRefuse;
        EXPECT_EQ(RefusesConfiguration(findings), refuses);
    }
}

TEST(ConfigCheck, FindingTextNamesTheField) {
    CZelTenConfiguration c;
    GoodVenue(c);
    c.GetInputPtr(0)->SetInputType(9);
    const std::vector<ConfigFinding> findings = CheckConfiguration(c);
    // Stops the test here when the list is empty, since the next line reads findings[0].
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].Text(),
              "inputs[0].inputType: 9 is not a known input type (0 switch, 1 Kestrix, 2 HX 700)");
    // A finding without a field prints its message alone, with no colon in front.
    EXPECT_EQ(ConfigFinding({"", ConfigSeverity::kRefuse, "whole"}).Text(), "whole");
}
}  // namespace
