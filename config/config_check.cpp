#include "config/config_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <unordered_map>

#include "config/config_file.h"
#include "config/configuration.h"
#include "devices/device_alias.h"
#include "devices/network_address.h"
#include "platform/archive.h"

namespace {
constexpr int kMaxController = kMaxControllerNumber;  // what the input and position editors accept

// Calls can be nested to build longer paths: Index(path + ".dsplyPosMap", 3) with path "inputs[0]"
// gives "inputs[0].dsplyPosMap[3]".
std::string Index(const std::string& path, std::size_t i) {
    return path + "[" + std::to_string(i) + "]";
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

class Findings {
  public:
    void Refuse(std::string field, std::string message) {
        m_list.push_back({std::move(field), ConfigSeverity::kRefuse, std::move(message)});
    }
    void Warn(std::string field, std::string message) {
        m_list.push_back({std::move(field), ConfigSeverity::kWarn, std::move(message)});
    }
    // A value the dialogs keep in lo..hi; after is what the program makes of another one.
    void Range(const std::string& field, int value, int lo, int hi, const std::string& after = {}) {
        if (value < lo || value > hi)
            Warn(field, std::to_string(value) + " is outside " + std::to_string(lo) + " to " +
                            std::to_string(hi) + after);
    }
    // A value of a table 0..count-1 (table names them for the message); after is what the
    // program makes of another one.
    void Table(const std::string& field, int value, int count, const std::string& what,
               const std::string& table, const std::string& after = {}) {
        if (value < 0 || value >= count)
            Warn(field,
                 std::to_string(value) + " is not a known " + what + " (" + table + ")" + after);
    }
    std::vector<ConfigFinding> Take() { return std::move(m_list); }

  private:
    std::vector<ConfigFinding> m_list;
};

std::string Hex(unsigned char c) {
    static const char kDigits[] = "0123456789ABCDEF";
    return std::string("0x") + kDigits[c >> 4] + kDigits[c & 15];
}

// Every text the file holds: a name, an indicator, a port name. A control character is never
// typed into a name, and one would cut or shift the texts the scoreboards and the lines get (a
// NUL ends a device path early, so the port would open another device). False after a refusal,
// so that nothing more is said of that text.
bool CheckText(Findings& f, const std::string& field, const std::string& value) {
    if (value.size() > kMaxTextLength) {
        f.Refuse(field, std::to_string(value.size()) + " characters, more than the " +
                            std::to_string(kMaxTextLength) + " a text may have");
        return false;
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (c < 0x20 || c == 0x7F) {
            f.Refuse(field, "holds the control character " + Hex(c) + " (character " +
                                std::to_string(i + 1) + "); a text holds none");
            return false;
        }
    }
    return true;
}

// A list longer than any venue's: refused, naming the list.
bool CheckListLength(Findings& f, const std::string& field, std::size_t length, std::size_t most,
                     const char* what) {
    if (length <= most) return true;
    f.Refuse(
        field,
        std::to_string(length) + " " + what + ", more than the " + std::to_string(most) +
            (std::string(what) == "entries" ? " a list may have" : " a configuration may hold"));
    return false;
}

std::string Join(const std::string& path, const char* key) {
    return path.empty() ? std::string(key) : path + "." + key;
}

// What the declaration of a field says of its value: what the file form cannot hold is refused
// (a text too long or with a control character, a number list too long), a value outside the
// field's declared limit is warned of, with `after` following what the limit says the program
// makes of it. False after a refusal, so that nothing more is said of that field.
template <typename D, typename T>
bool CheckDeclared(Findings& f, const std::string& path, const D& d, const T& value,
                   const std::string& after) {
    const CFieldLimit& limit = d.limit;
    const std::string then = limit.pszAfter + after;
    if constexpr (std::is_same_v<T, int>) {
        if (limit.eKind == CFieldLimit::EKind::kRange)
            f.Range(path, value, limit.nLo, limit.nHi, then);
        else if (limit.eKind == CFieldLimit::EKind::kTable)
            f.Table(path, value, limit.nHi, limit.pszWhat, limit.pszValues, then);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!CheckText(f, path, value)) return false;
        if (limit.eKind == CFieldLimit::EKind::kLength &&
            value.size() > static_cast<std::size_t>(limit.nHi))
            f.Warn(path, Quoted(value) + " is longer than " +
                             (limit.nHi == 1 ? std::string("one character")
                                             : std::to_string(limit.nHi) + " characters") +
                             then);
    } else if constexpr (std::is_same_v<T, std::vector<std::int32_t>>) {
        return CheckListLength(f, path, value.size(), kMaxNumberListEntries, "entries");
    }
    return true;
}

// Every field of the stored struct s in the order of its table: what its declaration says of it,
// then what the record's own rules say (rule(key, path), called unless the field was refused;
// false ends the walk). Line settings are looked at only where bLineSettings says they count.
template <typename S, typename Rule>
void CheckFields(Findings& f, const std::string& path, const S& s, Rule&& rule,
                 const std::string& after = {}, bool bLineSettings = true) {
    ForEachFieldWhile<S>([&](const auto& d) {
        if (d.Has(kFieldLineSetting) && !bLineSettings) return true;
        const std::string at = Join(path, d.pszName);
        if (!CheckDeclared(f, at, d, d.Of(s), after)) return true;
        return rule(std::string_view(d.pszName), at);
    });
}

constexpr auto kNoRules = [](std::string_view, const std::string&) { return true; };

// The port settings of one record: what the port-configuration dialog offers and a line takes.
// A port that cannot open stays closed and is reported when the program starts; the venue runs.
void CheckPortSettings(Findings& f, const std::string& path, const PortSettings& s,
                       const char* what) {
    const std::string closed = "; the " + std::string(what) + " stays closed";
    CheckFields(
        f, path, s,
        [&](std::string_view key, const std::string& at) {
            if (s.nKind == kPortNone) {
                if (key == "kind")
                    f.Warn(at, "0 is no port" + closed +
                                   " until it has a serial device (1) or a TCP address (2)");
                return true;
            }
            if (key == "name") {
                if (s.strName.empty()) {
                    f.Warn(at, "empty" + closed +
                                   (s.nKind == kPortNetwork
                                        ? " until it names the address as host:port"
                                        : " until it names the device, for example /dev/ttyUSB0"));
                } else if (s.nKind == kPortNetwork) {
                    NetworkAddress address;
                    if (!ParseNetworkAddress(s.strName, &address))
                        f.Warn(at, Quoted(s.strName) + " is not a host:port address" + closed);
                }
            } else if (key == "baudRate" && s.nBaudRate <= 0) {
                f.Warn(at, std::to_string(s.nBaudRate) + " is not a line speed" + closed);
            }
            return true;
        },
        closed, /*bLineSettings=*/s.nKind == kPortSerial);  // they count on a serial device only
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

// Each port against the ports before it, the inputs' first and then the outputs'. Two records
// on one device or address, and two direct outputs with one port number (the driver library
// knows a connection by its number alone), are a warning: the program opens the first and
// refuses the second with a message, at the start and at every change, so such a venue loads and
// runs. The same kind and number otherwise is only what the dialogs refuse.
void CheckSamePorts(Findings& f, const Lists& l) {
    std::map<std::string, std::string> byName;
    std::map<std::pair<int, int>, std::string> byNumber;
    std::map<int, std::string> byDriverNumber;
    auto check = [&](const std::string& path, const PortSettings& s, bool direct) {
        const std::string port = path + ".port";
        if (!s.strName.empty() && s.nKind != kPortNone) {
            const auto [it, added] = byName.emplace(s.strName, path);
            if (!added)
                f.Warn(port + ".name", Quoted(s.strName) + " is also the port of " + it->second +
                                           "; only the first of the two opens");
        }
        if (direct) {
            const auto [it, added] = byDriverNumber.emplace(s.nPort, path);
            if (!added) {
                f.Warn(port + ".number", "number " + std::to_string(s.nPort) +
                                             " is also the port of the direct output " +
                                             it->second +
                                             "; the driver library knows each connection by "
                                             "its number alone, so only the first opens");
                return;
            }
        }
        const auto [it, added] = byNumber.emplace(std::pair(s.nKind, s.nPort), path);
        if (!added)
            f.Warn(port + ".number", "kind " + std::to_string(s.nKind) + ", number " +
                                         std::to_string(s.nPort) + " is also the port of " +
                                         it->second +
                                         "; the dialogs give each port a number of "
                                         "its own");
    };
    for (std::size_t i = 0; i < l.inputs.size(); ++i)
        check(Index("inputs", i), l.inputs[i].GetSettings(), false);
    for (std::size_t i = 0; i < l.outputs.size(); ++i)
        check(Index("outputs", i), l.outputs[i].GetSettings(),
              l.outputs[i].GetOutputType() != kOutputRtd);
}

void CheckInputs(Findings& f, const CZelTenConfiguration& c, const Lists& l) {
    const int positions = c.GetNumDsplyPositions();
    // Inputs checked so far that serve each controller number, for the overlaps.
    std::array<int, kMaxController + 1> served;
    served.fill(-1);
    for (std::size_t i = 0; i < l.inputs.size(); ++i) {
        const CZelTenPortInput& in = l.inputs[i];
        const std::string path = Index("inputs", i);
        CheckPortSettings(f, path + ".port", in.GetSettings(), "input");
        const int first = in.GetFirstController(), last = in.GetLastController();
        auto range = [&] {
            if (first > last) {
                f.Warn(path + ".firstController",
                       std::to_string(first) + " is above the last controller " +
                           std::to_string(last) + "; the input serves no controller");
                return;
            }
            if (first < 1 || last > kMaxController) return;
            // One overlap is reported, with the first input it meets.
            for (int n = first; n <= last; ++n) {
                const int j = served[n];
                if (j < 0) continue;
                const CZelTenPortInput& other = l.inputs[j];
                f.Warn(path + ".firstController",
                       "controllers " + std::to_string(first) + " to " + std::to_string(last) +
                           " overlap those of " + Index("inputs", j) + " (" +
                           std::to_string(other.GetFirstController()) + " to " +
                           std::to_string(other.GetLastController()) + ")");
                break;
            }
            for (int n = first; n <= last; ++n)
                if (served[n] < 0) served[n] = static_cast<int>(i);
        };
        CheckFields(f, path, in.StoredFields(), [&](std::string_view key, const std::string& at) {
            if (key == "lastController") {
                range();
            } else if (key == "inputType") {
                if (in.GetInputType() == kInputKestrix && first < last)
                    f.Warn(path + ".lastController",
                           "a Kestrix console usually serves one court, and Configure Input asks "
                           "for one controller; this input serves controllers " +
                               std::to_string(first) + " to " + std::to_string(last));
            } else if (key == "dsplyPosMap") {
                const std::vector<std::int32_t>& map = in.GetDsplyPosMap();
                for (std::size_t k = 0; k < map.size(); ++k)
                    if (map[k] < -1 || map[k] >= positions)
                        f.Warn(Index(at, k),
                               std::to_string(map[k]) + " is not a display position (" +
                                   DsplyPosRange(positions) + "); the controller drives none");
            }
            return true;
        });
    }
}

void CheckOutputs(Findings& f, const Lists& l) {
    for (std::size_t i = 0; i < l.outputs.size(); ++i) {
        const CZelTenPortOutput& out = l.outputs[i];
        const std::string path = Index("outputs", i);
        CheckPortSettings(f, path + ".port", out.GetSettings(), "output");
        CheckFields(f, path, out.StoredFields(), kNoRules);
    }
}

void CheckPlayers(Findings& f, const Lists& l) {
    for (std::size_t i = 0; i < l.players.size(); ++i) {
        const CZelTenPlayer& p = l.players[i];
        auto rules = [&](std::string_view key, const std::string& at) {
            if (key == "number") {
                if (p.GetNumber() < 1) {
                    f.Warn(at, std::to_string(p.GetNumber()) +
                                   " is not a player number (from 1); no display position can "
                                   "name this player");
                } else if (const int first = l.playerByNumber.at(p.GetNumber());
                           first != static_cast<int>(i)) {
                    f.Warn(at, std::to_string(p.GetNumber()) + " is also the number of " +
                                   Index("players", first) +
                                   "; display positions show the first of them");
                }
            } else if (key == "name" && p.GetName().empty()) {
                f.Warn(at, "empty; the scoreboards show no name for this player");
            }
            return true;
        };
        CheckFields(f, Index("players", i), p.StoredFields(), rules);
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

// A console sends a set score above the maximum set score as it is (the RTD text has a two-digit
// form); the set-score buttons blank it at their next press.
void CheckSetScores(Findings& f, const std::string& path, const std::vector<std::int32_t>& sets,
                    int maxSetScore) {
    for (std::size_t k = 0; k < sets.size(); ++k) {
        if (sets[k] > maxSetScore)
            f.Warn(Index(path, k), std::to_string(sets[k]) + " is above the maximum set score " +
                                       std::to_string(maxSetScore));
        else if (sets[k] < -1)
            f.Warn(Index(path, k), std::to_string(sets[k]) + " is below -1 (a set not played)");
    }
}

// Where a court's controller starts: an enabled court that no input serves, or whose input's map
// leads nowhere, is reached by no controller.
void CheckReach(Findings& f, const Lists& l, const CZelTenDsplyPosition& dp,
                const std::string& path) {
    if (!dp.GetEnabled()) {
        f.Warn(path + ".enabled",
               "the position is not enabled: no court controller reaches it and the "
               "scoreboards leave it blank");
        return;
    }
    const int input = l.InputServing(dp.GetController());
    if (input < 0) {
        f.Warn(path + ".controller", "no input serves controller " +
                                         std::to_string(dp.GetController()) +
                                         ", so no court controller reaches this position");
        return;
    }
    // Its next button may still bring the controller here, but a venue set up this way usually
    // forgot the map.
    const CZelTenPortInput& in = l.inputs[static_cast<std::size_t>(input)];
    const int offset = dp.GetController() - in.GetFirstController();
    if (in.GetDsplyPosForController(offset) == -1)
        f.Warn(Index(Index("inputs", static_cast<std::size_t>(input)) + ".dsplyPosMap",
                     static_cast<std::size_t>(offset)),
               "controller " + std::to_string(dp.GetController()) +
                   " starts on no display position (-1), though " + path + " is enabled for it");
}

void CheckDsplyPositions(Findings& f, const CZelTenConfiguration& c, const Lists& l) {
    const int count = c.GetNumDsplyPositions();
    if (count > kMaxDsplyPositions)
        f.Warn("numDsplyPositions", std::to_string(count) + " is more than the " +
                                        std::to_string(kMaxDsplyPositions) +
                                        " display positions General Options offers");
    const int maxSetScore = c.GetMaxSetScore();
    for (int i = 0; i < count; ++i) {
        const CZelTenDsplyPosition dp = c.GetDsplyPosition(i);
        const std::string path = Index("dsplyPositions", static_cast<std::size_t>(i));
        auto rules = [&](std::string_view key, const std::string& at) {
            if (key == "enabled") {
                CheckReach(f, l, dp, path);
            } else if (key == "homePlayers" || key == "visitorPlayers") {
                CheckPlayerNumbers(
                    f, l, at, key == "homePlayers" ? dp.GetHomePlayers() : dp.GetVisitorPlayers());
            } else if (key == "homeSetScores" || key == "visitorSetScores") {
                CheckSetScores(
                    f, at,
                    key == "homeSetScores" ? dp.GetHomeSetScores() : dp.GetVisitorSetScores(),
                    maxSetScore);
            }
            return true;
        };
        CheckFields(f, path, dp.StoredFields(), rules);
    }
}

// Bytes of one record in the file form.
template <typename Record>
std::size_t StoredSize(Record record) {
    // An archive made without bytes writes, so Serialize stores the record here, whereas the
    // archive over a file's bytes in DecodeConfigurationFile makes it load. The record is taken by
    // value, so Serialize works on a copy.
    CArchive ar;
    record.Serialize(ar);
    return ar.Data().size();
}

// The field of the configuration that takes the most bytes of its file, for a file too large.
// The caller holds the configuration's lock.
std::pair<std::string, std::size_t> LargestPart(const CZelTenConfiguration& c) {
    std::vector<std::pair<std::string, std::size_t>> parts;
    ForEachField<CZelTenConfiguration::Stored>([&](const auto& d) {
        using T = FieldTypeOf<decltype(d)>;
        const T& value = d.Of(c.StoredFields());
        std::size_t size = 0;
        if constexpr (std::is_same_v<T, std::vector<CZelTenDsplyPosition>>) {
            for (int i = 0; i < c.GetNumDsplyPositions(); ++i)
                size += StoredSize(c.GetDsplyPosition(i));
        } else if constexpr (std::is_same_v<T, std::vector<CZelTenPlayer>>) {
            for (const CZelTenPlayer& p : value) size += StoredSize(p);
        } else if constexpr (kIsRecordList<T>) {
            for (const auto& record : value) size += StoredSize(*record);
        } else {
            CArchive ar;
            StoreFieldValue(ar, value);
            size = ar.Data().size();
        }
        parts.emplace_back(d.pszName, size);
    });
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

std::vector<ConfigFinding> CheckConfiguration(const CZelTenConfiguration& c) {
    Findings f;
    // One state throughout (the lock is re-entrant: the accessors below take it again).
    std::lock_guard lock(c.GetLock());
    bool withinLimits = true;
    bool recordsChecked = false;
    auto rules = [&](std::string_view key, const std::string&) {
        const bool list =
            key == "inputs" || key == "outputs" || key == "players" || key == "dsplyPositions";
        if (!list || recordsChecked) return true;
        // At the first list, all four of them: a configuration with a list longer than any
        // venue's is not looked into further.
        recordsChecked = true;
        const struct {
            const char* field;
            int length;
            std::size_t most;
            const char* what;
        } lists[] = {
            {"inputs", c.GetNumInputs(), kMaxPortRecords, "inputs"},
            {"outputs", c.GetNumOutputs(), kMaxPortRecords, "outputs"},
            {"players", c.GetNumPlayers(), kMaxPlayers, "players"},
            {"dsplyPositions", c.GetNumDsplyPositions(), kMaxListedDsplyPositions,
             "display positions"},
        };
        for (const auto& l : lists)
            withinLimits &= CheckListLength(
                f, l.field, static_cast<std::size_t>(std::max(l.length, 0)), l.most, l.what);
        if (!withinLimits) return false;
        const Lists records(c);
        CheckInputs(f, c, records);
        CheckOutputs(f, records);
        CheckSamePorts(f, records);
        CheckPlayers(f, records);
        CheckDsplyPositions(f, c, records);
        return true;
    };
    CheckFields(f, "", c.StoredFields(), rules);
    if (withinLimits) CheckFileForm(f, c);
    return f.Take();
}

std::vector<ConfigFinding> CheckDeviceNames(const CZelTenConfiguration& c,
                                            const std::filesystem::path& root) {
    Findings f;
    auto check = [&](const std::string& path, const PortSettings& s) {
        if (s.nKind != kPortSerial) return;
        const std::string stable = FindStableDeviceAlias(s.strName, root);
        if (!stable.empty())
            f.Warn(path + ".port.name",
                   Quoted(s.strName) +
                       " is the number the system gave the adapter when it appeared, and another "
                       "adapter may take it after a replug or a restart; its stable name on this "
                       "machine is " +
                       stable);
    };
    for (int i = 0; i < c.GetNumInputs(); ++i)
        check(Index("inputs", static_cast<std::size_t>(i)), c.GetInput(i).GetSettings());
    for (int i = 0; i < c.GetNumOutputs(); ++i)
        check(Index("outputs", static_cast<std::size_t>(i)), c.GetOutput(i).GetSettings());
    return f.Take();
}

// An empty list, or one with warnings only, gives false.
bool RefusesConfiguration(const std::vector<ConfigFinding>& findings) {
    return std::any_of(findings.begin(), findings.end(), [](const ConfigFinding& f) {
        return f.severity == ConfigSeverity::kRefuse;
    });
}
