// What the buttons of a switch controller do to its display position: Orvale controllers keep
// set scores and the winner; Brenmoor controllers also count points, give games, toggle the
// serve and, on their second page, keep the team scores.
#include "config/configuration.h"

namespace {
constexpr int kPageTeamScores = 2;
constexpr int kItemPoint = 1;
constexpr int kItemServe = 5;
constexpr int kOrvaleItemWinner = 4;
}  // namespace

void CZelTenPortInput::NextSelectedItem(int dp, int item) {
    std::lock_guard lock(m_pConfig->GetLock());
    int next = item + 1;
    if (next == 5) next = 1;
    m_pConfig->GetDsplyPositionPtr(dp)->SetSelectedItem(next);
}

void CZelTenPortInput::NextSelectedItemBrenmoor(int dp, int item) {
    std::lock_guard lock(m_pConfig->GetLock());
    // The serve item is offered only where the first output drives the scoreboards directly in
    // the standard layout, the one that shows the serve. Asked anew under the lock each time:
    // the output list may have changed since the input opened.
    const bool serveShown = m_pConfig->GetNumOutputs() > 0 &&
                            m_pConfig->GetOutputPtr(0)->GetOutputType() == kOutputMdpStandard;
    int next = item + 1;
    if ((next == 5 && !serveShown) || next == 6) next = 1;
    m_pConfig->GetDsplyPositionPtr(dp)->SetSelectedItem(next);
}

void CZelTenPortInput::ApplyHomeItem(int dp, int item) {
    std::lock_guard lock(m_pConfig->GetLock());
    CZelTenDsplyPosition* p = m_pConfig->GetDsplyPositionPtr(dp);
    if (item >= 1 && item <= 3)
        p->IncHomeSetScore(item - 1, m_pConfig->GetMaxSetScore());
    else if (item == kOrvaleItemWinner)
        p->ToggleHomeWinner();
}

void CZelTenPortInput::ApplyVisitorItem(int dp, int item) {
    std::lock_guard lock(m_pConfig->GetLock());
    CZelTenDsplyPosition* p = m_pConfig->GetDsplyPositionPtr(dp);
    if (item >= 1 && item <= 3)
        p->IncVisitorSetScore(item - 1, m_pConfig->GetMaxSetScore());
    else if (item == kOrvaleItemWinner)
        p->ToggleVisitorWinner();
}

void CZelTenPortInput::ApplyHomeCommand(int dp, int page, int item) {
    std::lock_guard lock(m_pConfig->GetLock());
    if (page == kPageTeamScores) {
        m_pConfig->IncHomeTeamScore();
        return;
    }
    CZelTenDsplyPosition* p = m_pConfig->GetDsplyPositionPtr(dp);
    if (item == kItemPoint) {
        p->HomePoint(m_pConfig->GetScoringSystem());
    } else if (item >= 2 && item <= 4) {
        // Giving the game ends it: both game scores start again.
        p->IncHomeSetScore(item - 2, m_pConfig->GetMaxSetScore());
        p->SetHomeGame(0);
        p->SetVisitorGame(0);
    } else if (item == kItemServe) {
        p->ToggleHomeServe();
    }
}

void CZelTenPortInput::ApplyVisitorCommand(int dp, int page, int item) {
    std::lock_guard lock(m_pConfig->GetLock());
    if (page == kPageTeamScores) {
        m_pConfig->IncVisitorTeamScore();
        return;
    }
    CZelTenDsplyPosition* p = m_pConfig->GetDsplyPositionPtr(dp);
    if (item == kItemPoint) {
        p->VisitorPoint(m_pConfig->GetScoringSystem());
    } else if (item >= 2 && item <= 4) {
        p->IncVisitorSetScore(item - 2, m_pConfig->GetMaxSetScore());
        p->SetHomeGame(0);
        p->SetVisitorGame(0);
    } else if (item == kItemServe) {
        p->ToggleVisitorServe();
    }
}
