#include "config/config_commit.h"

#include <limits>
#include <string>
#include <vector>

namespace {

bool SameInputLine(const CZelTenPortInput& a, const CZelTenPortInput& b) {
    return a.GetName() == b.GetName() && a.GetType() == b.GetType() && a.GetPort() == b.GetPort() &&
           a.GetFirstController() == b.GetFirstController();
}

}  // namespace

void TakeOverKeepingMatchState(CZelTenConfiguration& live, const CZelTenConfiguration& copy) {
    // Everything the copy holds, read under its lock alone. The live lock is never held while the
    // copy's is taken: the copy was made from the live configuration the other way round (the
    // live lock taken while the copy's was held), and the two orders together could deadlock.
    // Every stored field of the configuration is named here; a new field must be added too (the
    // test compares the whole file).
    std::vector<CZelTenPortInput> inputs;
    std::vector<CZelTenPortOutput> outputs;
    std::vector<CZelTenPlayer> players;
    int numDsplyPositions = 0, maxSetScore = 0, controllerType = 0, scoringSystem = 0;
    std::string homeTeamName, visitorTeamName, homeIndicator, visitorIndicator;
    {
        std::lock_guard copyLock(copy.GetLock());
        numDsplyPositions = copy.GetNumDsplyPositions();
        maxSetScore = copy.GetMaxSetScore();
        homeTeamName = copy.GetHomeTeamName();
        visitorTeamName = copy.GetVisitorTeamName();
        homeIndicator = copy.GetHomeIndicator();
        visitorIndicator = copy.GetVisitorIndicator();
        controllerType = copy.GetControllerType();
        scoringSystem = copy.GetScoringSystem();
        for (int i = 0; i < copy.GetNumInputs(); ++i) inputs.push_back(copy.GetInput(i));
        for (int i = 0; i < copy.GetNumOutputs(); ++i) outputs.push_back(copy.GetOutput(i));
        for (int i = 0; i < copy.GetNumPlayers(); ++i) players.push_back(copy.GetPlayer(i));
    }

    // Held for the whole take-over: the direct outputs may still be running and must never draw
    // a configuration that is half the old one and half the new.
    std::lock_guard lock(live.GetLock());

    std::vector<CZelTenDsplyPosition> positions;
    for (int i = 0; i < live.GetNumDsplyPositions(); ++i)
        positions.push_back(live.GetDsplyPosition(i));

    // Each live input lends its map to at most one input of the copy.
    std::vector<bool> taken(static_cast<std::size_t>(live.GetNumInputs()), false);
    for (CZelTenPortInput& in : inputs) {
        for (int j = 0; j < live.GetNumInputs(); ++j) {
            if (taken[static_cast<std::size_t>(j)]) continue;
            const CZelTenPortInput old = live.GetInput(j);
            if (!SameInputLine(in, old)) continue;
            taken[static_cast<std::size_t>(j)] = true;
            in.SetDsplyPosMap(old.GetDsplyPosMap());
            in.CoverControllerRange();
            break;
        }
    }

    live.SetMaxSetScore(maxSetScore);
    live.SetHomeTeamName(homeTeamName);
    live.SetVisitorTeamName(visitorTeamName);
    live.SetHomeIndicator(homeIndicator);
    live.SetVisitorIndicator(visitorIndicator);
    live.SetControllerType(controllerType);
    live.SetScoringSystem(scoringSystem);

    // Records that stay are assigned in place (a running port's threads hold its address); the
    // list grows or shrinks at its end.
    const int nInputs = static_cast<int>(inputs.size());
    while (live.GetNumInputs() > nInputs) live.RemoveInput(live.GetNumInputs() - 1);
    for (int i = 0; i < nInputs; ++i)
        live.SetInput(i < live.GetNumInputs() ? i : -1, inputs[static_cast<std::size_t>(i)]);
    const int nOutputs = static_cast<int>(outputs.size());
    while (live.GetNumOutputs() > nOutputs) live.RemoveOutput(live.GetNumOutputs() - 1);
    for (int i = 0; i < nOutputs; ++i)
        live.SetOutput(i < live.GetNumOutputs() ? i : -1, outputs[static_cast<std::size_t>(i)]);
    live.ClearPlayers();
    for (std::size_t i = 0; i < players.size(); ++i)
        live.InsertPlayer(static_cast<int>(i), players[i]);

    // The live records, brought to the copy's number.
    live.RemoveDsplyPositions(0, std::numeric_limits<int>::max());
    for (int i = 0; i < numDsplyPositions; ++i) {
        live.AddDsplyPosition();
        if (static_cast<std::size_t>(i) < positions.size())
            live.SetDsplyPosition(i, positions[static_cast<std::size_t>(i)]);
    }
    live.SetNumDsplyPositions(numDsplyPositions);
    // The team scores are not touched: they are live match state.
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
