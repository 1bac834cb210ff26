#include "config/config_commit.h"

#include <limits>
#include <vector>

namespace {

bool SameInputLine(const CZelTenPortInput& a, const CZelTenPortInput& b) {
    return a.GetName() == b.GetName() && a.GetType() == b.GetType() && a.GetPort() == b.GetPort() &&
           a.GetFirstController() == b.GetFirstController();
}

}  // namespace

void TakeOverKeepingMatchState(CZelTenConfiguration& live, const CZelTenConfiguration& copy) {
    // Held for the whole take-over: the direct outputs may still be running and must never draw
    // a configuration that is half the old one and half the new.
    std::lock_guard lock(live.GetLock());

    std::vector<CZelTenDsplyPosition> positions;
    for (int i = 0; i < live.GetNumDsplyPositions(); ++i)
        positions.push_back(live.GetDsplyPosition(i));
    const int homeScore = live.GetHomeTeamScore();
    const int visitorScore = live.GetVisitorTeamScore();

    // Each live input lends its map to at most one input of the copy.
    std::vector<std::vector<std::int32_t>> maps(static_cast<std::size_t>(copy.GetNumInputs()));
    std::vector<bool> taken(static_cast<std::size_t>(live.GetNumInputs()), false);
    std::vector<bool> found(maps.size(), false);
    for (int i = 0; i < copy.GetNumInputs(); ++i) {
        const CZelTenPortInput in = copy.GetInput(i);
        for (int j = 0; j < live.GetNumInputs(); ++j) {
            if (taken[static_cast<std::size_t>(j)]) continue;
            const CZelTenPortInput old = live.GetInput(j);
            if (!SameInputLine(in, old)) continue;
            taken[static_cast<std::size_t>(j)] = true;
            found[static_cast<std::size_t>(i)] = true;
            maps[static_cast<std::size_t>(i)] = old.GetDsplyPosMap();
            break;
        }
    }

    live = copy;

    const int n = copy.GetNumDsplyPositions();
    // The records now are the copy's, from when the dialog opened: rebuild the list from the live
    // ones.
    live.RemoveDsplyPositions(0, std::numeric_limits<int>::max());
    for (int i = 0; i < n; ++i) {
        live.AddDsplyPosition();
        if (static_cast<std::size_t>(i) < positions.size())
            live.SetDsplyPosition(i, positions[static_cast<std::size_t>(i)]);
    }
    live.SetNumDsplyPositions(n);
    live.SetHomeTeamScore(homeScore);
    live.SetVisitorTeamScore(visitorScore);

    for (std::size_t i = 0; i < maps.size(); ++i) {
        if (!found[i]) continue;
        CZelTenPortInput* p = live.GetInputPtr(static_cast<int>(i));
        p->SetDsplyPosMap(maps[i]);
        p->CoverControllerRange();
    }
}

BOOL CommitConfiguration(CZelTenConfiguration& live, const CZelTenConfiguration& copy,
                         ECommitPorts ports) {
    live.CloseAllPorts();
    if (ports == ECommitPorts::kAllPorts) live.CloseDirectOutputs();
    TakeOverKeepingMatchState(live, copy);
    const BOOL saved = live.SaveToFile();
    live.OpenAllPorts();
    return saved;
}
