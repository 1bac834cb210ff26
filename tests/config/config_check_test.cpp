// The check of a whole configuration: each refused or warned setting, with the exact finding it
// gives, against a venue that passes clean.
#include "config/config_check.h"

#include <gtest/gtest.h>

#include <functional>

#include "config/configuration.h"
#include "support/fake_dev_tree.h"

// Findings printed readably when a comparison fails.
void PrintTo(const ConfigFinding& f, std::ostream* os) {
    *os << (f.severity == ConfigSeverity::kRefuse ? "refuse " : "warn ") << f.Text();
}

namespace {
// The line settings (speed, data bits, parity, stop bits, flow control) stay at the PortSettings
// defaults. GoodVenue puts such a port on a serial device and must pass, so these tests also need
// the defaults to be valid line settings.
PortSettings Port(int kind, int number, const std::string& name) {
    PortSettings s;
    s.nKind = kind;
    s.nPort = number;
    s.strName = name;
    return s;
}

// Sets no input type and no map entries. Cases that add such an input therefore get no finding
// about its map: a controller without a map entry is reported only when an enabled position names
// that controller.
CZelTenPortInput SwitchInput(const PortSettings& port, int first, int last) {
    CZelTenPortInput in;
    in.SetSettings(port);
    in.SetFirstController(first);
    in.SetLastController(last);
    return in;
}

// Two courts on controllers 1 and 2 of one switch input, an RTD and a direct output, four
// players: nothing to find.
void GoodVenue(CZelTenConfiguration& c) {
    // The map is indexed from 0 while controllers count from 1, so entry 0 belongs to controller 1
    // and entry 1 to controller 2. Each entry leads to the position whose SetController call below
    // names the same controller. Both directions must agree, or the venue would have findings of
    // its own.
    CZelTenPortInput in = SwitchInput(Port(kPortSerial, 1, "/dev/ttyUSB0"), 1, 2);
    in.SetDsplyPosForController(0, 0);
    in.SetDsplyPosForController(1, 1);
    c.SetInput(-1, in);
    CZelTenPortOutput rtd, mdp;
    // The first output keeps its default type and counts as the RTD one. The order of the two
    // SetOutput calls matters: -1 appends, and the cases below rely on outputs[0] being the RTD
    // output and outputs[1] the direct one.
    rtd.SetSettings(Port(kPortNetwork, 2, "127.0.0.1:4101"));
    mdp.SetSettings(Port(kPortNetwork, 3, "127.0.0.1:4102"));
    mdp.SetOutputType(kOutputMdpStandard);
    c.SetOutput(-1, rtd);
    c.SetOutput(-1, mdp);
    // For players, -1 means the place by name, not the end. "Player 1" to "Player 4" sort in
    // number order, so number n sits at players[n - 1], which the expected indexes below build on.
    for (int n = 1; n <= 4; ++n)
        c.InsertPlayer(-1, CZelTenPlayer(n, "Player " + std::to_string(n)));
    // Position 0 shows player 1 against 2, position 1 shows 3 against 4. The second places hold -1
    // and 0 on purpose: both stand for no player and must give no finding. The -1 in the third set
    // is a set not played, and the 7 is just within the default maximum set score.
    for (int i = 0; i < 2; ++i) {
        CZelTenDsplyPosition dp;
        dp.SetController(i + 1);
        dp.SetEnabled(TRUE);
        dp.SetHomePlayers({2 * i + 1, -1});
        dp.SetVisitorPlayers({2 * i + 2, 0});
        dp.SetHomeSetScores({6, 7, -1});
        dp.SetVisitorSetScores({4, 6, -1});
        dp.SetHomeGame(40);
        c.AddDsplyPosition();
        c.SetDsplyPosition(i, dp);
    }
    // The number of positions is set separately, after the records are there. Cases that add or
    // remove records set it too, so that the two stay in step.
    c.SetNumDsplyPositions(2);
}

// Refuse and Warn build an expected finding whole, with its exact field path and message, because
// findings are compared for equality and not searched for a part of the text.
ConfigFinding Refuse(std::string field, std::string message) {
    return {std::move(field), ConfigSeverity::kRefuse, std::move(message)};
}
ConfigFinding Warn(std::string field, std::string message) {
    return {std::move(field), ConfigSeverity::kWarn, std::move(message)};
}

// Changes the settings of a port record.
void EditPort(CQxCommPort* port, const std::function<void(PortSettings&)>& edit) {
    // Edits a copy and hands it back through SetSettings, since changing the copy alone would
    // leave the port as it was. Taking the base class lets the same helper serve inputs and
    // outputs.
    PortSettings s = port->GetSettings();
    edit(s);
    port->SetSettings(s);
}

// One row of the table: a change made to a fresh GoodVenue, and the complete list of findings it
// must give. The list is in the order of the check, not of the change: in "the same port twice" an
// output is added before the last input, yet the findings of the inputs come first.
struct Case {
    const char* name;
    std::function<void(CZelTenConfiguration&)> change;
    std::vector<ConfigFinding> expected;
};

// Holds only while GoodVenue has exactly two display positions, as the range in the message
// follows from their number.
const char kMapRange[] = "0 to 1, or -1 for none";

// Since each row lists all findings, a change must avoid side effects that would bring others.
// That is why many rows pick unused port numbers, device names and controllers. A new check that
// also fires on one of these venues will show up here as a failed comparison.
const Case kCases[] = {
    // --- Refused: what no venue holds, and what a running venue must not take over --------
    {"texts with control characters",
     [](CZelTenConfiguration& c) {
         // The length 10 is needed: without it the string would end at the null character and hold
         // just "West". Messages count characters from 1, so the null after the four letters is
         // character 5.
         c.SetHomeTeamName(std::string("West\0field", 10));
         c.InsertPlayer(-1, CZelTenPlayer(5, "Ann\tAdams"));  // players[0]
         EditPort(c.GetInputPtr(0), [](auto& s) { s.strName = "/dev/ttyUSB0\x7F"; });
     },
     {Refuse("homeTeamName", "holds the control character 0x00 (character 5); a text holds none"),
      Refuse("inputs[0].port.name",
             "holds the control character 0x7F (character 13); a text holds none"),
      Refuse("players[0].name",
             "holds the control character 0x09 (character 4); a text holds "
             "none")}},
    {"texts longer than any venue's",
     [](CZelTenConfiguration& c) {
         // The limit is inclusive: a name of exactly 32767 characters gives no finding, one more
         // is refused. The port name below is 1048576 letters plus the five characters of ":4101",
         // hence 1048581.
         c.SetHomeTeamName(std::string(kMaxTextLength, 'h'));  // the most the window takes
         c.SetVisitorTeamName(std::string(kMaxTextLength + 1, 'v'));
         EditPort(c.GetOutputPtr(0),
                  [](auto& s) { s.strName = std::string(1 << 20, 'x') + ":4101"; });
     },
     {Refuse("visitorTeamName", "32768 characters, more than the 32767 a text may have"),
      Refuse("outputs[0].port.name", "1048581 characters, more than the 32767 a text may have")}},
    {"lists longer than any venue's",
     [](CZelTenConfiguration& c) {
         // Adds 9997 players to the four, making 10001, and 1000 outputs to the two, making 1002.
         // The added outputs all share the port of outputs[1], yet no port warning is expected:
         // the refusals are reported alone here.
         for (int n = 5; n <= 10001; ++n) c.InsertPlayer(c.GetNumPlayers(), CZelTenPlayer(n, "P"));
         for (int i = 0; i < 1000; ++i) c.SetOutput(-1, c.GetOutput(1));
     },
     {Refuse("outputs", "1002 outputs, more than the 1000 a configuration may hold"),
      Refuse("players", "10001 players, more than the 10000 a configuration may hold")}},
    {"number lists longer than any venue's",
     [](CZelTenConfiguration& c) {
         // One entry over the limit of 1000. The first two entries repeat the map of the good
         // venue and the rest are -1, so the length is the only thing wrong with the list.
         std::vector<std::int32_t> map(1001, -1);
         map[0] = 0;
         map[1] = 1;
         c.GetInputPtr(0)->SetDsplyPosMap(map);
         c.GetDsplyPositionPtr(1)->SetHomeSetScores(std::vector<std::int32_t>(1001, 0));
     },
     {Refuse("inputs[0].dsplyPosMap", "1001 entries, more than the 1000 a list may have"),
      Refuse("dsplyPositions[1].homeSetScores",
             "1001 entries, more than the 1000 a list may have")}},
    {"the same port twice",
     [](CZelTenConfiguration& c) {
         // An input on the RTD output's address; a direct output with the number of another.
         c.SetInput(-1, SwitchInput(Port(kPortNetwork, 9, "127.0.0.1:4101"), 3, 3));
         // The address 4103 is unused, so only the number 3 clashes. Two direct outputs clash by
         // number even when their output types differ, and this one gets the driver library
         // message instead of the one about the dialogs.
         CZelTenPortOutput out;
         out.SetSettings(Port(kPortNetwork, 3, "127.0.0.1:4103"));
         out.SetOutputType(kOutputMdpZorrin);
         c.SetOutput(-1, out);
         // A second input on the first one's device.
         c.SetInput(-1, SwitchInput(Port(kPortSerial, 1, "/dev/ttyUSB0"), 4, 4));
         // And an RTD output with an input's number on a device of its own: the dialogs'
         // rule only.
         CZelTenPortOutput rtd;
         // Kind 1 with number 1 now matches both inputs[0] and inputs[2], and the finding names
         // only the first. Inputs are compared before outputs, which is also why outputs[0] is
         // blamed for the address it shares with the later added inputs[1].
         rtd.SetSettings(Port(kPortSerial, 1, "/dev/ttyUSB7"));
         c.SetOutput(-1, rtd);
     },
     {Warn("inputs[2].port.name",
           "\"/dev/ttyUSB0\" is also the port of inputs[0]; only the first of the two opens"),
      Warn("inputs[2].port.number",
           "kind 1, number 1 is also the port of inputs[0]; the dialogs give each port a number "
           "of its own"),
      Warn("outputs[0].port.name",
           "\"127.0.0.1:4101\" is also the port of inputs[1]; only the first of the two opens"),
      Warn("outputs[2].port.number",
           "number 3 is also the port of the direct output outputs[1]; the driver library "
           "knows each connection by its number alone, so only the first opens"),
      Warn("outputs[3].port.number",
           "kind 1, number 1 is also the port of inputs[0]; the dialogs give each port a number "
           "of its own")}},
    {"a file larger than the loader reads",
     [](CZelTenConfiguration& c) {
         // Adds 560 names of 30000 characters, 16800000 bytes of text, already past the 16777216
         // allowed. Each name is below the text limit and 564 players are below the list limit, so
         // only the size of the whole file is refused.
         for (int n = 5; n < 565; ++n)
             c.InsertPlayer(c.GetNumPlayers(), CZelTenPlayer(n, std::string(30000, 'x')));
     },
     {Refuse("players",
             "the file would be 16806738 bytes, and the program reads no file over "
             "16 MiB (16777216 bytes); most of them (16806228) are in players")}},

    // --- Warned: what the dialogs ask only of new entries, and what is probably a mistake ----
    {"input type",
     [](CZelTenConfiguration& c) { c.GetInputPtr(0)->SetInputType(9); },
     {Warn("inputs[0].inputType",
           "9 is not a known input type (0 switch, 1 Kestrix, 2 HX 700); the input reads no "
           "frame")}},
    {"output type and message centre sizes",
     [](CZelTenConfiguration& c) {
         // The sizes are still checked when the output type is unknown, so one output gives three
         // findings. The values 2 and -1 lie just past either end of the known sizes 0 and 1.
         c.GetOutputPtr(1)->SetOutputType(4);
         c.GetOutputPtr(1)->SetTeamTNMCSize(2);
         c.GetOutputPtr(1)->SetPlayerTNMCSize(-1);
     },
     {Warn("outputs[1].outputType",
           "4 is not a known output type (0 RTD, 1 MDP, 2 MDP Brenmoor outdoor, 3 MDP Zorrin); "
           "the output draws nothing"),
      Warn("outputs[1].teamTNMCSize",
           "2 is not a known message centre size (0 8x48, 1 8x32); the standard layout draws it "
           "as 8x32"),
      Warn("outputs[1].playerTNMCSize",
           "-1 is not a known message centre size (0 8x48, 1 8x32); the standard layout draws "
           "it as 8x32")}},
    {"line settings of a serial device",
     [](CZelTenConfiguration& c) {
         // All five settings are wrong at once, which shows that the check does not stop at the
         // first bad one.
         EditPort(c.GetInputPtr(0), [](PortSettings& s) {
             s.nBaudRate = 0;
             s.nDataBits = 9;
             s.nParity = 7;
             s.nStopBits = 3;
             s.nFlowControl = 3;
         });
         // A TCP connection has no line settings of its own: nothing to find there.
         EditPort(c.GetOutputPtr(0), [](PortSettings& s) { s.nStopBits = 3; });
     },
     {Warn("inputs[0].port.baudRate", "0 is not a line speed; the input stays closed"),
      Warn("inputs[0].port.dataBits", "9 is outside 5 to 8; the input stays closed"),
      Warn("inputs[0].port.parity",
           "7 is not a known parity (0 none, 1 even, 2 odd, 3 mark, 4 space); the input stays "
           "closed"),
      Warn("inputs[0].port.stopBits", "3 is outside 1 to 2; the input stays closed"),
      Warn("inputs[0].port.flowControl",
           "3 is not a known flow control (0 none, 1 hardware, 2 software); the input stays "
           "closed")}},
    {"port kind outside its table",
     [](CZelTenConfiguration& c) { EditPort(c.GetOutputPtr(0), [](auto& s) { s.nKind = 3; }); },
     {Warn("outputs[0].port.kind",
           "3 is not a known port kind (0 none, 1 serial device, 2 TCP); the output stays "
           "closed")}},
    {"no port chosen",
     [](CZelTenConfiguration& c) {
         // A port reset to the defaults has kind 0 and no name, but only the kind is reported. An
         // empty name is a finding of its own only where a kind is chosen, as for the serial input
         // on the next line.
         EditPort(c.GetOutputPtr(0), [](auto& s) { s = PortSettings(); });
         EditPort(c.GetInputPtr(0), [](auto& s) { s.strName.clear(); });
     },
     {Warn("inputs[0].port.name",
           "empty; the input stays closed until it names the device, for example /dev/ttyUSB0"),
      Warn("outputs[0].port.kind",
           "0 is no port; the output stays closed until it has a serial device (1) or a TCP "
           "address (2)")}},
    {"network port without host:port",
     [](CZelTenConfiguration& c) {
         EditPort(c.GetOutputPtr(1), [](auto& s) { s.strName = "scoreboards"; });
     },
     {Warn("outputs[1].port.name",
           "\"scoreboards\" is not a host:port address; the output stays closed")}},
    {"controller numbers",
     [](CZelTenConfiguration& c) {
         // Both ends of the range are reported separately. Controller 100 gives two findings on
         // the position, one for the number and one because no input serves it, even though the
         // input's range runs up to 100. Position 0 on controller 1 gets none.
         c.GetInputPtr(0)->SetFirstController(0);
         c.GetInputPtr(0)->SetLastController(100);
         c.GetDsplyPositionPtr(1)->SetController(100);
     },
     {Warn("inputs[0].firstController",
           "0 is outside 1 to 99; the input stays closed until its range lies in 1 to 99"),
      Warn("inputs[0].lastController",
           "100 is outside 1 to 99; the input stays closed until its range lies in 1 to 99"),
      Warn("dsplyPositions[1].controller", "100 is outside 0 to 99"),
      Warn("dsplyPositions[1].controller",
           "no input serves controller 100, so no court controller reaches this position")}},
    {"first controller above the last",
     [](CZelTenConfiguration& c) {
         // With the first above the last the range is empty, so even controller 4, one of its
         // ends, is not served. Position 1 is disabled and gives only that finding: whether an
         // input serves it is asked of enabled positions.
         c.GetInputPtr(0)->SetFirstController(5);
         c.GetInputPtr(0)->SetLastController(4);
         c.GetDsplyPositionPtr(0)->SetController(4);
         c.GetDsplyPositionPtr(1)->SetEnabled(FALSE);
     },
     {Warn("inputs[0].firstController",
           "5 is above the last controller 4; the input serves no controller"),
      Warn("dsplyPositions[0].controller",
           "no input serves controller 4, so no court controller reaches this position"),
      Warn("dsplyPositions[1].enabled",
           "the position is not enabled: no court controller "
           "reaches it and the scoreboards leave it blank")}},
    {"a Kestrix input for two courts",
     [](CZelTenConfiguration& c) { c.GetInputPtr(0)->SetInputType(kInputKestrix); },
     {Warn("inputs[0].lastController",
           "a Kestrix console usually serves one court, and Configure Input asks for one "
           "controller; this input serves controllers 1 to 2")}},
    {"controller ranges that overlap, reported once per input",
     [](CZelTenConfiguration& c) {
         // Inputs 0 and 1 cover 1 to 4 and 5 to 8, which touch but do not overlap. Input 2 covers
         // 3 to 6 and overlaps both, but only the first overlap is reported.
         c.GetInputPtr(0)->SetLastController(4);
         c.SetInput(-1, SwitchInput(Port(kPortSerial, 5, "/dev/ttyUSB5"), 5, 8));
         c.SetInput(-1, SwitchInput(Port(kPortSerial, 6, "/dev/ttyUSB6"), 3, 6));
     },
     {Warn("inputs[2].firstController", "controllers 3 to 6 overlap those of inputs[0] (1 to 4)")}},
    {"map entries past the display positions",
     [](CZelTenConfiguration& c) {
         // Entries 2 and 7 belong to controllers 3 and 8, outside the input's range of 1 to 2, and
         // are checked all the same. With two positions, 2 is the first value too high and -2 the
         // first too low.
         c.GetInputPtr(0)->SetDsplyPosForController(2, 2);
         c.GetInputPtr(0)->SetDsplyPosForController(7, -2);
     },
     {Warn("inputs[0].dsplyPosMap[2]", std::string("2 is not a display position (") + kMapRange +
                                           "); the controller drives none"),
      Warn("inputs[0].dsplyPosMap[7]", std::string("-2 is not a display position (") + kMapRange +
                                           "); the controller drives none")}},
    {"map entries left by lowering the number of display positions",
     [](CZelTenConfiguration& c) {
         // Removes both records and lowers the number, while the map still holds 0 and 1. No
         // position is left to report, so the findings are about the map alone.
         c.RemoveDsplyPositions(0, 2);
         c.SetNumDsplyPositions(0);
     },
     {Warn("inputs[0].dsplyPosMap[0]",
           "0 is not a display position (there are none; -1 for none); the controller drives "
           "none"),
      Warn("inputs[0].dsplyPosMap[1]",
           "1 is not a display position (there are none; -1 for none); the controller drives "
           "none")}},
    {"set scores",
     [](CZelTenConfiguration& c) {
         // A score equal to the maximum passes: the 6 in other sets gives no finding, only the 7
         // at index 1 of both home lists does.
         c.SetMaxSetScore(6);  // the good venue has a 7 in set 2
         c.GetDsplyPositionPtr(1)->SetVisitorSetScores({4, 6, -2});
     },
     {Warn("dsplyPositions[0].homeSetScores[1]", "7 is above the maximum set score 6"),
      Warn("dsplyPositions[1].homeSetScores[1]", "7 is above the maximum set score 6"),
      Warn("dsplyPositions[1].visitorSetScores[2]", "-2 is below -1 (a set not played)")}},
    {"game codes and match type",
     [](CZelTenConfiguration& c) {
         c.GetDsplyPositionPtr(0)->SetHomeGame(100);
         c.GetDsplyPositionPtr(0)->SetVisitorGame(-1);
         c.GetDsplyPositionPtr(0)->SetMatchType(2);
     },
     {Warn("dsplyPositions[0].matchType",
           "2 is not a known match type (0 singles, 1 doubles pro set)"),
      Warn("dsplyPositions[0].homeGame", "100 is outside 0 to 99"),
      Warn("dsplyPositions[0].visitorGame", "-1 is outside 0 to 99")}},
    {"options",
     [](CZelTenConfiguration& c) {
         c.SetHomeIndicator("HH");
         c.SetControllerType(2);
         c.SetHomeTeamScore(100);
         c.SetVisitorTeamScore(-1);
         c.SetScoringSystem(3);
     },
     {Warn("homeIndicator", "\"HH\" is longer than one character; the scoreboards show the first"),
      Warn("controllerType", "2 is not a known controller type (0 Orvale, 1 Brenmoor)"),
      Warn("homeTeamScore", "100 is outside 0 to 99"),
      Warn("visitorTeamScore", "-1 is outside 0 to 99"),
      Warn("scoringSystem",
           "3 is not a known scoring system (0 Standard, 1 No-Ad, 2 Collegiate)")}},
    {"maximum set score 0",
     [](CZelTenConfiguration& c) {
         // The scores must come down as well, or the 6 and 7 of the good venue would be above a
         // maximum of 0. A score of 0 is not above it, and -1 is a set not played.
         c.SetMaxSetScore(0);
         for (int i = 0; i < 2; ++i) {
             c.GetDsplyPositionPtr(i)->SetHomeSetScores({-1, -1, -1});
             c.GetDsplyPositionPtr(i)->SetVisitorSetScores({0, -1, -1});
         }
     },
     {Warn("maxSetScore", "0 is outside 1 to 9 (what General Options offers)")}},
    {"maximum set score 10",
     [](CZelTenConfiguration& c) { c.SetMaxSetScore(10); },
     {Warn("maxSetScore", "10 is outside 1 to 9 (what General Options offers)")}},
    {"41 display positions",
     [](CZelTenConfiguration& c) {
         // All on controller 1, which the map sends to position 0: nothing else to find.
         CZelTenDsplyPosition dp = c.GetDsplyPosition(0);
         // Adds 39 copies to the two positions, one more than the 40 allowed. Several enabled
         // positions may share a controller without a finding, as long as the map leads that
         // controller to one of them.
         for (int i = 2; i < 41; ++i) {
             c.AddDsplyPosition();
             c.SetDsplyPosition(i, dp);
         }
         c.SetNumDsplyPositions(41);
     },
     {Warn("numDsplyPositions",
           "41 is more than the 40 display positions General Options "
           "offers")}},
    {"players: duplicate numbers, no number, no name",
     [](CZelTenConfiguration& c) {
         c.InsertPlayer(-1, CZelTenPlayer(3, "Zed"));  // after the four: players[4]
         c.InsertPlayer(-1, CZelTenPlayer(0, "Zoe"));
         // Sorting first moves the others up by one: number 3 goes from players[2] to players[3],
         // Zed from 4 to 5 and Zoe from 5 to 6. The number 7 is unused, so the empty name is the
         // only finding for this player.
         c.InsertPlayer(-1, CZelTenPlayer(7, ""));  // an empty name sorts first: players[0]
     },
     {Warn("players[0].name", "empty; the scoreboards show no name for this player"),
      Warn("players[5].number",
           "3 is also the number of players[3]; display positions show the first of them"),
      Warn("players[6].number",
           "0 is not a player number (from 1); no display position can name this player")}},
    {"a player number no player has",
     [](CZelTenConfiguration& c) {
         // Number 3 exists and passes, 9 does not. Unlike -1 and 0, which mean an empty place, -5
         // is looked up as a player number and reported.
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

// The table test rests on this one: if GoodVenue had a finding, it would appear in the result of
// the rows below as well.
TEST(ConfigCheck, AGoodVenueHasNoFindings) {
    CZelTenConfiguration c;
    GoodVenue(c);
    EXPECT_EQ(CheckConfiguration(c), std::vector<ConfigFinding>{});
    // The default configuration, an empty venue, passes too.
    EXPECT_EQ(CheckConfiguration(CZelTenConfiguration()), std::vector<ConfigFinding>{});
}

TEST(ConfigCheck, EachRefusedOrWarnedSettingGivesItsFinding) {
    // Each row starts from a new configuration, so changes do not add up. EXPECT lets the
    // remaining rows run after a failure, and the trace tells which row failed.
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.name);
        CZelTenConfiguration c;
        GoodVenue(c);
        k.change(c);
        const std::vector<ConfigFinding> findings = CheckConfiguration(c);
        EXPECT_EQ(findings, k.expected);
        bool refuses = false;
        // The answer is worked out from the expected findings, not the actual ones: one refusal is
        // enough to refuse, and warnings alone do not.
        for (const ConfigFinding& f : k.expected) refuses |= f.severity == ConfigSeverity::kRefuse;
        EXPECT_EQ(RefusesConfiguration(findings), refuses);
    }
}

TEST(ConfigCheck, FindingTextNamesTheField) {
    CZelTenConfiguration c;
    GoodVenue(c);
    c.GetInputPtr(0)->SetInputType(9);
    const std::vector<ConfigFinding> findings = CheckConfiguration(c);
    // Stops the test here if the count is wrong, as findings[0] must exist for the next check.
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].Text(),
              "inputs[0].inputType: 9 is not a known input type (0 switch, 1 Kestrix, 2 HX 700); "
              "the input reads no frame");
    // A finding about the configuration as a whole has an empty field, and its text is then the
    // message without a leading colon.
    EXPECT_EQ(ConfigFinding({"", ConfigSeverity::kRefuse, "whole"}).Text(), "whole");
}
}  // namespace

// Serial devices named by their plugging-order number, in a /dev tree of the test's own.
TEST(ConfigCheck, ANumberedDeviceWithAStableNameIsWarnedOfWithThatName) {
    FakeDevTree dev;
    CZelTenConfiguration c;
    GoodVenue(c);  // its input is on /dev/ttyUSB0
    // A device name that is not a plugging-order number gives no finding, nor do the two network
    // outputs of the good venue.
    c.SetInput(-1, SwitchInput(Port(kPortSerial, 4, "/dev/court-switch-box"), 3, 3));
    CZelTenPortOutput out;
    out.SetSettings(Port(kPortSerial, 5, "/dev/ttyUSB0"));  // twice: CheckConfiguration refuses
    c.SetOutput(-1, out);
    const std::string warning =
        "\"/dev/ttyUSB0\" is the number the system gave the adapter when it appeared, and "
        "another adapter may take it after a replug or a restart; its stable name on this "
        "machine is " +
        std::string(FakeDevTree::kStable0);
    // The tree's own root is passed in, so the result does not depend on the devices of the
    // machine running the test. Each record naming the device is warned of, not just the first.
    EXPECT_EQ(CheckDeviceNames(c, dev.Root()),
              (std::vector<ConfigFinding>{Warn("inputs[0].port.name", warning),
                                          Warn("outputs[2].port.name", warning)}));
    // A record that names the stable link is left alone.
    CZelTenPortInput in = c.GetInput(0);
    // The input is a copy, so it has to be stored again with SetInput. The output on /dev/ttyUSB0
    // is removed as well, since it would still be warned of.
    EditPort(&in, [](PortSettings& s) { s.strName = FakeDevTree::kStable0; });
    c.SetInput(0, in);
    c.RemoveOutput(2);
    EXPECT_EQ(CheckDeviceNames(c, dev.Root()), std::vector<ConfigFinding>{});
}
