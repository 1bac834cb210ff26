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
// The keys of a record's table, in its order, after those given first.
template <typename S>
std::vector<const char*> KeysOf(std::initializer_list<const char*> first = {}) {
    std::vector<const char*> keys(first);
    ForEachField<S>([&](const auto& f) { keys.push_back(f.pszName); });
    return keys;
}

// A value with a name is written by name; any other value the file may hold stays an integer.
template <typename F>
ordered_json IntToJson(int value, const F& field) {
    if (value >= 0 && value < field.nValueNames) return field.ppValueNames[value];
    return value;
}

ordered_json RecordToJson(const CZelTenPlayer& p);
ordered_json RecordToJson(const CZelTenDsplyPosition& dp);
ordered_json RecordToJson(const CZelTenPortInput& in);
ordered_json RecordToJson(const CZelTenPortOutput& out);

// A record of a list, held by value or (a port record) on the heap.
template <typename R>
const R& RecordOf(const R& r) {
    return r;
}
template <typename R>
const R& RecordOf(const std::unique_ptr<R>& r) {
    return *r;
}

// One field under its key: an int or a mark as an integer (a named value by its name), text as
// UTF-8, a number list as an array; a list of records each as its object.
template <typename F, typename T>
void FieldToJson(ordered_json& j, const F& f, const T& value) {
    if constexpr (std::is_same_v<T, int>) {
        j[f.pszName] = IntToJson(value, f);
    } else if constexpr (std::is_same_v<T, std::string>) {
        j[f.pszName] = Latin1ToUtf8(value);
    } else if constexpr (std::is_same_v<T, std::vector<std::int32_t>>) {
        j[f.pszName] = value;
    } else {
        ordered_json list = ordered_json::array();
        for (const auto& record : value) list.push_back(RecordToJson(RecordOf(record)));
        j[f.pszName] = std::move(list);
    }
}

// Every field of the stored struct s, in the order of its table.
template <typename S>
void FieldsToJson(ordered_json& j, const S& s) {
    ForEachField<S>([&](const auto& f) { FieldToJson(j, f, f.Of(s)); });
}

ordered_json RecordToJson(const PortSettings& s) {
    ordered_json j;
    FieldsToJson(j, s);
    return j;
}
ordered_json RecordToJson(const CZelTenPlayer& p) {
    ordered_json j;
    FieldsToJson(j, p.StoredFields());
    return j;
}
ordered_json RecordToJson(const CZelTenDsplyPosition& dp) {
    ordered_json j;
    FieldsToJson(j, dp.StoredFields());
    return j;
}
// A port record: its port settings under "port", then its own fields.
ordered_json RecordToJson(const CZelTenPortInput& in) {
    ordered_json j;
    j["port"] = RecordToJson(in.GetSettings());
    FieldsToJson(j, in.StoredFields());
    return j;
}
ordered_json RecordToJson(const CZelTenPortOutput& out) {
    ordered_json j;
    j["port"] = RecordToJson(out.GetSettings());
    FieldsToJson(j, out.StoredFields());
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

// Positions count from 0, so the second input is reported as inputs[1].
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
std::string NearestKey(const std::string& key, const std::vector<const char*>& known) {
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
    Fields(const json& value, std::string path, const std::vector<const char*>& known,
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
    // Used for the message about the object itself, where an empty path would leave nothing in
    // front of the colon.
    std::string Where() const { return m_path.empty() ? "the document" : m_path; }

    const json& m_value;
    std::string m_path;
    Problems& m_problems;
    bool m_bObject = true;
};

// A named setting: one of the names, or (for values written by a newer program) an integer.
void Named(const Fields& f, const char* key, int& target, const char* const* names, int count) {
    const json* v = f.Find(key);
    if (!v) return;
    if (v->is_number_integer()) {
        if (const auto n = Fields::AsInt(*v, f.PathOf(key), f.GetProblems())) target = *n;
        return;
    }
    std::string list;
    for (int i = 0; i < count; ++i) {
        if (v->is_string() && v->get_ref<const std::string&>() == names[i]) {
            target = i;
            return;
        }
        list += (i ? ", " : "") + std::string(names[i]);
    }
    f.GetProblems().Add(f.PathOf(key), "expected one of " + list);
}

// Sets each field of s whose key the object has (a left-out key keeps what s holds, the
// record's default); record lists are the caller's.
template <typename S>
void FieldsFromJson(const Fields& f, S& s) {
    ForEachField<S>([&](const auto& d) {
        using T = FieldTypeOf<decltype(d)>;
        T& value = d.Of(s);
        if constexpr (std::is_same_v<T, int>) {
            if (d.Has(kFieldCount)) return;  // follows its list: the caller's
            if (d.ppValueNames)
                Named(f, d.pszName, value, d.ppValueNames, d.nValueNames);
            else if (d.Has(kFieldMark))
                f.Flag(d.pszName, value);
            else
                f.Int(d.pszName, value);
        } else if constexpr (std::is_same_v<T, std::string>) {
            f.Text(d.pszName, value);
        } else if constexpr (std::is_same_v<T, std::vector<std::int32_t>>) {
            f.IntList(d.pszName, value);
        }
    });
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

PortSettings PortFromJson(const json& v, const std::string& path, Problems& problems) {
    const Fields f(v, path, KeysOf<PortSettings>(), problems);
    PortSettings s;
    FieldsFromJson(f, s);
    return s;
}

// A port record: "port", then its own fields.
template <typename Record>
Record PortRecordFromJson(const json& v, const std::string& path, Problems& problems) {
    const Fields f(v, path, KeysOf<typename Record::Stored>({"port"}), problems);
    Record record;
    if (const json* port = f.Find("port"))
        record.SetSettings(PortFromJson(*port, f.PathOf("port"), f.GetProblems()));
    FieldsFromJson(f, record.StoredFields());
    return record;
}

template <typename Record>
Record RecordFromJson(const json& v, const std::string& path, Problems& problems) {
    const Fields f(v, path, KeysOf<typename Record::Stored>(), problems);
    Record record;
    FieldsFromJson(f, record.StoredFields());
    return record;
}
}  // namespace

ordered_json ConfigurationToJson(const CZelTenConfiguration& c) {
    std::lock_guard lock(c.GetLock());
    const CZelTenConfiguration::Stored& s = c.StoredFields();
    ordered_json j;
    ForEachField<CZelTenConfiguration::Stored>([&](const auto& f) {
        using T = FieldTypeOf<decltype(f)>;
        if constexpr (std::is_same_v<T, std::vector<CZelTenDsplyPosition>>) {
            // As many as the count says, as the file holds them.
            ordered_json list = ordered_json::array();
            for (int i = 0; i < s.m_nNumDsplyPositions; ++i)
                list.push_back(RecordToJson(c.GetDsplyPosition(i)));
            j[f.pszName] = std::move(list);
        } else {
            FieldToJson(j, f, f.Of(s));
        }
    });
    return j;
}

std::vector<ConfigFinding> ReadConfigurationJson(const json& document, CZelTenConfiguration& c) {
    using Stored = CZelTenConfiguration::Stored;
    Problems problems;
    const Fields f(document, "", KeysOf<Stored>(), problems);
    std::lock_guard lock(c.GetLock());
    Stored& s = c.StoredFields();
    FieldsFromJson(f, s);
    // The lists, each record in its place even when it cannot be read, so that the check's
    // findings name the same index.
    auto list = [&](const char* key, std::size_t most, const char* what, auto add) {
        const json* v = f.Find(key);
        if (!v) return true;
        const json* items = List(*v, key, most, what, problems);
        for (std::size_t i = 0; items && i < items->size(); ++i) add((*items)[i], Index(key, i));
        return items != nullptr;
    };
    bool listed = true;  // the display positions, if given, are a list of their size
    ForEachField<Stored>([&](const auto& d) {
        using T = FieldTypeOf<decltype(d)>;
        T& value = d.Of(s);
        if constexpr (std::is_same_v<T, std::vector<std::unique_ptr<CZelTenPortInput>>>) {
            list(d.pszName, kMaxPortRecords, "inputs", [&](const json& v, const std::string& at) {
                value.push_back(std::make_unique<CZelTenPortInput>(
                    PortRecordFromJson<CZelTenPortInput>(v, at, problems)));
            });
        } else if constexpr (std::is_same_v<T, std::vector<std::unique_ptr<CZelTenPortOutput>>>) {
            list(d.pszName, kMaxPortRecords, "outputs", [&](const json& v, const std::string& at) {
                value.push_back(std::make_unique<CZelTenPortOutput>(
                    PortRecordFromJson<CZelTenPortOutput>(v, at, problems)));
            });
        } else if constexpr (std::is_same_v<T, std::vector<CZelTenPlayer>>) {
            // Players in the order given, which is the order of the file (a dump keeps name
            // order).
            list(d.pszName, kMaxPlayers, "players", [&](const json& v, const std::string& at) {
                value.push_back(RecordFromJson<CZelTenPlayer>(v, at, problems));
            });
        } else if constexpr (std::is_same_v<T, std::vector<CZelTenDsplyPosition>>) {
            listed =
                list(d.pszName, kMaxListedDsplyPositions, "display positions",
                     [&](const json& v, const std::string& at) {
                         value.push_back(RecordFromJson<CZelTenDsplyPosition>(v, at, problems));
                     });
        } else {
            static_assert(!kIsRecordList<T>, "a record list needs its JSON form here");
        }
    });
    // A left-out count is the length of the list; a given one must agree with it.
    const int count = static_cast<int>(s.m_arrDsplyPositions.size());
    int stated = count;
    ForEachField<Stored>([&](const auto& d) {
        if constexpr (std::is_same_v<FieldTypeOf<decltype(d)>, int>)
            if (d.Has(kFieldCount)) {
                f.Int(d.pszName, stated);
                if (stated != count && listed)
                    problems.Add(d.pszName, std::to_string(stated) + " does not match the " +
                                                std::to_string(count) +
                                                " entries of dsplyPositions");
                d.Of(s) = count;
            }
    });
    return problems.Take();
}

void ConfigurationFromJson(const json& document, CZelTenConfiguration& config) {
    const std::vector<ConfigFinding> problems = ReadConfigurationJson(document, config);
    if (!problems.empty()) throw ConfigJsonError(problems.front().Text());
}
