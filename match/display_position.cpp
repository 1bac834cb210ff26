/*
 * Gives a display position its starting state, its copying and its bounds-checked list access. The
 * constructors go through SetDefaults, so the lists have their normal sizes before anything reads
 * them. The indexed getters and setters go through Entry and Store, which test against the current
 * length of the list.
 */
#include "match/display_position.h"

namespace {
// The caller cannot tell an index out of range from a stored neutral value: both read as 0 for a
// player and -1 for a set score.
int Entry(const std::vector<std::int32_t>& list, int i, int neutral) {
    return (i >= 0 && static_cast<std::size_t>(i) < list.size()) ? list[i] : neutral;
}
// Never grows the list: storing at index 2 of a two-entry list returns FALSE and changes nothing.
BOOL Store(std::vector<std::int32_t>& list, int i, int value) {
    if (i < 0 || static_cast<std::size_t>(i) >= list.size()) return FALSE;
    list[i] = value;
    return TRUE;
}
}  // namespace

CZelTenDsplyPosition::CZelTenDsplyPosition() { SetDefaults(); }

CZelTenDsplyPosition::CZelTenDsplyPosition(const CZelTenDsplyPosition& other)
    : CZelTenDsplyPosition() {
    *this = other;
}

// Copies field by field, and the copy constructor relies on it, so a new member has to be added
// here too or copies will not carry its value.
CZelTenDsplyPosition& CZelTenDsplyPosition::operator=(const CZelTenDsplyPosition& other) {
    if (this == &other) return *this;
    m_nController = other.m_nController;
    m_bEnabled = other.m_bEnabled;
    m_arrHomePlayers = other.m_arrHomePlayers;
    m_arrVisitorPlayers = other.m_arrVisitorPlayers;
    m_arrHomeSetScores = other.m_arrHomeSetScores;
    m_arrVisitorSetScores = other.m_arrVisitorSetScores;
    m_bHomeWinner = other.m_bHomeWinner;
    m_bVisitorWinner = other.m_bVisitorWinner;
    m_nSelectedItem = other.m_nSelectedItem;
    m_nFlashItem = other.m_nFlashItem;
    m_nFlashCount = other.m_nFlashCount;
    m_nMatchType = other.m_nMatchType;
    m_nHomeGame = other.m_nHomeGame;
    m_nVisitorGame = other.m_nVisitorGame;
    m_nControllerPage = other.m_nControllerPage;
    m_bHomeServe = other.m_bHomeServe;
    m_bVisitorServe = other.m_bVisitorServe;
    return *this;
}

// Loading an older stored version does not touch the fields that version lacks. A version 1 record
// read into a new object therefore keeps selected item 1 and controller page 1 from here.
void CZelTenDsplyPosition::SetDefaults() {
    m_nController = 0;
    m_bEnabled = FALSE;
    m_arrHomePlayers.assign(2, 0);
    m_arrVisitorPlayers.assign(2, 0);
    // Blank is -1 because 0 is a real score.
    m_arrHomeSetScores.assign(3, -1);
    m_arrVisitorSetScores.assign(3, -1);
    m_bHomeWinner = FALSE;
    m_bVisitorWinner = FALSE;
    m_nSelectedItem = 1;
    m_nFlashItem = 0;
    m_nFlashCount = 0;
    m_nMatchType = 0;
    m_nHomeGame = 0;
    m_nVisitorGame = 0;
    m_nControllerPage = 1;
    m_bHomeServe = FALSE;
    m_bVisitorServe = FALSE;
}

int CZelTenDsplyPosition::GetHomePlayer(int i) const { return Entry(m_arrHomePlayers, i, 0); }
BOOL CZelTenDsplyPosition::SetHomePlayer(int i, const int& v) {
    return Store(m_arrHomePlayers, i, v);
}
int CZelTenDsplyPosition::GetVisitorPlayer(int i) const { return Entry(m_arrVisitorPlayers, i, 0); }
BOOL CZelTenDsplyPosition::SetVisitorPlayer(int i, const int& v) {
    return Store(m_arrVisitorPlayers, i, v);
}
int CZelTenDsplyPosition::GetHomeSetScore(int i) const { return Entry(m_arrHomeSetScores, i, -1); }
BOOL CZelTenDsplyPosition::SetHomeSetScore(int i, const int& v) {
    return Store(m_arrHomeSetScores, i, v);
}
int CZelTenDsplyPosition::GetVisitorSetScore(int i) const {
    return Entry(m_arrVisitorSetScores, i, -1);
}
BOOL CZelTenDsplyPosition::SetVisitorSetScore(int i, const int& v) {
    return Store(m_arrVisitorSetScores, i, v);
}
