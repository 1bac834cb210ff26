// The tennis rules on one display position. Every rule is written once for "own" and "other"
// sides; the home and visitor operations only choose which fields play which role.
//
// The rules never award a game, a set or the match: the point that wins a game only returns the
// winner's code to 0, and the court gives the game with a separate set-score command.
#include <cstdint>

#include "match/display_position.h"

namespace {

// Tie-break: plain point counts. The leader's point at 7 or more wins the tie-break count back
// to 0 (lead tested before the point, at least 1); counts stop at 97 so that they never reach
// the codes 98 and 99. The opponent's count never changes.
void TieBreakPoint(int& own, int other) {
    // 64-bit difference: codes read from a file may hold any 32-bit value.
    const std::int64_t lead = static_cast<std::int64_t>(own) - other;
    if (own >= 7 && lead >= 1)
        own = 0;
    else if (own < 97)
        ++own;
    else
        own = 0;
}

void StandardPoint(int& own, int& other) {
    switch (own) {
        case 0:
            own = 15;
            break;
        case 15:
            own = 30;
            break;
        case 30:
            own = 40;
            break;
        case 40:
            if (other == 40)
                own = kGameAdvantage;
            else if (other == kGameAdvantage)
                other = 40;  // back to deuce
            else
                own = 0;  // game won
            break;
        case kGameAdvantage:
            own = 0;  // game won from advantage
            break;
        default:
            break;  // not a Standard code: nothing to do
    }
}

// No-Ad and Collegiate differ only in the number of points of a game: `last` is the code of the
// point before the game point (3 for No-Ad, 4 for Collegiate). Reaching the opponent's `last`
// from one below is deuce (98 on both sides); from deuce the next point decides the game and
// leaves the loser at `last`.
void CountedPoint(int& own, int& other, int last) {
    if (own == kGameDeuce) {
        own = 0;
        other = last;
    } else if (own == last) {
        own = 0;
    } else if (own == last - 1 && other == last) {
        own = kGameDeuce;
        other = kGameDeuce;
    } else if (own >= 0 && own < last) {
        ++own;
    }
}

void Point(int& own, int& other, int nScoringSystem, bool bTieBreak) {
    if (bTieBreak)
        TieBreakPoint(own, other);
    else if (nScoringSystem == kScoringStandard)
        StandardPoint(own, other);
    else if (nScoringSystem == kScoringNoAd)
        CountedPoint(own, other, 3);
    else
        CountedPoint(own, other, 4);  // Collegiate, and every other value
}

// One game more in set nSet; past the maximum the score wraps to blank (-1), and from blank it
// starts at 0.
void IncSetScore(std::vector<std::int32_t>& scores, int nSet, int nMaxSetScore) {
    if (nSet < 0 || nSet > 2 || static_cast<std::size_t>(nSet) >= scores.size()) return;
    std::int32_t& score = scores[nSet];
    // score >= max is score + 1 > max, written so that it cannot overflow.
    score = score >= nMaxSetScore ? -1 : score + 1;
}

// Two marks of which at most one is set by toggling (winner marks, serve marks).
void ToggleExclusive(BOOL& own, BOOL& other) {
    const BOOL next = own ? FALSE : TRUE;
    if (next) other = FALSE;
    own = next;
}

}  // namespace

BOOL CZelTenDsplyPosition::HomePoint(int nScoringSystem) {
    Point(m_nHomeGame, m_nVisitorGame, nScoringSystem, IsTieBreak());
    return TRUE;
}

BOOL CZelTenDsplyPosition::VisitorPoint(int nScoringSystem) {
    Point(m_nVisitorGame, m_nHomeGame, nScoringSystem, IsTieBreak());
    return TRUE;
}

BOOL CZelTenDsplyPosition::IncHomeSetScore(int nSet, int nMaxSetScore) {
    IncSetScore(m_arrHomeSetScores, nSet, nMaxSetScore);
    return TRUE;
}

BOOL CZelTenDsplyPosition::IncVisitorSetScore(int nSet, int nMaxSetScore) {
    IncSetScore(m_arrVisitorSetScores, nSet, nMaxSetScore);
    return TRUE;
}

BOOL CZelTenDsplyPosition::ToggleHomeWinner() {
    ToggleExclusive(m_bHomeWinner, m_bVisitorWinner);
    return TRUE;
}

BOOL CZelTenDsplyPosition::ToggleVisitorWinner() {
    ToggleExclusive(m_bVisitorWinner, m_bHomeWinner);
    return TRUE;
}

BOOL CZelTenDsplyPosition::ToggleHomeServe() {
    ToggleExclusive(m_bHomeServe, m_bVisitorServe);
    return TRUE;
}

BOOL CZelTenDsplyPosition::ToggleVisitorServe() {
    ToggleExclusive(m_bVisitorServe, m_bHomeServe);
    return TRUE;
}

BOOL CZelTenDsplyPosition::NextControllerPage() {
    m_nControllerPage = m_nControllerPage >= 2 ? 1 : m_nControllerPage + 1;
    return TRUE;
}

int CZelTenDsplyPosition::GetCurrentSet() const {
    // Out-of-range indexes read -1, so a short list from a file counts as blank sets.
    auto blank = [this](int i) { return GetHomeSetScore(i) == -1 && GetVisitorSetScore(i) == -1; };
    if (blank(0)) return 0;
    for (int i = 1; i <= 2; ++i)
        if (blank(i)) return i - 1;
    return 2;
}

BOOL CZelTenDsplyPosition::IsTieBreak() const {
    const int set = GetCurrentSet();
    const int at = m_nMatchType == 0 ? 6 : 8;  // singles at 6-6, a pro set at 8-8
    return GetHomeSetScore(set) == at && GetVisitorSetScore(set) == at ? TRUE : FALSE;
}
