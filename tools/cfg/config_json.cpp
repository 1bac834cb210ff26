#include "tools/cfg/config_json.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <vector>

#include "config/configuration.h"
#include "platform/latin1.h"

using nlohmann::json;
using nlohmann::ordered_json;

namespace {
constexpr const char* kParityNames[] = {"none", "even", "odd", "mark", "space"};
constexpr const char* kFlowNames[] = {"none", "hardware", "software"};

// A value with a name is written by name; any other value the file may hold stays an integer.
template <std::size_t N>
ordered_json NamedValue(int value, const char* const (&names)[N]) {
    if (value >= 0 && static_cast<std::size_t>(value) < N) return names[value];
    return value;
}

ordered_json ToJson(const CQxPortSettings& s) {
    ordered_json j;
    j["kind"] = s.nKind;
    j["number"] = s.nPort;
    j["name"] = Latin1ToUtf8(s.strName);
    j["baudRate"] = s.nBaudRate;
    j["dataBits"] = s.nDataBits;
    j["parity"] = NamedValue(s.nParity, kParityNames);
    j["stopBits"] = s.nStopBits;
    j["flowControl"] = NamedValue(s.nFlowControl, kFlowNames);
    j["enableRx"] = s.bEnableRx;
    j["enableTx"] = s.bEnableTx;
    return j;
}

ordered_json ToJson(const CZelTenDsplyPosition& dp) {
    ordered_json j;
    j["controller"] = dp.GetController();
    j["enabled"] = dp.GetEnabled();
    j["homePlayers"] = dp.GetHomePlayers();
    j["visitorPlayers"] = dp.GetVisitorPlayers();
    j["homeSetScores"] = dp.GetHomeSetScores();
    j["visitorSetScores"] = dp.GetVisitorSetScores();
    j["homeWinner"] = dp.GetHomeWinner();
    j["visitorWinner"] = dp.GetVisitorWinner();
    j["selectedItem"] = dp.GetSelectedItem();
    j["flashItem"] = dp.GetFlashItem();
    j["flashCount"] = dp.GetFlashCount();
    j["matchType"] = dp.GetMatchType();
    j["homeGame"] = dp.GetHomeGame();
    j["visitorGame"] = dp.GetVisitorGame();
    j["controllerPage"] = dp.GetControllerPage();
    j["homeServe"] = dp.GetHomeServe();
    j["visitorServe"] = dp.GetVisitorServe();
    return j;
}

// --- Reading, with the path of every value for the messages ---------------------------------
//
// A value that cannot be taken is listed and its field keeps the default of its record, and the
// reading goes on, so that one run names every problem of a document. A record that cannot be
// read still takes its place in its list, so that the check's findings name the same index.

std::string Join(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}

std::string Index(const std::string& path, std::size_t i) {
    return path + "[" + std::to_string(i) + "]";
}

class Problems {
  public:
    void Add(const std::string& path, std::string problem) {
        m_list.push_back({path, ConfigSeverity::kRefuse, std::move(problem)});
    }
    std::vector<ConfigFinding> Take() { return std::move(m_list); }

  private:
    std::vector<ConfigFinding> m_list;
};

std::size_t EditDistance(const std::string& a, const std::string& b) {
    auto lower = [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1,
                               diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The known key nearest to an unknown one among those of which at most half differs (counted on
// the longer of the two): "homeTeam" gives "homeTeamName", "baud" "baudRate"; else empty.
std::string NearestKey(const std::string& key, std::initializer_list<const char*> known) {
    std::string best;
    std::size_t bestDistance = std::numeric_limits<std::size_t>::max();
    if (key.size() < 2) return best;
    for (const char* k : known) {
        const std::size_t d = EditDistance(key, k);
        const std::size_t longer = std::max(key.size(), std::char_traits<char>::length(k));
        if (2 * d <= longer && d < bestDistance) {
            bestDistance = d;
            best = k;
        }
    }
    return best;
}

// An object whose keys are all known; an unknown key is listed with the nearest known one.
class Fields {
  public:
    Fields(const json& value, std::string path, std::initializer_list<const char*> known,
           Problems& problems)
        : m_value(value), m_path(std::move(path)), m_problems(problems) {
        if (!value.is_object()) {
            m_problems.Add(Where(), "expected an object");
            m_bObject = false;
            return;
        }
        for (const auto& item : value.items()) {
            bool found = false;
            for (const char* k : known) found = found || item.key() == k;
            if (found) continue;
            const std::string nearest = NearestKey(item.key(), known);
            m_problems.Add(
                Join(m_path, item.key()),
                nearest.empty() ? "unknown key" : "unknown key; did you mean " + nearest + "?");
        }
    }

    const json* Find(const char* key) const {
        if (!m_bObject) return nullptr;
        const auto it = m_value.find(key);
        return it == m_value.end() ? nullptr : &*it;
    }
    std::string PathOf(const char* key) const { return Join(m_path, key); }
    Problems& GetProblems() const { return m_problems; }

    // Sets target when the key is there and its value fits; a left-out key keeps the default
    // already in target.
    void Int(const char* key, int& target) const {
        if (const json* v = Find(key))
            if (const auto n = AsInt(*v, PathOf(key), m_problems)) target = *n;
    }
    // A flag: true or false, or the integer the file holds (any non-zero value is true).
    void Flag(const char* key, int& target) const {
        const json* v = Find(key);
        if (!v) return;
        if (v->is_boolean()) {
            target = v->get<bool>() ? TRUE : FALSE;
        } else if (v->is_number_integer()) {
            if (const auto n = AsInt(*v, PathOf(key), m_problems)) target = *n;
        } else {
            m_problems.Add(PathOf(key), "expected true, false or an integer");
        }
    }
    void Text(const char* key, std::string& target) const {
        if (const json* v = Find(key))
            if (auto text = AsText(*v, PathOf(key), m_problems)) target = std::move(*text);
    }
    void IntList(const char* key, std::vector<std::int32_t>& target) const {
        if (const json* v = Find(key))
            if (auto list = AsIntList(*v, PathOf(key), m_problems)) target = std::move(*list);
    }

    static std::optional<int> AsInt(const json& v, const std::string& path, Problems& problems) {
        if (!v.is_number_integer()) {
            problems.Add(path, "expected an integer");
            return std::nullopt;
        }
        if (v.is_number_unsigned()) {
            const auto u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
                problems.Add(path, std::to_string(u) + " does not fit in 32 bits");
                return std::nullopt;
            }
            return static_cast<int>(u);
        }
        const auto i = v.get<std::int64_t>();
        if (i < std::numeric_limits<std::int32_t>::min() ||
            i > std::numeric_limits<std::int32_t>::max()) {
            problems.Add(path, std::to_string(i) + " does not fit in 32 bits");
            return std::nullopt;
        }
        return static_cast<int>(i);
    }
    static std::optional<std::string> AsText(const json& v, const std::string& path,
                                             Problems& problems) {
        if (!v.is_string()) {
            problems.Add(path, "expected a string");
            return std::nullopt;
        }
        std::optional<std::string> latin1 = Utf8ToLatin1(v.get_ref<const std::string&>());
        if (!latin1) problems.Add(path, "holds a character that Latin-1 cannot hold");
        return latin1;
    }
    static std::optional<std::vector<std::int32_t>> AsIntList(const json& v,
                                                              const std::string& path,
                                                              Problems& problems) {
        if (!v.is_array()) {
            problems.Add(path, "expected an array of integers");
            return std::nullopt;
        }
        if (v.size() > kMaxNumberListEntries) {
            problems.Add(path, std::to_string(v.size()) + " entries, more than the " +
                                   std::to_string(kMaxNumberListEntries) + " a list may have");
            return std::nullopt;
        }
        std::vector<std::int32_t> list;
        bool good = true;
        for (std::size_t i = 0; i < v.size(); ++i) {
            const auto n = AsInt(v[i], Index(path, i), problems);
            good = good && n.has_value();
            list.push_back(n.value_or(0));
        }
        if (!good) return std::nullopt;
        return list;
    }

  private:
    std::string Where() const { return m_path.empty() ? "the document" : m_path; }

    const json& m_value;
    std::string m_path;
    Problems& m_problems;
    bool m_bObject = true;
};

// A named setting: one of the names, or (for values written by a newer program) an integer.
template <std::size_t N>
void Named(const Fields& f, const char* key, int& target, const char* const (&names)[N]) {
    const json* v = f.Find(key);
    if (!v) return;
    if (v->is_number_integer()) {
        if (const auto n = Fields::AsInt(*v, f.PathOf(key), f.GetProblems())) target = *n;
        return;
    }
    std::string list;
    for (std::size_t i = 0; i < N; ++i) {
        if (v->is_string() && v->get_ref<const std::string&>() == names[i]) {
            target = static_cast<int>(i);
            return;
        }
        list += (i ? ", " : "") + std::string(names[i]);
    }
    f.GetProblems().Add(f.PathOf(key), "expected one of " + list);
}

// A list of records no longer than most; null (listed) when it is not an array or too long.
const json* List(const json& v, const std::string& path, std::size_t most, const char* what,
                 Problems& problems) {
    if (!v.is_array()) {
        problems.Add(path, "expected an array");
        return nullptr;
    }
    if (v.size() > most) {
        problems.Add(path, std::to_string(v.size()) + " " + what + ", more than the " +
                               std::to_string(most) + " a configuration may hold");
        return nullptr;
    }
    return &v;
}

CQxPortSettings PortFromJson(const json& v, const std::string& path, Problems& problems) {
    const Fields f(v, path,
                   {"kind", "number", "name", "baudRate", "dataBits", "parity", "stopBits",
                    "flowControl", "enableRx", "enableTx"},
                   problems);
    CQxPortSettings s;
    f.Int("kind", s.nKind);
    f.Int("number", s.nPort);
    f.Text("name", s.strName);
    f.Int("baudRate", s.nBaudRate);
    f.Int("dataBits", s.nDataBits);
    Named(f, "parity", s.nParity, kParityNames);
    f.Int("stopBits", s.nStopBits);
    Named(f, "flowControl", s.nFlowControl, kFlowNames);
    f.Flag("enableRx", s.bEnableRx);
    f.Flag("enableTx", s.bEnableTx);
    return s;
}

// "port" of an input or output record.
void ReadPort(const Fields& f, CQxCommPort& port) {
    if (const json* v = f.Find("port"))
        port.SetSettings(PortFromJson(*v, f.PathOf("port"), f.GetProblems()));
}

CZelTenPortInput InputFromJson(const json& v, const std::string& path, Problems& problems) {
    const Fields f(v, path,
                   {"port", "firstController", "lastController", "inputType", "dsplyPosMap"},
                   problems);
    CZelTenPortInput in;
    ReadPort(f, in);
    int n = in.GetFirstController();
    f.Int("firstController", n);
    in.SetFirstController(n);
    n = in.GetLastController();
    f.Int("lastController", n);
    in.SetLastController(n);
    n = in.GetInputType();
    f.Int("inputType", n);
    in.SetInputType(n);
    std::vector<std::int32_t> map = in.GetDsplyPosMap();
    f.IntList("dsplyPosMap", map);
    in.SetDsplyPosMap(std::move(map));
    return in;
}

CZelTenPortOutput OutputFromJson(const json& v, const std::string& path, Problems& problems) {
    const Fields f(v, path, {"port", "outputType", "teamTNMCSize", "playerTNMCSize"}, problems);
    CZelTenPortOutput out;
    ReadPort(f, out);
    int n = out.GetOutputType();
    f.Int("outputType", n);
    out.SetOutputType(n);
    n = out.GetTeamTNMCSize();
    f.Int("teamTNMCSize", n);
    out.SetTeamTNMCSize(n);
    n = out.GetPlayerTNMCSize();
    f.Int("playerTNMCSize", n);
    out.SetPlayerTNMCSize(n);
    return out;
}

CZelTenPlayer PlayerFromJson(const json& v, const std::string& path, Problems& problems) {
    const Fields f(v, path, {"number", "name"}, problems);
    int number = 0;
    std::string name;
    f.Int("number", number);
    f.Text("name", name);
    return CZelTenPlayer(number, name);
}

CZelTenDsplyPosition DsplyPositionFromJson(const json& v, const std::string& path,
                                           Problems& problems) {
    const Fields f(v, path,
                   {"controller", "enabled", "homePlayers", "visitorPlayers", "homeSetScores",
                    "visitorSetScores", "homeWinner", "visitorWinner", "selectedItem", "flashItem",
                    "flashCount", "matchType", "homeGame", "visitorGame", "controllerPage",
                    "homeServe", "visitorServe"},
                   problems);
    CZelTenDsplyPosition dp;
    // Scalars through their accessor pairs.
    struct Scalar {
        const char* key;
        int (CZelTenDsplyPosition::*get)() const;
        BOOL (CZelTenDsplyPosition::*set)(const int&);
        bool flag = false;
    };
    static const Scalar scalars[] = {
        {"controller", &CZelTenDsplyPosition::GetController, &CZelTenDsplyPosition::SetController},
        {"enabled", &CZelTenDsplyPosition::GetEnabled, &CZelTenDsplyPosition::SetEnabled, true},
        {"homeWinner", &CZelTenDsplyPosition::GetHomeWinner, &CZelTenDsplyPosition::SetHomeWinner,
         true},
        {"visitorWinner", &CZelTenDsplyPosition::GetVisitorWinner,
         &CZelTenDsplyPosition::SetVisitorWinner, true},
        {"selectedItem", &CZelTenDsplyPosition::GetSelectedItem,
         &CZelTenDsplyPosition::SetSelectedItem},
        {"flashItem", &CZelTenDsplyPosition::GetFlashItem, &CZelTenDsplyPosition::SetFlashItem},
        {"flashCount", &CZelTenDsplyPosition::GetFlashCount, &CZelTenDsplyPosition::SetFlashCount},
        {"matchType", &CZelTenDsplyPosition::GetMatchType, &CZelTenDsplyPosition::SetMatchType},
        {"homeGame", &CZelTenDsplyPosition::GetHomeGame, &CZelTenDsplyPosition::SetHomeGame},
        {"visitorGame", &CZelTenDsplyPosition::GetVisitorGame,
         &CZelTenDsplyPosition::SetVisitorGame},
        {"controllerPage", &CZelTenDsplyPosition::GetControllerPage,
         &CZelTenDsplyPosition::SetControllerPage},
        {"homeServe", &CZelTenDsplyPosition::GetHomeServe, &CZelTenDsplyPosition::SetHomeServe,
         true},
        {"visitorServe", &CZelTenDsplyPosition::GetVisitorServe,
         &CZelTenDsplyPosition::SetVisitorServe, true},
    };
    for (const Scalar& s : scalars) {
        int value = (dp.*s.get)();
        if (s.flag)
            f.Flag(s.key, value);
        else
            f.Int(s.key, value);
        (dp.*s.set)(value);
    }
    std::vector<std::int32_t> list = dp.GetHomePlayers();
    f.IntList("homePlayers", list);
    dp.SetHomePlayers(std::move(list));
    list = dp.GetVisitorPlayers();
    f.IntList("visitorPlayers", list);
    dp.SetVisitorPlayers(std::move(list));
    list = dp.GetHomeSetScores();
    f.IntList("homeSetScores", list);
    dp.SetHomeSetScores(std::move(list));
    list = dp.GetVisitorSetScores();
    f.IntList("visitorSetScores", list);
    dp.SetVisitorSetScores(std::move(list));
    return dp;
}
}  // namespace

ordered_json ConfigurationToJson(const CZelTenConfiguration& c) {
    ordered_json j;
    j["numDsplyPositions"] = c.GetNumDsplyPositions();
    j["maxSetScore"] = c.GetMaxSetScore();
    j["homeTeamName"] = Latin1ToUtf8(c.GetHomeTeamName());
    j["visitorTeamName"] = Latin1ToUtf8(c.GetVisitorTeamName());
    j["homeIndicator"] = Latin1ToUtf8(c.GetHomeIndicator());
    j["visitorIndicator"] = Latin1ToUtf8(c.GetVisitorIndicator());
    ordered_json inputs = ordered_json::array();
    for (int i = 0; i < c.GetNumInputs(); ++i) {
        const CZelTenPortInput in = c.GetInput(i);
        ordered_json e;
        e["port"] = ToJson(in.GetSettings());
        e["firstController"] = in.GetFirstController();
        e["lastController"] = in.GetLastController();
        e["inputType"] = in.GetInputType();
        e["dsplyPosMap"] = in.GetDsplyPosMap();
        inputs.push_back(std::move(e));
    }
    j["inputs"] = std::move(inputs);
    ordered_json outputs = ordered_json::array();
    for (int i = 0; i < c.GetNumOutputs(); ++i) {
        const CZelTenPortOutput out = c.GetOutput(i);
        ordered_json e;
        e["port"] = ToJson(out.GetSettings());
        e["outputType"] = out.GetOutputType();
        e["teamTNMCSize"] = out.GetTeamTNMCSize();
        e["playerTNMCSize"] = out.GetPlayerTNMCSize();
        outputs.push_back(std::move(e));
    }
    j["outputs"] = std::move(outputs);
    ordered_json players = ordered_json::array();
    for (int i = 0; i < c.GetNumPlayers(); ++i) {
        const CZelTenPlayer p = c.GetPlayer(i);
        players.push_back({{"number", p.GetNumber()}, {"name", Latin1ToUtf8(p.GetName())}});
    }
    j["players"] = std::move(players);
    ordered_json dsply = ordered_json::array();
    for (int i = 0; i < c.GetNumDsplyPositions(); ++i)
        dsply.push_back(ToJson(c.GetDsplyPosition(i)));
    j["dsplyPositions"] = std::move(dsply);
    j["controllerType"] = c.GetControllerType();
    j["homeTeamScore"] = c.GetHomeTeamScore();
    j["visitorTeamScore"] = c.GetVisitorTeamScore();
    j["scoringSystem"] = c.GetScoringSystem();
    return j;
}

std::vector<ConfigFinding> ReadConfigurationJson(const json& document, CZelTenConfiguration& c) {
    Problems problems;
    const Fields f(
        document, "",
        {"numDsplyPositions", "maxSetScore", "homeTeamName", "visitorTeamName", "homeIndicator",
         "visitorIndicator", "inputs", "outputs", "players", "dsplyPositions", "controllerType",
         "homeTeamScore", "visitorTeamScore", "scoringSystem"},
        problems);
    struct Scalar {
        const char* key;
        int (CZelTenConfiguration::*get)() const;
        BOOL (CZelTenConfiguration::*set)(const int&);
    };
    static const Scalar scalars[] = {
        {"maxSetScore", &CZelTenConfiguration::GetMaxSetScore,
         &CZelTenConfiguration::SetMaxSetScore},
        {"controllerType", &CZelTenConfiguration::GetControllerType,
         &CZelTenConfiguration::SetControllerType},
        {"homeTeamScore", &CZelTenConfiguration::GetHomeTeamScore,
         &CZelTenConfiguration::SetHomeTeamScore},
        {"visitorTeamScore", &CZelTenConfiguration::GetVisitorTeamScore,
         &CZelTenConfiguration::SetVisitorTeamScore},
        {"scoringSystem", &CZelTenConfiguration::GetScoringSystem,
         &CZelTenConfiguration::SetScoringSystem},
    };
    for (const Scalar& s : scalars) {
        int value = (c.*s.get)();
        f.Int(s.key, value);
        (c.*s.set)(value);
    }
    struct Text {
        const char* key;
        std::string (CZelTenConfiguration::*get)() const;
        BOOL (CZelTenConfiguration::*set)(const std::string&);
    };
    static const Text texts[] = {
        {"homeTeamName", &CZelTenConfiguration::GetHomeTeamName,
         &CZelTenConfiguration::SetHomeTeamName},
        {"visitorTeamName", &CZelTenConfiguration::GetVisitorTeamName,
         &CZelTenConfiguration::SetVisitorTeamName},
        {"homeIndicator", &CZelTenConfiguration::GetHomeIndicator,
         &CZelTenConfiguration::SetHomeIndicator},
        {"visitorIndicator", &CZelTenConfiguration::GetVisitorIndicator,
         &CZelTenConfiguration::SetVisitorIndicator},
    };
    for (const Text& t : texts) {
        std::string value = (c.*t.get)();
        f.Text(t.key, value);
        (c.*t.set)(value);
    }

    if (const json* v = f.Find("inputs"))
        if (const json* list = List(*v, "inputs", kMaxPortRecords, "inputs", problems))
            for (std::size_t i = 0; i < list->size(); ++i)
                c.SetInput(-1, InputFromJson((*list)[i], Index("inputs", i), problems));
    if (const json* v = f.Find("outputs"))
        if (const json* list = List(*v, "outputs", kMaxPortRecords, "outputs", problems))
            for (std::size_t i = 0; i < list->size(); ++i)
                c.SetOutput(-1, OutputFromJson((*list)[i], Index("outputs", i), problems));
    // Players in the order given, which is the order of the file (a dump keeps name order).
    if (const json* v = f.Find("players"))
        if (const json* list = List(*v, "players", kMaxPlayers, "players", problems))
            for (std::size_t i = 0; i < list->size(); ++i)
                c.InsertPlayer(c.GetNumPlayers(),
                               PlayerFromJson((*list)[i], Index("players", i), problems));
    int count = 0;
    bool listed = true;
    if (const json* v = f.Find("dsplyPositions")) {
        const json* list =
            List(*v, "dsplyPositions", kMaxListedDsplyPositions, "display positions", problems);
        listed = list != nullptr;
        for (std::size_t i = 0; list && i < list->size(); ++i) {
            const CZelTenDsplyPosition dp =
                DsplyPositionFromJson((*list)[i], Index("dsplyPositions", i), problems);
            c.AddDsplyPosition();
            c.SetDsplyPosition(static_cast<int>(i), dp);
            ++count;
        }
    }
    int stated = count;
    f.Int("numDsplyPositions", stated);
    if (stated != count && listed)
        problems.Add("numDsplyPositions", std::to_string(stated) + " does not match the " +
                                              std::to_string(count) + " entries of dsplyPositions");
    c.SetNumDsplyPositions(count);
    return problems.Take();
}

void ConfigurationFromJson(const json& document, CZelTenConfiguration& config) {
    const std::vector<ConfigFinding> problems = ReadConfigurationJson(document, config);
    if (!problems.empty()) throw ConfigJsonError(problems.front().Text());
}
