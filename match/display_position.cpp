/*
 * Holds the defaults, the run-state reset, the match comparison and the checked list access of a
 * display position. Operations on the whole record work from the declared fields and their flags,
 * while access to single entries goes through Entry and Store, which test the index against the
 * list's real size.
 */
#include "match/display_position.h"

namespace {
int Entry(const std::vector<std::int32_t>& list, int i, int neutral) {
    return (i >= 0 && static_cast<std::size_t>(i) < list.size()) ? list[i] : neutral;
}
BOOL Store(std::vector<std::int32_t>& list, int i, int value) {
    // Lists never grow here: index 2 of a two-entry list returns FALSE and changes nothing.
    if (i < 0 || static_cast<std::size_t>(i) >= list.size()) return FALSE;
    list[i] = value;
    return TRUE;
}
}  // namespace

// Replaces the lists too, so a short list gets its full default size back.
void CZelTenDsplyPosition::SetDefaults() { StoredFields() = Stored{}; }

void CZelTenDsplyPosition::ResetRunState() {
    const Stored defaults;
    ForEachField<Stored>([&](const auto& f) {
        if (f.Has(kFieldRunState)) f.Of(StoredFields()) = f.Of(defaults);
    });
}

bool SameMatchState(const CZelTenDsplyPosition& a, const CZelTenDsplyPosition& b) {
    using Stored = CZelTenDsplyPosition::Stored;
    return ForEachFieldWhile<Stored>([&](const auto& f) {
        // Lists compare by size as well as content, and a player of 0 differs from -1 here, unlike
        // in SameCourtValue.
        return f.Has(kFieldRunState) || f.Of(a.StoredFields()) == f.Of(b.StoredFields());
    });
}

int CZelTenDsplyPosition::GetHomePlayer(int i) const { return Entry(m_arrHomePlayers, i, 0); }
BOOL CZelTenDsplyPosition::SetHomePlayer(int i, const int& v) {
    return Store(m_arrHomePlayers, i, v);
}
int CZelTenDsplyPosition::GetVisitorPlayer(int i) const { return Entry(m_arrVisitorPlayers, i, 0); }
BOOL CZelTenDsplyPosition::SetVisitorPlayer(int i, const int& v) {
    return Store(m_arrVisitorPlayers, i, v);
}
// A missing entry reads as -1, which GetCurrentSet takes as a blank set.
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
