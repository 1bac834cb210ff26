// Writes the seed corpus of the fuzz targets: a few valid inputs of each, made with the engine's
// own encoders. Usage: fuzz_make_seeds FOLDER (normally fuzz/corpus); each target gets FOLDER/
// <target>/<name>.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/configuration.h"
#include "devices/console_frame.h"
#include "devices/mdp_frame.h"
#include "devices/rtd_frame.h"
#include "engine/engine_parts.h"
#include "fuzz/input_stream_options.h"
#include "history/history_record.h"
#include "inputs/switch_frame.h"
#include "platform/archive.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
std::filesystem::path g_root;

void Write(const std::string& target, const std::string& name, const Bytes& bytes) {
    const std::filesystem::path dir = g_root / target;
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::cerr << "cannot write " << (dir / name) << "\n";
        std::exit(1);
    }
}

// The configuration file seeds serve both of its targets, the console frames both of theirs.
void WriteConfig(const std::string& name, const Bytes& bytes) {
    Write("config_archive_fuzz", name, bytes);
    Write("config_file_fuzz", name, bytes);
}
void WriteConsole(const std::string& name, const Bytes& bytes) {
    Write("console_buffers_fuzz", name, bytes);
    Write("console_conversion_fuzz", name, bytes);
}

template <class Frame>
void Append(Bytes& to, const Frame& frame) {
    to.insert(to.end(), frame.begin(), frame.end());
}

// --- configuration file -------------------------------------------------------------------

void ConfigSeeds() {
    CZelTenConfiguration defaults;
    WriteConfig("default-v6", EncodeConfigurationFile(defaults));

    CZelTenConfiguration venue;
    venue.SetHomeTeamName("North");
    venue.SetVisitorTeamName("South");
    venue.SetScoringSystem(kScoringNoAd);
    venue.SetControllerType(kControllerBrenmoor);
    venue.SetHomeTeamScore(3);
    venue.SetVisitorTeamScore(2);
    venue.InsertPlayer(-1, CZelTenPlayer(1, "Ann"));
    venue.InsertPlayer(-1, CZelTenPlayer(2, "Bo"));
    venue.SetNumDsplyPositions(2);
    for (int i = 0; i < 2; ++i) {
        venue.AddDsplyPosition();
        CZelTenDsplyPosition* dp = venue.GetDsplyPositionPtr(i);
        dp->SetController(i + 1);
        dp->SetEnabled(TRUE);
        dp->SetHomePlayer(0, 1);
        dp->SetVisitorPlayer(0, 2);
        dp->SetHomeSetScore(0, 6);
        dp->SetVisitorSetScore(0, 4);
        dp->SetHomeGame(40);
        dp->SetVisitorGame(15);
    }
    CZelTenPortInput input;
    PortSettings in = input.GetSettings();
    in.nKind = kPortSerial;
    in.nPort = 1;
    in.strName = "/dev/ttyUSB0";
    input.SetSettings(in);
    input.SetLastController(2);
    input.CoverControllerRange();
    venue.SetInput(-1, input);
    CZelTenPortOutput output;
    PortSettings out = output.GetSettings();
    out.nKind = kPortNetwork;
    out.nPort = 2;
    out.strName = "192.0.2.7:4001";
    output.SetSettings(out);
    output.SetOutputType(1);
    output.SetTeamTNMCSize(48);
    venue.SetOutput(-1, output);
    WriteConfig("venue-v6", EncodeConfigurationFile(venue));

    // A file of the first version: no ports, a spare int before the display positions, and a
    // display position record of version 2.
    CArchive v1;
    v1.WriteUInt(1);
    v1.WriteInt(1);  // display positions
    v1.WriteInt(7);  // maximum set score
    for (const char* text : {"Home", "Visitor", "H", "V"}) v1.WriteString(text);
    v1.WriteInt(1);  // players
    v1.WriteUInt(1);
    v1.WriteInt(1);
    v1.WriteString("Ann");
    v1.WriteInt(0);  // the unused int
    v1.WriteUInt(2);
    v1.WriteInt(3);  // controller
    v1.WriteInt(1);  // enabled
    v1.WriteIntList({1, 0});
    v1.WriteIntList({0, 0});
    v1.WriteIntList({2, -1, -1});
    v1.WriteIntList({1, -1, -1});
    for (int field : {0, 0, 0, 0}) v1.WriteInt(field);  // winners, flash item and count
    WriteConfig("players-v1", v1.Data());
}

// --- input stream --------------------------------------------------------------------------

Bytes Switches(std::initializer_list<int> numbers) {
    Bytes out;
    for (int n : numbers) Append(out, *EncodeSwitchFrame(n));
    return out;
}

Bytes Court(int court, const char* home, const char* visitor, std::array<int, 3> homeSets,
            std::array<int, 3> visitorSets, EConsoleServe serve) {
    CConsoleCourtState s;
    s.court = court;
    s.homeGame = home;
    s.visitorGame = visitor;
    s.homeSets = homeSets;
    s.visitorSets = visitorSets;
    s.serve = serve;
    Bytes out;
    Append(out, *EncodeConsoleCourtFrame(s));
    return out;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The header of an input-stream seed: options, both inputs serving controllers 1 to 4, and the
// outputs byte (none unless given).
Bytes Venue(std::uint8_t options, std::uint8_t outputs = 0) {
    return {options, fuzz_input::kDefaultRange, fuzz_input::kDefaultRange, outputs};
}

void InputSeeds() {
    using namespace fuzz_input;
    // Orvale: switch 3 and 4 give games in the set of the selected item (items 1 to 3) or
    // toggle the winner (item 4); switch 1 selects the next item, switch 2 moves controller 1 on.
    Write("input_stream_fuzz", "orvale-sets-winner",
          Join({Venue(0x00), Switches({3, 3, 4, 1, 3, 4, 1, 1, 3, 4, 3, 2, 2, 5, 7, 8})}));
    // Brenmoor, Standard: points on item 1 through deuce and advantage, a set game on item 2,
    // page 2 with a team score, and a move of the controller from page 2.
    Write("input_stream_fuzz", "brenmoor-standard-game",
          Join({Venue(kBrenmoor),
                Switches({3, 4, 3, 4, 3, 4, 3, 4, 4, 4, 1, 3, 2, 3, 4, 1, 7, 9, 11})}));
    // Brenmoor, No-Ad: a game to deuce and the deciding point, the serve on item 5.
    Write(
        "input_stream_fuzz", "brenmoor-noad-deuce",
        Join({Venue(kBrenmoor | kScoringNoAd), Switches({3, 3, 4, 4, 4, 3, 3, 1, 1, 1, 1, 3, 4})}));
    // A tie-break at 6-6 under Collegiate scoring, with garbage between the frames.
    Write("input_stream_fuzz", "brenmoor-tiebreak-garbage",
          Join({Venue(kBrenmoor | kStartAtSixAll | kScoringCollegiate),
                {0x55, 0x00, 0xAA, 0x55},
                Switches({3, 3, 4, 3, 3, 3}),
                {0x13, 0x55, 0xAA, 0x0C},
                Switches({3, 4, 3, 3})}));
    // Console frames: two courts, a repeat, a team-score frame for an HX 700.
    Write("input_stream_fuzz", "hx700-console",
          Join({Venue(kHx700), Court(1, "40", "15", {6, 2, -1}, {4, 3, -1}, EConsoleServe::Home),
                Court(1, "40", "15", {6, 2, -1}, {4, 3, -1}, EConsoleServe::Home),
                Court(2, "AD", "40", {5, -1, -1}, {5, -1, -1}, EConsoleServe::Visitor),
                [] {
                    Bytes b;
                    Append(b, *EncodeConsoleTeamFrame(12, 7));
                    return b;
                }(),
                Court(3, " 7", " 6", {6, -1, -1}, {6, -1, -1}, EConsoleServe::None)}));
    // Brenmoor behind a standard direct output (the serve item is offered) and an outdoor one.
    Write("input_stream_fuzz", "brenmoor-serve-outputs",
          Join({Venue(kBrenmoor, 0x02 | (kOutputMdpStandard << 2) | (kOutputMdpBrenmoor << 4)),
                Switches({1, 1, 1, 1, 3, 1, 4, 5, 8})}));
    // Controller numbers a file may hold: a switch input starting at the highest int and a
    // console input from the lowest, then 1 to 0.
    Write("input_stream_fuzz", "controllers-at-the-limits",
          Join({{0x00, 0x0A, 0x0C, 0x01},
                Switches({3, 2, 5, 7, 999}),
                Court(1, "15", "0", {1, -1, -1}, {0, -1, -1}, EConsoleServe::Home)}));
    Write("input_stream_fuzz", "controllers-backwards",
          Join({{kBrenmoor, 0x70, 0x87, 0x00}, Switches({1, 3, 4, 2, 6})}));
    // Both kinds of frame on one stream, pro set with a high maximum.
    Write("input_stream_fuzz", "mixed-proset",
          Join({Venue(kBrenmoor | kProSet | kMaxSetScore9 | kStartAtSixAll),
                Switches({3, 4, 3, 1, 3}),
                Court(4, "SD", "SD", {8, -1, -1}, {8, -1, -1}, EConsoleServe::Home),
                Switches({4, 2})}));
}

// --- console conversion --------------------------------------------------------------------

void ConsoleSeeds() {
    auto body = [](const Bytes& frame) { return Bytes(frame.begin() + 2, frame.end()); };
    WriteConsole("court-3",
                 body(Court(3, "40", "15", {6, 2, -1}, {4, 3, -1}, EConsoleServe::Home)));
    WriteConsole("court-8-tiebreak",
                 body(Court(8, "12", "11", {6, 6, -1}, {3, 6, -1}, EConsoleServe::Visitor)));
    Bytes team;
    Append(team, *EncodeConsoleTeamFrame(12, 7));
    WriteConsole("team-scores", body(team));
    // With the size byte: 131 * 2 = 262, one short of the text.
    Bytes shortText = body(Court(1, " 0", " 0", {0, -1, -1}, {0, -1, -1}, EConsoleServe::None));
    shortText.push_back(131);
    WriteConsole("text-one-short", shortText);
}

// --- RTD frames and the scoreboard line ------------------------------------------------------

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

void LineSeeds() {
    // The first byte of both targets cuts the rest into chunks of 1 + that byte.
    const Bytes picture = EncodeRtdFrame(1, kRtdCmdPicture, Text("C1 40 15 6 4  >  C2 AD 40"));
    const Bytes empty = EncodeRtdFrame(7, kRtdCmdPicture, {});
    Write("rtd_frame_fuzz", "one-frame", Join({{0xFF}, picture}));
    Write("rtd_frame_fuzz", "chunks-of-three-with-garbage",
          Join({{0x02}, {0x41, 0x02, 0x03}, picture, {0x00, 0x02}, empty, picture}));

    CMdpFrame digits;
    digits.address = 11;
    digits.command = kMdpDigits;
    const std::string d = "4062   61543    ";
    std::copy(d.begin(), d.end(), digits.data.begin());
    CMdpFrame matrix;
    matrix.address = 30;
    matrix.command = kMdpMatrix;
    matrix.param = 48;
    matrix.part = MdpPartByte(0, 1);
    const std::string m = "ANN / BO";
    std::copy(m.begin(), m.end(), matrix.data.begin());
    CMdpFrame off;
    off.address = kMdpBroadcast;
    off.command = kMdpAllOff;
    Bytes drivers = {0x16};
    Append(drivers, EncodeMdpFrame(digits));
    Append(drivers, EncodeMdpFrame(matrix));
    drivers.push_back(0x55);  // a stray sync byte
    Append(drivers, EncodeMdpFrame(off));
    Write("board_stream_fuzz", "driver-frames", drivers);
    Write("board_stream_fuzz", "switch-and-rtd-frames", Join({{0x10}, Switches({3, 12}), picture}));
    // A plain RTD text of 4100 characters, as a Norvex controller line carries it.
    Write("board_stream_fuzz", "plain-rtd-text", Join({{0xFE}, Text(std::string(4100, ' '))}));
}

}  // namespace

// --- score history -------------------------------------------------------------------------

// Lines of history files, as the history writer writes them.
void HistorySeeds() {
    std::int64_t t = 1797588000000;  // 2026-12-18 10:00 UTC
    auto lines = [&](int court, const std::vector<std::vector<CHistoryChange>>& steps) {
        std::string text;
        for (const auto& changes : steps) {
            CHistoryRecord r;
            r.nTimeMs = t += 60000;
            r.source = {CHistorySource::EKind::Input, 1, court, ""};
            r.nCourt = court;
            r.changes = changes;
            text += EncodeHistoryRecord(r) + "\n";
        }
        return Bytes(text.begin(), text.end());
    };
    // A short match with its winner, then the court cleared.
    Write("history_results_fuzz", "match-won-cleared",
          lines(1, {{{"homePlayers[0]", 0, 1}, {"visitorPlayers[0]", 0, 2}},
                    {{"homeSetScores[0]", -1, 0}},
                    {{"homeSetScores[0]", 0, 6}, {"visitorSetScores[0]", -1, 4}},
                    {{"homeWinner", 0, 1}},
                    {{"homeWinner", 1, 0}},
                    {{"homeWinner", 0, 1}},
                    {{"homeSetScores[0]", 6, -1}, {"visitorSetScores[0]", 4, -1}}}));
    // Points of a switch controller, other players, a score back at the start.
    Write("history_results_fuzz", "points-players-back",
          lines(2, {{{"homeGame", 0, 15}},
                    {{"homeGame", 15, 0}},
                    {{"homeSetScores[0]", -1, 3}, {"visitorSetScores[0]", -1, 2}},
                    {{"homePlayers[0]", 0, 5}},
                    {{"homePlayers[0]", 5, 6}},
                    {{"homeSetScores[0]", 3, 0}, {"visitorSetScores[0]", 2, -1}}}));
}

int main(int argc, char** argv) {
    InstallEngineParts();
    if (argc != 2) {
        std::cerr << "usage: fuzz_make_seeds FOLDER\n";
        return 2;
    }
    g_root = argv[1];
    ConfigSeeds();
    InputSeeds();
    ConsoleSeeds();
    LineSeeds();
    HistorySeeds();
    return 0;
}
