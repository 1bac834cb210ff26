#pragma once
// One change of a running venue as its maker builds it: the fields it sets and nothing else,
// the generation of the state it was made from, and who made it. A configuration dialog's OK,
// `zeltennis-cfg apply`, the Display Position editor's OK, a team-score edit, Clear All, undo,
// redo and Restore Backup each build one and hand it to the change service
// (changes/change_service.h); none of them touches the live configuration itself.
//
// Ownership: a plain value; its port records are closed copies (the service's port supervisor
// decides which live records they keep, restart or add).
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "config/configuration.h"
#include "config/player.h"
#include "config/port_input.h"
#include "config/port_output.h"
#include "match/court_fields.h"

// A value of one of the configuration's settings, as a change carries it: an int, a text, or a
// list of port records (closed copies) or of players.
using SettingValue = std::variant<int, std::string, std::vector<CZelTenPortInput>,
                                  std::vector<CZelTenPortOutput>, std::vector<CZelTenPlayer>>;

// The settings are the fields of the configuration's declaration (CZelTenConfigurationFields)
// that a dialog's working copy or a file hands over: all of them but the match state (the team
// scores) and the display positions, which are court fields. A field added there is a setting
// with nothing more to write.
template <typename T>
inline constexpr bool kIsSettingType = !std::is_same_v<T, std::vector<CZelTenDsplyPosition>>;
template <typename D>
constexpr bool IsSettingField(const D& d) {
    return kIsSettingType<FieldTypeOf<D>> && !d.Has(kFieldMatchState);
}

// The settings one change sets, each under the key of its field ("maxSetScore", "inputs").
class ChangedSettings {
  public:
    // Sets the setting of that key; false (nothing set) for a key that is no setting, or a
    // value of another type than its field's (a port list as the records themselves).
    bool Set(std::string_view key, SettingValue value);
    // The value set under that key, if it is of type T; null otherwise.
    template <typename T>
    const T* Get(std::string_view key) const {
        const std::size_t i = IndexOf(key);
        if (i >= m_values.size() || !m_values[i]) return nullptr;
        return std::get_if<T>(&*m_values[i]);
    }
    void Drop(std::string_view key);
    // The keys set, in the order of the declaration.
    std::vector<std::string> Keys() const;
    bool IsEmpty() const { return Keys().empty(); }

  private:
    // The place of a field in the declaration; past the end for a key no field has.
    static std::size_t IndexOf(std::string_view key);

    std::array<std::optional<SettingValue>, kNumStoredFields<CZelTenConfiguration::Stored>>
        m_values;
};

// One field of one court: the value to set, and for undo and redo the value the field must
// still hold (a court message that changed it since is reported, not overwritten unasked).
struct CourtSet {
    int nCourt = 0;  // display position index
    ECourtField field = ECourtField::kController;
    int nValue = 0;
    std::optional<int> expected;
    bool operator==(const CourtSet&) const = default;
};

struct VenueChange {
    // Made on the state as it is when the service takes it (nothing newer can be in between).
    static constexpr std::uint64_t kOnCurrentState = std::numeric_limits<std::uint64_t>::max();

    // Who made it, as the score history names it: "General Options", "zeltennis-cfg apply",
    // "Display Position editor", "main window", "Undo: Clear All", "Restore Backup".
    std::string strSource;
    // The generation of the state the change was made from (ChangeService::Snapshot).
    std::uint64_t nBaseGeneration = kOnCurrentState;

    // Settings; each unset one is left as it is.
    ChangedSettings settings;

    // The match state: court fields (applied after the number of display positions; a court
    // that does not exist then is left out) and the team scores.
    std::vector<CourtSet> courts;
    std::optional<int> homeTeamScore, visitorTeamScore;
    std::optional<int> expectedHomeTeamScore, expectedVisitorTeamScore;  // as CourtSet

    // The step on the operator window's undo stack ("General Options", "Team Score"); empty: the
    // change is no step of its own (an undo, a redo, a restore). Steps in a row with the same
    // merge id are one step (the team scores, changed with the arrows).
    std::string strUndoText;
    int nUndoMergeId = -1;

    // The keys of the fields it names, in one order: "homeTeamName", "inputs", "dp2.homeGame",
    // "homeTeamScore", ...: what a newer change is compared by.
    std::vector<std::string> Keys() const;
    // Leaves out the fields of these keys.
    void Drop(const std::vector<std::string>& keys);
    bool IsEmpty() const { return Keys().empty(); }
};

// The key of a court field ("dp2.homeGame": display position index 2), and back.
std::string CourtKey(int nCourt, ECourtField field);
bool ParseCourtKey(const std::string& key, int* pCourt, ECourtField* pField);
// A key in the operator's words: "home team name", "the inputs", "home game score of display
// position 3".
std::string DescribeChangeKey(const std::string& key);

// Every court field of every court 0..nCourts-1 set from `records` (missing ones: the defaults),
// for the changes that put whole records in place (Clear All, a restore).
std::vector<CourtSet> WholeCourts(const std::vector<CZelTenDsplyPosition>& records);

// The port records as a change compares them: their port settings and every persistent field but
// the live state (an input's controller map follows the courts, kept by the supervisor for an
// input that stays).
bool SameInputs(const std::vector<CZelTenPortInput>& a, const std::vector<CZelTenPortInput>& b);
bool SameOutputs(const std::vector<CZelTenPortOutput>& a, const std::vector<CZelTenPortOutput>& b);
bool SamePlayers(const std::vector<CZelTenPlayer>& a, const std::vector<CZelTenPlayer>& b);

// Every setting of a configuration, read under its lock.
ChangedSettings SettingsOf(const CZelTenConfiguration& c);

std::vector<CZelTenPortInput> InputsOf(const CZelTenConfiguration& c);
std::vector<CZelTenPortOutput> OutputsOf(const CZelTenConfiguration& c);
std::vector<CZelTenPlayer> PlayersOf(const CZelTenConfiguration& c);

// The settings in which `edited` differs from `base`: what a configuration dialog's OK changes
// (its working copy against the copy it opened with) and what `apply` changes (the file against
// the live state). The match state (courts, team scores) is never part of it. Each
// configuration is read under its own lock, one at a time.
VenueChange SettingsChange(const CZelTenConfiguration& base, const CZelTenConfiguration& edited);
