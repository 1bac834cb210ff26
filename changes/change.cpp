/*
 * Turns a venue change into keys and back, and builds one by comparing two configurations. Walking
 * the field declaration with ForEachField gives each setting its slot in the value array, its key
 * and its words, so storing, finding, listing and comparing all rest on that one order. SettingsOf
 * copies a configuration's settings under its lock, and SettingsChange keeps those that differ
 * between two such copies. Court fields and team scores travel beside the settings, and Keys and
 * Drop treat all three kinds alike.
 */
#include "changes/change.h"

#include <algorithm>
#include <mutex>

#include "config/configuration.h"
#include "config/port_record_fields.h"

namespace {
using Stored = CZelTenConfiguration::Stored;

// A setting's value type: a port list is carried as the records themselves.
template <typename T>
struct SettingType {
    using type = T;
};
// The configuration holds port records through unique_ptr, which can't be copied; a change needs
// values it can copy and compare.
template <typename R>
struct SettingType<std::vector<std::unique_ptr<R>>> {
    using type = std::vector<R>;
};

template <typename T>
void KeyOf(std::vector<std::string>& keys, const std::optional<T>& field, const char* key) {
    if (field) keys.emplace_back(key);
}
}  // namespace

// The walk can't stop early, so the field count doubles as the "not found" mark: the first match
// replaces it and later fields no longer pass the test. A match state field is not found, even by
// its exact name.
std::size_t ChangedSettings::IndexOf(std::string_view key) {
    std::size_t i = 0, found = kNumStoredFields<Stored>;
    ForEachField<Stored>([&](const auto& d) {
        if (found == kNumStoredFields<Stored> && IsSettingField(d) && key == d.pszName) found = i;
        ++i;
    });
    return found;
}

bool ChangedSettings::Set(std::string_view key, SettingValue value) {
    bool set = false;
    std::size_t i = 0;
    ForEachField<Stored>([&](const auto& d) {
        using T = typename SettingType<FieldTypeOf<decltype(d)>>::type;
        if constexpr (std::is_constructible_v<SettingValue, T>) {
            if (!set && IsSettingField(d) && key == d.pszName && std::holds_alternative<T>(value)) {
                m_values[i] = std::move(value);
                set = true;
            }
        }
        // Counts fields of every type, also those that can't be a setting; otherwise the slot
        // would no longer agree with IndexOf and Get would read another field's value.
        ++i;
    });
    return set;
}

void ChangedSettings::Drop(std::string_view key) {
    const std::size_t i = IndexOf(key);
    // An unknown key gives the index one past the end, so dropping it does nothing.
    if (i < m_values.size()) m_values[i].reset();
}

std::vector<std::string> ChangedSettings::Keys() const {
    std::vector<std::string> keys;
    std::size_t i = 0;
    ForEachField<Stored>([&](const auto& d) {
        // The index must advance for unset fields too, hence the increment inside the condition.
        if (m_values[i++]) keys.emplace_back(d.pszName);
    });
    return keys;
}

std::string CourtKey(int nCourt, ECourtField field) {
    return "dp" + std::to_string(nCourt) + "." + CourtFieldName(field);
}

// For "dp12.homeGame" the dot is at 4 and the digits between give court 12. A dot at 2 means there
// is no number, as in "dp.homeGame".
bool ParseCourtKey(const std::string& key, int* pCourt, ECourtField* pField) {
    if (key.rfind("dp", 0) != 0) return false;
    const std::size_t dot = key.find('.');
    if (dot == std::string::npos || dot == 2) return false;
    int court = 0;
    for (std::size_t i = 2; i < dot; ++i) {
        // The bound is tested before the next digit is added, so the number can reach at most
        // 1000009 and the int can't overflow.
        if (key[i] < '0' || key[i] > '9' || court > 100000) return false;
        court = court * 10 + (key[i] - '0');
    }
    if (!CourtFieldByName(std::string_view(key).substr(dot + 1), pField)) return false;
    *pCourt = court;
    return true;
}

std::string DescribeChangeKey(const std::string& key) {
    int court = 0;
    ECourtField field;
    if (ParseCourtKey(key, &court, &field))
        return DescribeCourtField(field) + " of display position " + std::to_string(court + 1);
    // A key that no field has comes back unchanged.
    std::string words = key;
    ForEachField<Stored>([&](const auto& d) {
        if (key == d.pszName) words = d.pszWords;
    });
    return words;
}

std::vector<std::string> VenueChange::Keys() const {
    std::vector<std::string> keys = settings.Keys();
    for (const CourtSet& set : courts) {
        std::string key = CourtKey(set.nCourt, set.field);
        // Two sets of the same court field give one key.
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(std::move(key));
    }
    KeyOf(keys, homeTeamScore, "homeTeamScore");
    KeyOf(keys, visitorTeamScore, "visitorTeamScore");
    return keys;
}

void VenueChange::Drop(const std::vector<std::string>& keys) {
    auto named = [&](const char* key) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    };
    for (const std::string& key : keys) settings.Drop(key);
    std::erase_if(courts, [&](const CourtSet& set) {
        return std::find(keys.begin(), keys.end(), CourtKey(set.nCourt, set.field)) != keys.end();
    });
    // The expected score goes with the score it guards; a court's expected value sits inside its
    // CourtSet and is erased with it.
    if (named("homeTeamScore")) {
        homeTeamScore.reset();
        expectedHomeTeamScore.reset();
    }
    if (named("visitorTeamScore")) {
        visitorTeamScore.reset();
        expectedVisitorTeamScore.reset();
    }
}

std::vector<CourtSet> WholeCourts(const std::vector<CZelTenDsplyPosition>& records) {
    std::vector<CourtSet> sets;
    sets.reserve(records.size() * kNumCourtFields);
    for (std::size_t c = 0; c < records.size(); ++c)
        for (int f = 0; f < kNumCourtFields; ++f) {
            const auto field = static_cast<ECourtField>(f);
            // The expected value stays empty, so these sets carry no condition on what the court
            // holds now.
            sets.push_back({static_cast<int>(c), field, GetCourtField(records[c], field), {}});
        }
    return sets;
}

bool SameInputs(const std::vector<CZelTenPortInput>& a, const std::vector<CZelTenPortInput>& b) {
    // With both ends given, lists of different length are unequal; order counts too, so swapping
    // two inputs is a difference.
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(),
        [](const CZelTenPortInput& x, const CZelTenPortInput& y) { return SamePortRecord(x, y); });
}

bool SameOutputs(const std::vector<CZelTenPortOutput>& a, const std::vector<CZelTenPortOutput>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const CZelTenPortOutput& x, const CZelTenPortOutput& y) {
                          return SamePortRecord(x, y);
                      });
}

bool SamePlayers(const std::vector<CZelTenPlayer>& a, const std::vector<CZelTenPlayer>& b) {
    return a == b;
}

namespace {
// Two values of one setting: port lists as a change compares them.
template <typename T>
bool SameSetting(const T& a, const T& b) {
    // Serves numbers, texts and players; for port lists the compiler prefers the plain overloads
    // below.
    return a == b;
}
bool SameSetting(const std::vector<CZelTenPortInput>& a, const std::vector<CZelTenPortInput>& b) {
    return SameInputs(a, b);
}
bool SameSetting(const std::vector<CZelTenPortOutput>& a, const std::vector<CZelTenPortOutput>& b) {
    return SameOutputs(a, b);
}
}  // namespace

std::vector<CZelTenPortInput> InputsOf(const CZelTenConfiguration& c) {
    // Held over count and records, so the list comes from one state. SettingsOf calls this with
    // the lock already taken, so it must be a lock that the same thread can take again.
    std::lock_guard lock(c.GetLock());
    std::vector<CZelTenPortInput> list;
    for (int i = 0; i < c.GetNumInputs(); ++i) list.push_back(c.GetInput(i));
    return list;
}

std::vector<CZelTenPortOutput> OutputsOf(const CZelTenConfiguration& c) {
    std::lock_guard lock(c.GetLock());
    std::vector<CZelTenPortOutput> list;
    for (int i = 0; i < c.GetNumOutputs(); ++i) list.push_back(c.GetOutput(i));
    return list;
}

std::vector<CZelTenPlayer> PlayersOf(const CZelTenConfiguration& c) {
    std::lock_guard lock(c.GetLock());
    std::vector<CZelTenPlayer> list;
    for (int i = 0; i < c.GetNumPlayers(); ++i) list.push_back(c.GetPlayer(i));
    return list;
}

ChangedSettings SettingsOf(const CZelTenConfiguration& c) {
    std::lock_guard lock(c.GetLock());
    ChangedSettings settings;
    ForEachField<Stored>([&](const auto& d) {
        using T = FieldTypeOf<decltype(d)>;
        if constexpr (kIsSettingType<T>) {
            // Team scores are plain ints and pass the type test above; only this check on the
            // field itself keeps them out.
            if (!IsSettingField(d)) return;
            if constexpr (std::is_same_v<T, std::vector<std::unique_ptr<CZelTenPortInput>>>)
                settings.Set(d.pszName, InputsOf(c));
            else if constexpr (std::is_same_v<T, std::vector<std::unique_ptr<CZelTenPortOutput>>>)
                settings.Set(d.pszName, OutputsOf(c));
            else if constexpr (std::is_constructible_v<SettingValue, T>)
                settings.Set(d.pszName, d.Of(c.StoredFields()));
            else
                static_assert(!sizeof(T*), "a setting of this type needs a form in a change");
        }
    });
    return settings;
}

VenueChange SettingsChange(const CZelTenConfiguration& base, const CZelTenConfiguration& edited) {
    // One lock at a time: a working copy is made from the live configuration under the live
    // lock, so holding both here in the other order could deadlock.
    const ChangedSettings a = SettingsOf(base);
    const ChangedSettings b = SettingsOf(edited);
    VenueChange change;
    ForEachField<Stored>([&](const auto& d) {
        using T = typename SettingType<FieldTypeOf<decltype(d)>>::type;
        if constexpr (kIsSettingType<T>) {
            // Both pointers are null for a match state field, which SettingsOf never stores, so it
            // is skipped. With maxSetScore 9 in base and 7 in edited, the change carries 7.
            const T* before = a.Get<T>(d.pszName);
            const T* after = b.Get<T>(d.pszName);
            if (before && after && !SameSetting(*before, *after))
                change.settings.Set(d.pszName, *after);
        }
    });
    return change;
}
