/*
 * Turns a configuration into a list of findings, each tied to the path of the field it concerns
 * and marked as a refusal or a warning. CheckConfiguration copies the input, output and player
 * lists once into Lists, hands that and one Findings collector to the checks in turn, and moves
 * the collected list out at the end. A refusal does not stop the later checks, so one run reports
 * problems from all sections. The last step encodes a copy of the configuration and decodes the
 * bytes again, which catches what the checks of single fields cannot see.
 */
#include "config/config_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <unordered_map>

#include "config/config_file.h"
#include "config/configuration.h"
#include "devices/network_address.h"
#include "platform/archive.h"

namespace {
constexpr int kMaxController = 99;  // what the input and position editors accept
constexpr int kMaxGameCode = 99;
constexpr int kMaxTeamScore = 99;
constexpr int kMinSetScore = 1, kMaxSetScore = 9;

// Calls can be nested to build longer paths: Index(path + ".dsplyPosMap", 3) with path "inputs[0]"
// gives "inputs[0].dsplyPosMap[3]".
std::string Index(const std::string& path, std::size_t i) {
    return path + "[" + std::to_string(i) + "]";
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Collects findings in the order the checks report them. Range and Table are shorthands that add a
// refusal for a bad value and nothing for a good one; a warning is added only through Warn.
class Findings {
  public:
    void Refuse(std::string field, std::string message) {
        m_list.push_back({std::move(field), ConfigSeverity::kRefuse, std::move(message)});
    }
    void Warn(std::string field, std::string message) {
        m_list.push_back({std::move(field), ConfigSeverity::kWarn, std::move(message)});
    }
    // A value that must lie in lo..hi.
    void Range(const std::string& field, int value, int lo, int hi) {
        // Both bounds are allowed values: with 5 to 8, the values 5 and 8 pass while 4 and 9 are
        // refused.
        if (value < lo || value > hi)
            Refuse(field, std::to_string(value) + " is outside " + std::to_string(lo) + " to " +
                              std::to_string(hi));
    }
    // A value that must be one of a table 0..count-1; table lists them for the message.
    void Table(const std::string& field, int value, int count, const std::string& what,
               const std::string& table) {
        // count is one past the last known value: with a count of 3, the value 2 passes and 3 is
        // refused. A new table entry needs both the count and the text raised at the call.
        if (value < 0 || value >= count)
            Refuse(field, std::to_string(value) + " is not a known " + what + " (" + table + ")");
    }
    // Moves the list out instead of copying it, so this is the last call on a collector.
    std::vector<ConfigFinding> Take() { return std::move(m_list); }

  private:
    std::vector<ConfigFinding> m_list;
};

// An empty text passes; only a second character is refused.
void CheckIndicator(Findings& f, const std::string& field, const std::string& value) {
    if (value.size() > 1) f.Refuse(field, Quoted(value) + " is longer than one character");
}

// The port settings of one record; what the port-configuration dialog offers and a line takes.
void CheckPortSettings(Findings& f, const std::string& path, const CQxPortSettings& s,
                       const char* what) {
    // With kind 0 the only finding about kind and name is the one on the kind; a name is not asked
    // for, since there is no port it could belong to.
    const std::string kind = path + ".kind";
    if (s.nKind == kPortNone) {
        f.Refuse(kind, std::string("0 is no port; ") + what +
                           " needs a serial device (1) or a TCP address (2)");
    } else {
        // Kind 0 has been handled above, so this refuses negative values and those from 3 up. An
        // unknown kind still has its name checked for being empty, with the serial wording.
        f.Table(kind, s.nKind, 3, "port kind", "0 none, 1 serial device, 2 TCP");
        if (s.strName.empty()) {
            f.Refuse(path + ".name", s.nKind == kPortNetwork
                                         ? "empty; name the address as host:port"
                                         : "empty; name the device, for example /dev/ttyUSB0");
        } else if (s.nKind == kPortNetwork) {
            // Only whether the text parses matters here; the parsed address is thrown away.
            CQxNetworkAddress address;
            if (!ParseNetworkAddress(s.strName, &address))
                f.Refuse(path + ".name", Quoted(s.strName) + " is not a host:port address");
        }
    }
    // From here on the line settings are checked whatever the kind is, so a TCP port needs valid
    // values in them too. The speed has no upper limit here.
    if (s.nBaudRate <= 0)
        f.Refuse(path + ".baudRate", std::to_string(s.nBaudRate) + " is not a line speed");
    f.Range(path + ".dataBits", s.nDataBits, 5, 8);
    f.Table(path + ".parity", s.nParity, 5, "parity", "0 none, 1 even, 2 odd, 3 mark, 4 space");
    f.Range(path + ".stopBits", s.nStopBits, 1, 2);
    f.Table(path + ".flowControl", s.nFlowControl, 3, "flow control",
            "0 none, 1 hardware, 2 software");
}

// The text for a message on a bad map entry: a count of 4 gives "0 to 3, or -1 for none". Without
// the case for no positions it would read "0 to -1".
std::string DsplyPosRange(int count) {
    return count > 0 ? "0 to " + std::to_string(count - 1) + ", or -1 for none"
                     : "there are none; -1 for none";
}

// The lists copied once, and what the checks look up in them, so that a check stays linear in
// the size of a configuration however large a file someone feeds it.
struct Lists {
    // The inputs must be copied before inputServing is filled, because the last loop reads them
    // from the copied list.
    explicit Lists(const CZelTenConfiguration& c) {
        for (int i = 0; i < c.GetNumInputs(); ++i) inputs.push_back(c.GetInput(i));
        for (int i = 0; i < c.GetNumOutputs(); ++i) outputs.push_back(c.GetOutput(i));
        for (int i = 0; i < c.GetNumPlayers(); ++i) {
            players.push_back(c.GetPlayer(i));
            // emplace leaves an existing entry alone, so the number keeps the index of the first
            // player that has it. CheckPlayers relies on this to tell the first holder from a
            // duplicate.
            playerByNumber.emplace(players.back().GetNumber(), i);
        }
        // The first input whose range holds each controller number that an input may serve.
        inputServing.fill(-1);
        // Ranges have not been checked yet at this point, so each is cut to 1 to 99 before it is
        // used as an index: 0 to 200 marks 1 to 99, and a reversed range such as 8 to 5 marks
        // nothing. This also keeps the loop short for an absurdly large last controller.
        for (std::size_t i = 0; i < inputs.size(); ++i)
            for (int n = std::max(inputs[i].GetFirstController(), 1);
                 n <= std::min(inputs[i].GetLastController(), kMaxController); ++n)
                if (inputServing[n] < 0) inputServing[n] = static_cast<int>(i);
    }
    // Returns the index of an input, or -1 when none serves the controller. The bounds test comes
    // first because a display position may hold a controller number outside the array.
    int InputServing(int controller) const {
        return controller >= 1 && controller <= kMaxController ? inputServing[controller] : -1;
    }

    std::vector<CZelTenPortInput> inputs;
    std::vector<CZelTenPortOutput> outputs;
    std::vector<CZelTenPlayer> players;
    std::unordered_map<int, int> playerByNumber;  // number -> first player with it
    // Indexed by the controller number itself, hence one slot more than the highest number; slot 0
    // stays -1.
    std::array<int, kMaxController + 1> inputServing{};
};

// Each port against the ports before it, the inputs' first and then the outputs'.
void CheckSamePorts(Findings& f, const Lists& l) {
    // Both maps lead to the path of the first record that used the name or number. emplace does
    // not replace it, so a third record with the same port is also reported against the first.
    std::map<std::string, std::string> byName;
    std::map<std::pair<int, int>, std::string> byNumber;
    auto check = [&](const std::string& path, const CQxPortSettings& s) {
        const std::string port = path + ".port";
        // The same name, or the same kind and number, is the same port twice (the number is
        // also the driver library's connection of a direct output).
        if (!s.strName.empty()) {
            // An empty name is not compared: CheckPortSettings has already refused either the name
            // or the kind of such a record, and two empty names say nothing about a shared port.
            const auto [it, added] = byName.emplace(s.strName, path);
            if (!added)
                f.Refuse(port + ".name", Quoted(s.strName) + " is also the port of " + it->second);
        }
        // Checked apart from the name, so two records that share both name and number get two
        // findings. The kind is part of the key: number 1 of a serial port and number 1 of a TCP
        // port do not clash.
        const auto [it, added] = byNumber.emplace(std::pair(s.nKind, s.nPort), path);
        if (!added)
            f.Refuse(port + ".number", "kind " + std::to_string(s.nKind) + ", number " +
                                           std::to_string(s.nPort) + " is also the port of " +
                                           it->second + "; give each port a number of its own");
    };
    // Inputs and outputs go through the same maps, so a port shared by an input and an output is
    // reported at the output.
    for (std::size_t i = 0; i < l.inputs.size(); ++i)
        check(Index("inputs", i), l.inputs[i].GetSettings());
    for (std::size_t i = 0; i < l.outputs.size(); ++i)
        check(Index("outputs", i), l.outputs[i].GetSettings());
}

void CheckInputs(Findings& f, const CZelTenConfiguration& c, const Lists& l) {
    const int positions = c.GetNumDsplyPositions();
    // Inputs checked so far that serve each controller number, for the overlaps.
    std::array<int, kMaxController + 1> served;
    // Unlike inputServing in Lists, which is complete from the start, this grows as the loop goes,
    // so an input is compared only with those before it and never with itself.
    served.fill(-1);
    for (std::size_t i = 0; i < l.inputs.size(); ++i) {
        const CZelTenPortInput& in = l.inputs[i];
        const std::string path = Index("inputs", i);
        CheckPortSettings(f, path + ".port", in.GetSettings(), "an input");
        const int first = in.GetFirstController(), last = in.GetLastController();
        f.Range(path + ".firstController", first, 1, kMaxController);
        f.Range(path + ".lastController", last, 1, kMaxController);
        // A reversed range gets its own refusal. A range that leaves 1 to 99 has been refused by
        // the two calls above and is kept out of the overlap search, since served has no slots for
        // it.
        if (first > last) {
            f.Refuse(
                path + ".firstController",
                std::to_string(first) + " is above the last controller " + std::to_string(last));
        } else if (first >= 1 && last <= kMaxController) {
            // One overlap is reported, with the first input it meets.
            for (int n = first; n <= last; ++n) {
                // If input 0 serves 1 to 4 and input 1 serves 3 to 6, the loop stops at controller
                // 3, where it finds input 0, and reports the overlap once instead of once for each
                // shared controller.
                const int j = served[n];
                if (j < 0) continue;
                const CZelTenPortInput& other = l.inputs[j];
                f.Refuse(path + ".firstController",
                         "controllers " + std::to_string(first) + " to " + std::to_string(last) +
                             " overlap those of " + Index("inputs", j) + " (" +
                             std::to_string(other.GetFirstController()) + " to " +
                             std::to_string(other.GetLastController()) + ")");
                break;
            }
            // A loop of its own, because the one above may stop early. Numbers already taken keep
            // their first input: in the example, 3 and 4 stay with input 0 and only 5 and 6 go to
            // input 1.
            for (int n = first; n <= last; ++n)
                if (served[n] < 0) served[n] = static_cast<int>(i);
        }
        f.Table(path + ".inputType", in.GetInputType(), 3, "input type",
                "0 switch, 1 Kestrix, 2 HX 700");
        if (in.GetInputType() == kInputKestrix && first != last)
            f.Refuse(path + ".lastController",
                     "a Kestrix input receives from one court only, not from controllers " +
                         std::to_string(first) + " to " + std::to_string(last));
        const std::vector<std::int32_t>& map = in.GetDsplyPosMap();
        // Each entry is checked, and -1 is accepted as no position. With 4 positions the entries
        // -1 to 3 pass; with none, only -1 does.
        for (std::size_t k = 0; k < map.size(); ++k)
            if (map[k] < -1 || map[k] >= positions)
                f.Refuse(Index(path + ".dsplyPosMap", k), std::to_string(map[k]) +
                                                              " is not a display position (" +
                                                              DsplyPosRange(positions) + ")");
    }
}

void CheckOutputs(Findings& f, const Lists& l) {
    for (std::size_t i = 0; i < l.outputs.size(); ++i) {
        const CZelTenPortOutput& out = l.outputs[i];
        const std::string path = Index("outputs", i);
        CheckPortSettings(f, path + ".port", out.GetSettings(), "an output");
        f.Table(path + ".outputType", out.GetOutputType(), 4, "output type",
                "0 RTD, 1 MDP, 2 MDP Brenmoor outdoor, 3 MDP Zorrin");
        // Both message centre sizes are checked for every output type.
        f.Table(path + ".teamTNMCSize", out.GetTeamTNMCSize(), 2, "message centre size",
                "0 8x48, 1 8x32");
        f.Table(path + ".playerTNMCSize", out.GetPlayerTNMCSize(), 2, "message centre size",
                "0 8x48, 1 8x32");
    }
}

void CheckPlayers(Findings& f, const Lists& l) {
    for (std::size_t i = 0; i < l.players.size(); ++i) {
        const CZelTenPlayer& p = l.players[i];
        const std::string path = Index("players", i);
        if (p.GetNumber() < 1) {
            f.Refuse(path + ".number",
                     std::to_string(p.GetNumber()) + " is not a player number (from 1)");
        } else if (const int first = l.playerByNumber.at(p.GetNumber());
                   first != static_cast<int>(i)) {
            f.Refuse(path + ".number", std::to_string(p.GetNumber()) + " is also the number of " +
                                           Index("players", first));
        }
        if (p.GetName().empty()) f.Refuse(path + ".name", "empty; every player needs a name");
    }
}

// The values 0 and -1 are accepted without a lookup. Any other number without a player is only a
// warning, so it does not by itself keep the configuration from being used.
void CheckPlayerNumbers(Findings& f, const Lists& l, const std::string& path,
                        const std::vector<std::int32_t>& numbers) {
    for (std::size_t k = 0; k < numbers.size(); ++k) {
        const int n = numbers[k];
        if (n != 0 && n != -1 && !l.playerByNumber.contains(n))
            f.Warn(Index(path, k), "no player has the number " + std::to_string(n));
    }
}

// With a maximum of 6, the scores -1 to 6 pass, 7 is too high and -2 too low. A maximum that was
// itself refused is still the measure here, so one bad maximum can bring a finding for several
// scores.
void CheckSetScores(Findings& f, const std::string& path, const std::vector<std::int32_t>& sets,
                    int maxSetScore) {
    for (std::size_t k = 0; k < sets.size(); ++k) {
        if (sets[k] > maxSetScore)
            f.Refuse(Index(path, k), std::to_string(sets[k]) + " is above the maximum set score " +
                                         std::to_string(maxSetScore));
        else if (sets[k] < -1)
            f.Refuse(Index(path, k), std::to_string(sets[k]) + " is below -1 (a set not played)");
    }
}

void CheckDsplyPositions(Findings& f, const CZelTenConfiguration& c, const Lists& l) {
    const int count = c.GetNumDsplyPositions();
    if (count < 0 || count > kMaxDsplyPositions)
        f.Refuse("numDsplyPositions", std::to_string(count) + " is outside 0 to " +
                                          std::to_string(kMaxDsplyPositions) +
                                          " (the most display positions the program offers)");
    const int maxSetScore = c.GetMaxSetScore();
    // The records are checked even when their count was refused above; a negative count simply
    // gives no rounds.
    for (int i = 0; i < count; ++i) {
        const CZelTenDsplyPosition dp = c.GetDsplyPosition(i);
        const std::string path = Index("dsplyPositions", static_cast<std::size_t>(i));
        // Controller 0 passes here although inputs start at 1. No input can serve it, so an
        // enabled position with controller 0 gets the warning below instead of a refusal.
        f.Range(path + ".controller", dp.GetController(), 0, kMaxController);
        if (!dp.GetEnabled()) {
            f.Warn(path + ".enabled",
                   "the position is not enabled: no court controller reaches it and the "
                   "scoreboards leave it blank");
        } else if (const int input = l.InputServing(dp.GetController()); input < 0) {
            f.Warn(path + ".controller", "no input serves controller " +
                                             std::to_string(dp.GetController()) +
                                             ", so no court controller reaches this position");
        } else {
            // Its next button may still bring the controller here, but a venue set up this
            // way usually forgot the map.
            const CZelTenPortInput& in = l.inputs[static_cast<std::size_t>(input)];
            // The map is indexed from the input's first controller: for an input serving 5 to 8,
            // controller 7 has offset 2 and the finding names dsplyPosMap[2]. The offset is never
            // negative, because InputServing returned an input whose range holds this controller.
            const int offset = dp.GetController() - in.GetFirstController();
            if (in.GetDsplyPosForController(offset) == -1)
                f.Warn(Index(Index("inputs", static_cast<std::size_t>(input)) + ".dsplyPosMap",
                             static_cast<std::size_t>(offset)),
                       "controller " + std::to_string(dp.GetController()) +
                           " starts on no display position (-1), though " + path +
                           " is enabled for it");
        }
        // The stored match data is checked for positions that are not enabled as well.
        CheckPlayerNumbers(f, l, path + ".homePlayers", dp.GetHomePlayers());
        CheckPlayerNumbers(f, l, path + ".visitorPlayers", dp.GetVisitorPlayers());
        CheckSetScores(f, path + ".homeSetScores", dp.GetHomeSetScores(), maxSetScore);
        CheckSetScores(f, path + ".visitorSetScores", dp.GetVisitorSetScores(), maxSetScore);
        f.Table(path + ".matchType", dp.GetMatchType(), 2, "match type",
                "0 singles, 1 doubles pro set");
        f.Range(path + ".homeGame", dp.GetHomeGame(), 0, kMaxGameCode);
        f.Range(path + ".visitorGame", dp.GetVisitorGame(), 0, kMaxGameCode);
    }
}

// Bytes of one record or text in the file form.
template <typename Record>
std::size_t StoredSize(Record record) {
    // An archive made without bytes writes, so Serialize stores the record here, whereas the
    // archive over a file's bytes in DecodeConfigurationFile makes it load. The record is taken by
    // value, so Serialize works on a copy.
    CArchive ar;
    record.Serialize(ar);
    return ar.Data().size();
}

// Measured through the archive and not by the text's length, so that whatever WriteString stores
// besides the characters is counted.
std::size_t StoredTextSize(const std::string& text) {
    CArchive ar;
    ar.WriteString(text);
    return ar.Data().size();
}

// The part of the configuration that takes the most bytes of its file, for a file too large.
std::pair<std::string, std::size_t> LargestPart(const CZelTenConfiguration& c) {
    // The sums below address the four lists as parts[4] to parts[7], so the order here must not
    // change without them. Single numbers such as the scores are left out, and the parts therefore
    // need not add up to the size of the file.
    std::vector<std::pair<std::string, std::size_t>> parts = {
        {"homeTeamName", StoredTextSize(c.GetHomeTeamName())},
        {"visitorTeamName", StoredTextSize(c.GetVisitorTeamName())},
        {"homeIndicator", StoredTextSize(c.GetHomeIndicator())},
        {"visitorIndicator", StoredTextSize(c.GetVisitorIndicator())},
        {"inputs", 0},
        {"outputs", 0},
        {"players", 0},
        {"dsplyPositions", 0}};
    for (int i = 0; i < c.GetNumInputs(); ++i) parts[4].second += StoredSize(c.GetInput(i));
    for (int i = 0; i < c.GetNumOutputs(); ++i) parts[5].second += StoredSize(c.GetOutput(i));
    for (int i = 0; i < c.GetNumPlayers(); ++i) parts[6].second += StoredSize(c.GetPlayer(i));
    for (int i = 0; i < c.GetNumDsplyPositions(); ++i)
        parts[7].second += StoredSize(c.GetDsplyPosition(i));
    // The list is never empty, so there is a largest entry to return; of equal parts the first one
    // wins. The pair is copied out before parts goes away.
    return *std::max_element(parts.begin(), parts.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; });
}

// What the loader makes of the file this configuration would be written as.
void CheckFileForm(Findings& f, const CZelTenConfiguration& c) {
    // EncodeConfigurationFile takes a configuration it may change, and c is const, so a copy is
    // encoded.
    CZelTenConfiguration copy(c);
    const std::vector<std::uint8_t> bytes = EncodeConfigurationFile(copy);
    // The size needs a test of its own: the limit is applied when LoadFromFile reads the file from
    // disk, and DecodeConfigurationFile, used below, would accept the bytes.
    if (bytes.size() > kMaxConfigFileBytes) {
        const auto [part, size] = LargestPart(c);
        f.Refuse(part, "the file would be " + std::to_string(bytes.size()) +
                           " bytes, and the program reads no file over 16 MiB (" +
                           std::to_string(kMaxConfigFileBytes) + " bytes); most of them (" +
                           std::to_string(size) + ") are in " + part);
        // A file over the limit would never reach the decoder, so decoding it here would tell
        // nothing more.
        return;
    }
    // Only the status of the decode counts; the configuration read back is dropped and not
    // compared with c.
    CZelTenConfiguration readBack;
    const ConfigDecodeResult result = DecodeConfigurationFile(bytes, readBack);
    if (result.status != ConfigDecodeStatus::kLoaded)
        f.Refuse("", "the program would not read the file back: " + result.strDetail);
}
}  // namespace

// The order of the calls is the order of the findings the caller gets. The checks do not depend on
// each other's results, only on lists being built before the ones that take it.
std::vector<ConfigFinding> CheckConfiguration(const CZelTenConfiguration& c) {
    Findings f;
    f.Range("maxSetScore", c.GetMaxSetScore(), kMinSetScore, kMaxSetScore);
    CheckIndicator(f, "homeIndicator", c.GetHomeIndicator());
    CheckIndicator(f, "visitorIndicator", c.GetVisitorIndicator());
    const Lists lists(c);
    CheckInputs(f, c, lists);
    CheckOutputs(f, lists);
    CheckSamePorts(f, lists);
    CheckPlayers(f, lists);
    CheckDsplyPositions(f, c, lists);
    f.Table("controllerType", c.GetControllerType(), 2, "controller type", "0 Orvale, 1 Brenmoor");
    f.Range("homeTeamScore", c.GetHomeTeamScore(), 0, kMaxTeamScore);
    f.Range("visitorTeamScore", c.GetVisitorTeamScore(), 0, kMaxTeamScore);
    f.Table("scoringSystem", c.GetScoringSystem(), 3, "scoring system",
            "0 Standard, 1 No-Ad, 2 Collegiate");
    // Runs even when fields were refused above, so a configuration with a bad value can also get a
    // finding on its size or on reading it back.
    CheckFileForm(f, c);
    return f.Take();
}

// An empty list, or one with warnings only, gives false.
bool RefusesConfiguration(const std::vector<ConfigFinding>& findings) {
    return std::any_of(findings.begin(), findings.end(), [](const ConfigFinding& f) {
        return f.severity == ConfigSeverity::kRefuse;
    });
}
