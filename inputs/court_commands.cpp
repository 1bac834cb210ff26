// What the buttons of a switch controller do to its display position: Orvale controllers keep
// set scores and the winner; Brenmoor controllers also count points, give games, toggle the
// serve and, on their second page, keep the team scores.
#include "inputs/court_commands.h"

namespace {
constexpr int kPageTeamScores = 2;
constexpr int kItemPoint = 1;
constexpr int kItemServe = 5;
constexpr int kOrvaleItemWinner = 4;
}  // namespace

void NextSelectedItem(CZelTenConfiguration& config, int dp, int item) {
    std::lock_guard lock(config.GetLock());
    int next = item + 1;
    if (next == 5) next = 1;
    config.GetDsplyPositionPtr(dp)->SetSelectedItem(next);
}

void NextSelectedItemBrenmoor(CZelTenConfiguration& config, int dp, int item) {
    std::lock_guard lock(config.GetLock());
    // The serve item is offered only where the first output drives the scoreboards directly in
    // the standard layout, the one that shows the serve. Asked anew under the lock each time:
    // the output list may have changed since the input opened.
    const bool serveShown =
        config.GetNumOutputs() > 0 && config.GetOutputPtr(0)->GetOutputType() == kOutputMdpStandard;
    int next = item + 1;
    if ((next == 5 && !serveShown) || next == 6) next = 1;
    config.GetDsplyPositionPtr(dp)->SetSelectedItem(next);
}

void ApplyHomeItem(CZelTenConfiguration& config, int dp, int item) {
    std::lock_guard lock(config.GetLock());
    CZelTenDsplyPosition* p = config.GetDsplyPositionPtr(dp);
    if (item >= 1 && item <= 3)
        p->IncHomeSetScore(item - 1, config.GetMaxSetScore());
    else if (item == kOrvaleItemWinner)
        p->ToggleHomeWinner();
}

void ApplyVisitorItem(CZelTenConfiguration& config, int dp, int item) {
    std::lock_guard lock(config.GetLock());
    CZelTenDsplyPosition* p = config.GetDsplyPositionPtr(dp);
    if (item >= 1 && item <= 3)
        p->IncVisitorSetScore(item - 1, config.GetMaxSetScore());
    else if (item == kOrvaleItemWinner)
        p->ToggleVisitorWinner();
}

void ApplyHomeCommand(CZelTenConfiguration& config, int dp, int page, int item) {
    std::lock_guard lock(config.GetLock());
    if (page == kPageTeamScores) {
        config.IncHomeTeamScore();
        return;
    }
    CZelTenDsplyPosition* p = config.GetDsplyPositionPtr(dp);
    if (item == kItemPoint) {
        p->HomePoint(config.GetScoringSystem());
    } else if (item >= 2 && item <= 4) {
        // Giving the game ends it: both game scores start again.
        p->IncHomeSetScore(item - 2, config.GetMaxSetScore());
        p->SetHomeGame(0);
        p->SetVisitorGame(0);
    } else if (item == kItemServe) {
        p->ToggleHomeServe();
    }
}

void ApplyVisitorCommand(CZelTenConfiguration& config, int dp, int page, int item) {
    std::lock_guard lock(config.GetLock());
    if (page == kPageTeamScores) {
        config.IncVisitorTeamScore();
        return;
    }
    CZelTenDsplyPosition* p = config.GetDsplyPositionPtr(dp);
    if (item == kItemPoint) {
        p->VisitorPoint(config.GetScoringSystem());
    } else if (item >= 2 && item <= 4) {
        p->IncVisitorSetScore(item - 2, config.GetMaxSetScore());
        p->SetHomeGame(0);
        p->SetVisitorGame(0);
    } else if (item == kItemServe) {
        p->ToggleVisitorServe();
    }
}
