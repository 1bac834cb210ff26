/*
 * Lets every field of a display position be handled alike, as an enum value with a name, a
 * description and an int that can be read and written. Callers can then compare, set and record
 * fields in one loop without knowing the accessor behind each. One table holds the texts, indexed
 * by the enum value, and a pair of matching switches leads to the accessors. Nothing here keeps
 * state or takes a lock, so a caller working on a live record must hold the lock itself.
 */
#include "changes/court_fields.h"

#include <array>

namespace {
// The name is the exact text that CourtFieldByName matches; the words are the readable form given
// by DescribeCourtField. Both point to string literals, which live as long as the program.
struct FieldInfo {
    const char* name;
    const char* words;
};
// Rows must stand in the numeric order of ECourtField, because lookups use the enum value as the
// index; a swapped pair would silently exchange two fields. Too many rows do not compile, but a
// missing one does: the last entry is then left with null pointers, which the lookups would go on
// to use.
constexpr std::array<FieldInfo, kNumCourtFields> kFields = {{
    {"controller", "controller number"},
    {"enabled", "enabled mark"},
    {"homePlayers[0]", "home player 1"},
    {"homePlayers[1]", "home player 2"},
    {"visitorPlayers[0]", "visitor player 1"},
    {"visitorPlayers[1]", "visitor player 2"},
    {"homeGame", "home game score"},
    {"visitorGame", "visitor game score"},
    {"homeSetScores[0]", "home set 1"},
    {"homeSetScores[1]", "home set 2"},
    {"homeSetScores[2]", "home set 3"},
    {"visitorSetScores[0]", "visitor set 1"},
    {"visitorSetScores[1]", "visitor set 2"},
    {"visitorSetScores[2]", "visitor set 3"},
    {"homeServe", "home serve mark"},
    {"visitorServe", "visitor serve mark"},
    {"homeWinner", "home winner mark"},
    {"visitorWinner", "visitor winner mark"},
    {"matchType", "match type"},
    {"selectedItem", "selected item"},
    {"controllerPage", "controller page"},
    {"flashItem", "flash item"},
    {"flashCount", "flash count"},
}};

// These four slots hold player numbers and are the ones for which SameCourtValue accepts two forms
// of an empty slot.
bool IsPlayerField(ECourtField f) {
    return f == ECourtField::kHomePlayer1 || f == ECourtField::kHomePlayer2 ||
           f == ECourtField::kVisitorPlayer1 || f == ECourtField::kVisitorPlayer2;
}
}  // namespace

// The index is not checked, so the field must be a real enumerator.
const char* CourtFieldName(ECourtField field) { return kFields[static_cast<int>(field)].name; }

// Compares exactly, including case, and accepts names only, not descriptions: "homeGame" matches
// row 6 and yields the enumerator with value 6, while "home game score" fails. The output is
// written only on a match, so after false the caller's variable is as it was.
bool CourtFieldByName(std::string_view name, ECourtField* pField) {
    for (int i = 0; i < kNumCourtFields; ++i)
        if (name == kFields[static_cast<std::size_t>(i)].name) {
            *pField = static_cast<ECourtField>(i);
            return true;
        }
    return false;
}

std::string DescribeCourtField(ECourtField field) { return kFields[static_cast<int>(field)].words; }

// Players and sets count from 1 in the enumerators but from 0 in the record, so kHomeSet3 reads
// index 2.
int GetCourtField(const CZelTenDsplyPosition& dp, ECourtField field) {
    switch (field) {
        case ECourtField::kController:
            return dp.GetController();
        case ECourtField::kEnabled:
            return dp.GetEnabled();
        case ECourtField::kHomePlayer1:
            return dp.GetHomePlayer(0);
        case ECourtField::kHomePlayer2:
            return dp.GetHomePlayer(1);
        case ECourtField::kVisitorPlayer1:
            return dp.GetVisitorPlayer(0);
        case ECourtField::kVisitorPlayer2:
            return dp.GetVisitorPlayer(1);
        case ECourtField::kHomeGame:
            return dp.GetHomeGame();
        case ECourtField::kVisitorGame:
            return dp.GetVisitorGame();
        case ECourtField::kHomeSet1:
            return dp.GetHomeSetScore(0);
        case ECourtField::kHomeSet2:
            return dp.GetHomeSetScore(1);
        case ECourtField::kHomeSet3:
            return dp.GetHomeSetScore(2);
        case ECourtField::kVisitorSet1:
            return dp.GetVisitorSetScore(0);
        case ECourtField::kVisitorSet2:
            return dp.GetVisitorSetScore(1);
        case ECourtField::kVisitorSet3:
            return dp.GetVisitorSetScore(2);
        case ECourtField::kHomeServe:
            return dp.GetHomeServe();
        case ECourtField::kVisitorServe:
            return dp.GetVisitorServe();
        case ECourtField::kHomeWinner:
            return dp.GetHomeWinner();
        case ECourtField::kVisitorWinner:
            return dp.GetVisitorWinner();
        case ECourtField::kMatchType:
            return dp.GetMatchType();
        case ECourtField::kSelectedItem:
            return dp.GetSelectedItem();
        case ECourtField::kControllerPage:
            return dp.GetControllerPage();
        case ECourtField::kFlashItem:
            return dp.GetFlashItem();
        case ECourtField::kFlashCount:
            return dp.GetFlashCount();
    }
    // Reached only for a value that no case handles. With no default label above, a compiler can
    // warn when a new enumerator lacks its case.
    return 0;
}

// Must mirror GetCourtField case by case: Submit reads a field through one and writes it through
// the other, so a mismatch would record undo values for the wrong field. The value is passed on
// without a range check here, and a field that no case handles changes nothing.
void SetCourtField(CZelTenDsplyPosition& dp, ECourtField field, int v) {
    switch (field) {
        case ECourtField::kController:
            dp.SetController(v);
            return;
        case ECourtField::kEnabled:
            dp.SetEnabled(v);
            return;
        case ECourtField::kHomePlayer1:
            dp.SetHomePlayer(0, v);
            return;
        case ECourtField::kHomePlayer2:
            dp.SetHomePlayer(1, v);
            return;
        case ECourtField::kVisitorPlayer1:
            dp.SetVisitorPlayer(0, v);
            return;
        case ECourtField::kVisitorPlayer2:
            dp.SetVisitorPlayer(1, v);
            return;
        case ECourtField::kHomeGame:
            dp.SetHomeGame(v);
            return;
        case ECourtField::kVisitorGame:
            dp.SetVisitorGame(v);
            return;
        case ECourtField::kHomeSet1:
            dp.SetHomeSetScore(0, v);
            return;
        case ECourtField::kHomeSet2:
            dp.SetHomeSetScore(1, v);
            return;
        case ECourtField::kHomeSet3:
            dp.SetHomeSetScore(2, v);
            return;
        case ECourtField::kVisitorSet1:
            dp.SetVisitorSetScore(0, v);
            return;
        case ECourtField::kVisitorSet2:
            dp.SetVisitorSetScore(1, v);
            return;
        case ECourtField::kVisitorSet3:
            dp.SetVisitorSetScore(2, v);
            return;
        case ECourtField::kHomeServe:
            dp.SetHomeServe(v);
            return;
        case ECourtField::kVisitorServe:
            dp.SetVisitorServe(v);
            return;
        case ECourtField::kHomeWinner:
            dp.SetHomeWinner(v);
            return;
        case ECourtField::kVisitorWinner:
            dp.SetVisitorWinner(v);
            return;
        case ECourtField::kMatchType:
            dp.SetMatchType(v);
            return;
        case ECourtField::kSelectedItem:
            dp.SetSelectedItem(v);
            return;
        case ECourtField::kControllerPage:
            dp.SetControllerPage(v);
            return;
        case ECourtField::kFlashItem:
            dp.SetFlashItem(v);
            return;
        case ECourtField::kFlashCount:
            dp.SetFlashCount(v);
            return;
    }
}

// For player slots 0 and -1 both mean that no player is set. On kHomePlayer1 the pair 0 and -1 is
// the same, on kHomeGame it is a difference. Submit relies on this twice: an expected 0 is met by
// a live -1, and setting 0 over -1 counts as no change.
bool SameCourtValue(ECourtField field, int a, int b) {
    if (a == b) return true;
    return IsPlayerField(field) && (a == 0 || a == -1) && (b == 0 || b == -1);
}
