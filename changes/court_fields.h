#pragma once
// The fields of a display position one by one, as a change names them: each with the name the
// score history gives it ("homeGame", "homePlayers[0]", ...; the run state of a controller's
// selection, page and flash under names of its own), its value and a setter.
#include <string>
#include <string_view>

#include "match/display_position.h"

enum class ECourtField : int {
    kController,
    kEnabled,
    kHomePlayer1,
    kHomePlayer2,
    kVisitorPlayer1,
    kVisitorPlayer2,
    kHomeGame,
    kVisitorGame,
    kHomeSet1,
    kHomeSet2,
    kHomeSet3,
    kVisitorSet1,
    kVisitorSet2,
    kVisitorSet3,
    kHomeServe,
    kVisitorServe,
    kHomeWinner,
    kVisitorWinner,
    kMatchType,
    // The run state: what a switch controller selected, its page, and the flashing.
    kSelectedItem,
    kControllerPage,
    kFlashItem,
    kFlashCount,
};
inline constexpr int kNumCourtFields = static_cast<int>(ECourtField::kFlashCount) + 1;

// "homeGame", "visitorSetScores[2]", "selectedItem", ...
const char* CourtFieldName(ECourtField field);
// The field of that name; false for a name no field has.
bool CourtFieldByName(std::string_view name, ECourtField* pField);
// For the operator: "home game score", "visitor set 3", "selected item", ...
std::string DescribeCourtField(ECourtField field);

int GetCourtField(const CZelTenDsplyPosition& dp, ECourtField field);
void SetCourtField(CZelTenDsplyPosition& dp, ECourtField field, int value);
// What a switch controller selected, its page and the flashing: the court's own state, which a
// change may set (Clear All, a restore) but an undo never puts back.
inline bool IsRunStateField(ECourtField field) {
    return field == ECourtField::kSelectedItem || field == ECourtField::kControllerPage ||
           field == ECourtField::kFlashItem || field == ECourtField::kFlashCount;
}
// The fields whose change the inputs' controller maps follow.
inline bool IsMapField(ECourtField field) {
    return field == ECourtField::kController || field == ECourtField::kEnabled;
}
// 0 and -1 both mean "no player" (the editor stores -1 for its empty entry): for the player
// fields, two such values are the same value.
bool SameCourtValue(ECourtField field, int a, int b);
