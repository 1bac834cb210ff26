/*
 * Turns a configuration into JSON with a fixed key order, and fills a configuration from such
 * JSON. Writing walks the getters and nests one object per record. Reading wraps each JSON object
 * in a Fields, which refuses unknown keys at once and then overwrites only those targets whose key
 * is present, so defaults survive for the rest. The path of each value is handed down through the
 * readers, and Refuse throws it with the problem as a ConfigJsonError. Both directions spell the
 * keys separately, so they must be changed together.
 */
#include "tools/cfg/config_json.h"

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
// The position of a name is the number stored in the configuration, for writing and for reading
// alike. Reordering or inserting names would change the meaning of existing files; a new name
// belongs at the end.
constexpr const char* kParityNames[] = {"none", "even", "odd", "mark", "space"};
constexpr const char* kFlowNames[] = {"none", "hardware", "software"};

// A value with a name is written by name; any other value the file may hold stays an integer.
template <std::size_t N>
ordered_json NamedValue(int value, const char* const (&names)[N]) {
    // With the parity names, 2 is written as "odd" while 5 and -1 are written as numbers. The test
    // for a negative value comes first because the cast would turn -1 into a huge index.
    if (value >= 0 && static_cast<std::size_t>(value) < N) return names[value];
    return value;
}

ordered_json ToJson(const CQxPortSettings& s) {
    // The ordered type keeps keys in the order of these assignments, so their sequence is the
    // layout of the output.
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

// The keys here have to match those DsplyPositionFromJson accepts; one written here but missing
// there would make a dump unreadable.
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

[[noreturn]] void Refuse(const std::string& path, const std::string& problem) {
    // This call does not return, so the readers can use it as a guard and go on below it with a
    // value known to be good.
    throw ConfigJsonError(path + ": " + problem);
}

// The top level has an empty path and gets no leading dot: "maxSetScore" stays as it is, while
// "inputs[1].port" and "parity" give "inputs[1].port.parity".
std::string Join(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}

// Positions count from 0, so the second input is reported as inputs[1].
std::string Index(const std::string& path, std::size_t i) {
    return path + "[" + std::to_string(i) + "]";
}

// An object whose keys are all known; looking a key up marks nothing, the check is up front.
class Fields {
  public:
    // Only a reference to the JSON value is kept, so the document must outlive this object. The
    // list of known keys is used during construction only and is not stored, as its array may end
    // with the calling statement.
    Fields(const json& value, std::string path, std::initializer_list<const char*> known)
        : m_value(value), m_path(std::move(path)) {
        if (!value.is_object()) Refuse(Where(), "expected an object");
        // A misspelt key is refused here instead of silently leaving its field at the default.
        // This runs before the object's values are read.
        for (const auto& item : value.items()) {
            bool found = false;
            for (const char* k : known) found = found || item.key() == k;
            if (!found) Refuse(Join(m_path, item.key()), "unknown key");
        }
    }

    const json* Find(const char* key) const {
        // The result points into the document, and null means the key is absent. A key whose value
        // is JSON null does count as present, and the type checks of the readers then refuse it.
        const auto it = m_value.find(key);
        return it == m_value.end() ? nullptr : &*it;
    }
    std::string PathOf(const char* key) const { return Join(m_path, key); }

    // Sets target when the key is there; a left-out key keeps the default already in target.
    void Int(const char* key, int& target) const {
        if (const json* v = Find(key)) target = AsInt(*v, PathOf(key));
    }
    // A flag: true or false, or the integer the file holds (any non-zero value is true).
    void Flag(const char* key, int& target) const {
        const json* v = Find(key);
        if (!v) return;
        // Booleans become 1 or 0, but an integer keeps its own value: 7 stays 7, so a flag stored
        // as an unusual non-zero number survives a dump and a read.
        if (v->is_boolean())
            target = v->get<bool>() ? TRUE : FALSE;
        else if (v->is_number_integer())
            target = AsInt(*v, PathOf(key));
        else
            Refuse(PathOf(key), "expected true, false or an integer");
    }
    void Text(const char* key, std::string& target) const {
        if (const json* v = Find(key)) target = AsText(*v, PathOf(key));
    }
    void IntList(const char* key, std::vector<std::int32_t>& target) const {
        if (const json* v = Find(key)) target = AsIntList(*v, PathOf(key));
    }

    static int AsInt(const json& v, const std::string& path) {
        // A number with a fraction or exponent, even 1.0, is a floating-point value to the parser
        // and is refused here.
        if (!v.is_number_integer()) Refuse(path, "expected an integer");
        // The parser stores non-negative integers as unsigned. They are compared as such because
        // 18446744073709551615 read as a signed number would become -1 and pass the range check.
        // 2147483647 is the largest value accepted, and 3000000000 is refused.
        if (v.is_number_unsigned()) {
            const auto u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
                Refuse(path, std::to_string(u) + " does not fit in 32 bits");
            return static_cast<int>(u);
        }
        const auto i = v.get<std::int64_t>();
        // Negative numbers arrive here: -2147483648 is accepted and -2147483649 is refused before
        // the cast could change it.
        if (i < std::numeric_limits<std::int32_t>::min() ||
            i > std::numeric_limits<std::int32_t>::max())
            Refuse(path, std::to_string(i) + " does not fit in 32 bits");
        return static_cast<int>(i);
    }
    static std::string AsText(const json& v, const std::string& path) {
        if (!v.is_string()) Refuse(path, "expected a string");
        // The configuration holds Latin-1, which ends at U+00FF. An e with an acute accent fits in
        // one byte, whereas the euro sign has no place and makes the whole text refused rather
        // than replaced.
        std::optional<std::string> latin1 = Utf8ToLatin1(v.get_ref<const std::string&>());
        if (!latin1) Refuse(path, "holds a character that Latin-1 cannot hold");
        return *latin1;
    }
    static std::vector<std::int32_t> AsIntList(const json& v, const std::string& path) {
        if (!v.is_array()) Refuse(path, "expected an array of integers");
        std::vector<std::int32_t> list;
        // Each element carries its own index in the path, so a wrong third entry is reported with
        // [2]. The caller's list is assigned only after every element has passed.
        for (std::size_t i = 0; i < v.size(); ++i) list.push_back(AsInt(v[i], Index(path, i)));
        return list;
    }

  private:
    // Used for the message about the object itself, where an empty path would leave nothing in
    // front of the colon.
    std::string Where() const { return m_path.empty() ? "the document" : m_path; }

    const json& m_value;
    std::string m_path;
};

// A named setting: one of the names, or (for values written by a newer program) an integer.
template <std::size_t N>
void Named(const Fields& f, const char* key, int& target, const char* const (&names)[N]) {
    const json* v = f.Find(key);
    if (!v) return;
    // Integers are taken without comparing them with the names, which lets a number that
    // NamedValue wrote come back unchanged.
    if (v->is_number_integer()) {
        target = Fields::AsInt(*v, f.PathOf(key));
        return;
    }
    // One loop both searches and collects the names for the message. "mark" matches at index 3 and
    // returns; a value that is no string matches nothing, so the list is complete when the refusal
    // is reached. The comparison is case-sensitive.
    std::string list;
    for (std::size_t i = 0; i < N; ++i) {
        if (v->is_string() && v->get_ref<const std::string&>() == names[i]) {
            target = static_cast<int>(i);
            return;
        }
        list += (i ? ", " : "") + std::string(names[i]);
    }
    Refuse(f.PathOf(key), "expected one of " + list);
}

const json& Array(const json& v, const std::string& path) {
    if (!v.is_array()) Refuse(path, "expected an array");
    return v;
}

CQxPortSettings PortFromJson(const json& v, const std::string& path) {
    const Fields f(v, path,
                   {"kind", "number", "name", "baudRate", "dataBits", "parity", "stopBits",
                    "flowControl", "enableRx", "enableTx"});
    // Keys left out keep what a new CQxPortSettings holds.
    CQxPortSettings s;
    f.Int("kind", s.nKind);
    f.Int("number", s.nPort);
    f.Text("name", s.strName);
    f.Int("baudRate", s.nBaudRate);
    f.Int("dataBits", s.nDataBits);
    Named(f, "parity", s.nParity, kParityNames);
    f.Int("stopBits", s.nStopBits);
    // Stop bits are the one port number with a narrower range checked here. The other plain
    // integers need only fit in 32 bits.
    if (s.nStopBits != 1 && s.nStopBits != 2) Refuse(f.PathOf("stopBits"), "expected 1 or 2");
    Named(f, "flowControl", s.nFlowControl, kFlowNames);
    f.Flag("enableRx", s.bEnableRx);
    f.Flag("enableTx", s.bEnableTx);
    return s;
}

// "port" of an input or output record.
void ReadPort(const Fields& f, CQxCommPort& port) {
    // A given port replaces the settings as a whole: its left-out keys take the defaults of
    // CQxPortSettings, not those the record had. Without the key the record's own settings stay.
    if (const json* v = f.Find("port")) port.SetSettings(PortFromJson(*v, f.PathOf("port")));
}

CZelTenPortInput InputFromJson(const json& v, const std::string& path) {
    const Fields f(v, path,
                   {"port", "firstController", "lastController", "inputType", "dsplyPosMap"});
    CZelTenPortInput in;
    ReadPort(f, in);
    // The same variable serves several fields, so each getter must run before the next read.
    // Without the reload, a left-out lastController would receive the value of firstController.
    int n = in.GetFirstController();
    f.Int("firstController", n);
    in.SetFirstController(n);
    n = in.GetLastController();
    f.Int("lastController", n);
    in.SetLastController(n);
    n = in.GetInputType();
    f.Int("inputType", n);
    in.SetInputType(n);
    // A given list replaces the default list entirely; the two are not merged by position.
    std::vector<std::int32_t> map = in.GetDsplyPosMap();
    f.IntList("dsplyPosMap", map);
    in.SetDsplyPosMap(std::move(map));
    return in;
}

CZelTenPortOutput OutputFromJson(const json& v, const std::string& path) {
    const Fields f(v, path, {"port", "outputType", "teamTNMCSize", "playerTNMCSize"});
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

CZelTenPlayer PlayerFromJson(const json& v, const std::string& path) {
    const Fields f(v, path, {"number", "name"});
    // The defaults for a player are set here, number 0 and an empty name, since the record is
    // constructed only after both are read.
    int number = 0;
    std::string name;
    f.Int("number", number);
    f.Text("name", name);
    return CZelTenPlayer(number, name);
}

CZelTenDsplyPosition DsplyPositionFromJson(const json& v, const std::string& path) {
    const Fields f(v, path,
                   {"controller", "enabled", "homePlayers", "visitorPlayers", "homeSetScores",
                    "visitorSetScores", "homeWinner", "visitorWinner", "selectedItem", "flashItem",
                    "flashCount", "matchType", "homeGame", "visitorGame", "controllerPage",
                    "homeServe", "visitorServe"});
    CZelTenDsplyPosition dp;
    // Scalars through their accessor pairs.
    struct Scalar {
        const char* key;
        int (CZelTenDsplyPosition::*get)() const;
        BOOL (CZelTenDsplyPosition::*set)(const int&);
        bool flag = false;
    };
    // One row per single-valued field; the four lists are handled after the loop. Rows without a
    // last member have flag false and accept integers only. A new field needs its row, its key in
    // the list of known keys and a line in ToJson. With the key known but the row missing, the
    // value would be accepted and ignored.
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
        // The current value is loaded first, so a left-out key writes the default back unchanged.
        int value = (dp.*s.get)();
        if (s.flag)
            f.Flag(s.key, value);
        else
            f.Int(s.key, value);
        (dp.*s.set)(value);
    }
    // After each move the vector's content is unspecified; the next getter refills it before it is
    // read again.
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
    // Created explicitly as an array because a default JSON value prints as null when nothing is
    // added, and the reader refuses null where it expects an array.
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
        // The two braced pairs become one object with the keys number and name, since each pair
        // starts with a string.
        players.push_back({{"number", p.GetNumber()}, {"name", Latin1ToUtf8(p.GetName())}});
    }
    j["players"] = std::move(players);
    ordered_json dsply = ordered_json::array();
    // The loop uses the same count that was written as numDsplyPositions, so the two agree when
    // the reader compares them.
    for (int i = 0; i < c.GetNumDsplyPositions(); ++i)
        dsply.push_back(ToJson(c.GetDsplyPosition(i)));
    j["dsplyPositions"] = std::move(dsply);
    j["controllerType"] = c.GetControllerType();
    j["homeTeamScore"] = c.GetHomeTeamScore();
    j["visitorTeamScore"] = c.GetVisitorTeamScore();
    j["scoringSystem"] = c.GetScoringSystem();
    return j;
}

// Values are stored while reading goes on. If the third input is refused, the first two and the
// fields before them are already in the configuration, so a caller that catches the error should
// not use it.
void ConfigurationFromJson(const json& document, CZelTenConfiguration& c) {
    const Fields f(
        document, "",
        {"numDsplyPositions", "maxSetScore", "homeTeamName", "visitorTeamName", "homeIndicator",
         "visitorIndicator", "inputs", "outputs", "players", "dsplyPositions", "controllerType",
         "homeTeamScore", "visitorTeamScore", "scoringSystem"});
    struct Scalar {
        const char* key;
        int (CZelTenConfiguration::*get)() const;
        BOOL (CZelTenConfiguration::*set)(const int&);
    };
    // The number of display positions is left out of this table on purpose: it is compared with
    // the list at the end instead of being set from the document directly.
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
    // The configuration passed in supplies the defaults, so what it held before the call remains
    // wherever the document is silent.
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

    if (const json* v = f.Find("inputs")) {
        // Nothing is cleared before the entries are stored, here or for the outputs and players,
        // which is why the caller should start with a fresh configuration.
        const json& list = Array(*v, "inputs");
        for (std::size_t i = 0; i < list.size(); ++i)
            c.SetInput(-1, InputFromJson(list[i], Index("inputs", i)));
    }
    if (const json* v = f.Find("outputs")) {
        const json& list = Array(*v, "outputs");
        for (std::size_t i = 0; i < list.size(); ++i)
            c.SetOutput(-1, OutputFromJson(list[i], Index("outputs", i)));
    }
    if (const json* v = f.Find("players")) {
        // In the order given, which is the order of the file (a dump keeps name order).
        const json& list = Array(*v, "players");
        // The count is asked for anew at each step, so every player is inserted behind the one
        // before.
        for (std::size_t i = 0; i < list.size(); ++i)
            c.InsertPlayer(c.GetNumPlayers(), PlayerFromJson(list[i], Index("players", i)));
    }
    // Stays 0 when the document has no dsplyPositions, and the configuration then ends with no
    // positions.
    int count = 0;
    if (const json* v = f.Find("dsplyPositions")) {
        const json& list = Array(*v, "dsplyPositions");
        count = static_cast<int>(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            // The entry is converted before a slot is added for it, so a refused entry adds no
            // empty position.
            const CZelTenDsplyPosition dp =
                DsplyPositionFromJson(list[i], Index("dsplyPositions", i));
            c.AddDsplyPosition();
            c.SetDsplyPosition(static_cast<int>(i), dp);
        }
    }
    // Starting from the real count makes the key optional. With 3 entries, a stated 3 or no key
    // passes, and a stated 4 is refused. Without any entries only 0 is accepted.
    int stated = count;
    f.Int("numDsplyPositions", stated);
    if (stated != count)
        Refuse("numDsplyPositions", std::to_string(stated) + " does not match the " +
                                        std::to_string(count) + " entries of dsplyPositions");
    c.SetNumDsplyPositions(count);
}
