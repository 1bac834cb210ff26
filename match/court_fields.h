#pragma once
// The fields of a display position one by one, as a change and the score history name them: each
// field of the record's declaration (CZelTenDsplyPositionFields, match/display_position.h), in
// its order, and of a number list its first entries ("homePlayers[0]", "homeSetScores[2]"),
// each with its key, its words for the operator ("home game score", "visitor set 3"), its value
// and a setter. A field added to the declaration is a court field with nothing more to write.
// The names and words are made once, on first use, and never change: any thread may read them;
// a court field of a live record is read and set under the configuration's lock.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "match/display_position.h"

namespace court_fields_detail {
using Stored = CZelTenDsplyPositionFields;
template <typename T>
constexpr int CourtFieldsOf(const CStoredField<Stored, T>& f) {
    static_assert(std::is_same_v<T, int> || std::is_same_v<T, std::vector<std::int32_t>>,
                  "a court field is an int or a number list: a display position field of another "
                  "type needs a form of its own in a change and in the history");
    return std::is_same_v<T, int> ? 1 : f.nEntries;
}
// The court field of a declared field's key (and entry of a number list), counted in the order
// of the declaration.
constexpr int IndexOf(std::string_view key, int entry) {
    int index = 0, found = -1;
    ForEachField<Stored>([&](const auto& f) {
        const int n = CourtFieldsOf(f);
        if (found < 0 && key == f.pszName && entry < n && (entry >= 0) == (f.nEntries > 0))
            found = index + (entry < 0 ? 0 : entry);
        index += n;
    });
    return found >= 0 ? found : throw "no such court field";
}
constexpr int Count() {
    int n = 0;
    ForEachField<Stored>([&](const auto& f) { n += CourtFieldsOf(f); });
    return n;
}
}  // namespace court_fields_detail

// A court field, by its place among them. The names below are those the program refers to; every
// value from 0 to kNumCourtFields - 1 is a court field, named or not.
enum class ECourtField : int {
    kController = court_fields_detail::IndexOf("controller", -1),
    kEnabled = court_fields_detail::IndexOf("enabled", -1),
    kHomePlayer1 = court_fields_detail::IndexOf("homePlayers", 0),
    kHomePlayer2 = court_fields_detail::IndexOf("homePlayers", 1),
    kVisitorPlayer1 = court_fields_detail::IndexOf("visitorPlayers", 0),
    kVisitorPlayer2 = court_fields_detail::IndexOf("visitorPlayers", 1),
    kHomeSet1 = court_fields_detail::IndexOf("homeSetScores", 0),
    kHomeSet2 = court_fields_detail::IndexOf("homeSetScores", 1),
    kHomeSet3 = court_fields_detail::IndexOf("homeSetScores", 2),
    kVisitorSet1 = court_fields_detail::IndexOf("visitorSetScores", 0),
    kVisitorSet2 = court_fields_detail::IndexOf("visitorSetScores", 1),
    kVisitorSet3 = court_fields_detail::IndexOf("visitorSetScores", 2),
    kHomeWinner = court_fields_detail::IndexOf("homeWinner", -1),
    kVisitorWinner = court_fields_detail::IndexOf("visitorWinner", -1),
    kSelectedItem = court_fields_detail::IndexOf("selectedItem", -1),
    kFlashItem = court_fields_detail::IndexOf("flashItem", -1),
    kFlashCount = court_fields_detail::IndexOf("flashCount", -1),
    kMatchType = court_fields_detail::IndexOf("matchType", -1),
    kHomeGame = court_fields_detail::IndexOf("homeGame", -1),
    kVisitorGame = court_fields_detail::IndexOf("visitorGame", -1),
    kControllerPage = court_fields_detail::IndexOf("controllerPage", -1),
    kHomeServe = court_fields_detail::IndexOf("homeServe", -1),
    kVisitorServe = court_fields_detail::IndexOf("visitorServe", -1),
};
inline constexpr int kNumCourtFields = court_fields_detail::Count();

// "homeGame", "visitorSetScores[2]", "selectedItem", ...
const char* CourtFieldName(ECourtField field);
// The field of that name; false for a name no field has.
bool CourtFieldByName(std::string_view name, ECourtField* pField);
// For the operator: "home game score", "visitor set 3", "selected item", ...
std::string DescribeCourtField(ECourtField field);
// The flags of its declared field (kFieldMark, kFieldRunState, ...).
unsigned CourtFieldFlags(ECourtField field);

// An entry that a list read from a file lacks reads as the entry's default (0 for a player, -1
// for a set score), and is not stored into.
int GetCourtField(const CZelTenDsplyPosition& dp, ECourtField field);
void SetCourtField(CZelTenDsplyPosition& dp, ECourtField field, int value);
// What a switch controller selected, its page and the flashing: the court's own state, which a
// change may set (Clear All, a restore) but an undo never puts back, and the history never
// records.
inline bool IsRunStateField(ECourtField field) {
    return (CourtFieldFlags(field) & kFieldRunState) != 0;
}
// The fields whose change the inputs' controller maps follow.
inline bool IsMapField(ECourtField field) {
    return field == ECourtField::kController || field == ECourtField::kEnabled;
}
// 0 and -1 both mean "no player" (the editor stores -1 for its empty entry): for the player
// fields, two such values are the same value.
bool SameCourtValue(ECourtField field, int a, int b);
