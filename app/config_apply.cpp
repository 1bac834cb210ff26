#include "app/config_apply.h"

#include "app/engine.h"
#include "config/config_commit.h"
#include "config/config_file.h"

namespace {

// What the dialogs refuse, refused here too: the file comes from another program, which may
// have skipped its own checks.
std::string Refusal(const CZelTenConfiguration& c) {
    auto range = [](const char* field, int value, int lo, int hi) {
        return std::string(field) + " " + std::to_string(value) + " is outside " +
               std::to_string(lo) + " to " + std::to_string(hi);
    };
    if (c.GetNumDsplyPositions() < 0 || c.GetNumDsplyPositions() > kMaxDsplyPositions)
        return range("numDsplyPositions", c.GetNumDsplyPositions(), 0, kMaxDsplyPositions);
    if (c.GetMaxSetScore() < 1 || c.GetMaxSetScore() > 9)
        return range("maxSetScore", c.GetMaxSetScore(), 1, 9);
    if (c.GetControllerType() != kControllerOrvale && c.GetControllerType() != kControllerBrenmoor)
        return range("controllerType", c.GetControllerType(), 0, 1);
    if (c.GetScoringSystem() < kScoringStandard || c.GetScoringSystem() > kScoringCollegiate)
        return range("scoringSystem", c.GetScoringSystem(), 0, 2);
    if (c.GetHomeIndicator().size() > 1) return "homeIndicator has more than one character";
    if (c.GetVisitorIndicator().size() > 1) return "visitorIndicator has more than one character";
    for (int i = 0; i < c.GetNumInputs(); ++i) {
        const CZelTenPortInput in = c.GetInput(i);
        const std::string at = "inputs[" + std::to_string(i) + "].";
        if (in.GetFirstController() < 1 || in.GetFirstController() > 99)
            return range((at + "firstController").c_str(), in.GetFirstController(), 1, 99);
        if (in.GetLastController() < 1 || in.GetLastController() > 99)
            return range((at + "lastController").c_str(), in.GetLastController(), 1, 99);
    }
    return {};
}

bool SameOutputs(const CZelTenConfiguration& a, const CZelTenConfiguration& b) {
    if (a.GetNumOutputs() != b.GetNumOutputs()) return false;
    for (int i = 0; i < a.GetNumOutputs(); ++i) {
        const CZelTenPortOutput x = a.GetOutput(i);
        const CZelTenPortOutput y = b.GetOutput(i);
        if (!(x.GetSettings() == y.GetSettings()) || x.GetOutputType() != y.GetOutputType() ||
            x.GetTeamTNMCSize() != y.GetTeamTNMCSize() ||
            x.GetPlayerTNMCSize() != y.GetPlayerTNMCSize())
            return false;
    }
    return true;
}

}  // namespace

CZelTenApplyOutcome ApplyConfigurationFile(CZelTenEngine& engine,
                                           std::span<const std::uint8_t> bytes) {
    CZelTenApplyOutcome outcome;
    if (bytes.size() > kMaxConfigFileBytes) {
        outcome.strText =
            "refused: the file is larger than " + std::to_string(kMaxConfigFileBytes) + " bytes";
        return outcome;
    }
    CZelTenConfiguration copy;
    const ConfigDecodeResult decoded = DecodeConfigurationFile(bytes, copy);
    if (decoded.status == ConfigDecodeStatus::kUnknownVersion) {
        outcome.strText = "refused: file version " + std::to_string(decoded.nVersion) +
                          " is not one this program can read";
        return outcome;
    }
    if (decoded.status != ConfigDecodeStatus::kLoaded) {
        outcome.strText = "refused: the file is damaged (" + decoded.strDetail + ")";
        return outcome;
    }
    if (const std::string why = Refusal(copy); !why.empty()) {
        outcome.strText = "refused: " + why;
        return outcome;
    }
    if (!engine.IsStarted()) {
        outcome.strText = "refused: the venue is not running";
        return outcome;
    }

    CZelTenConfiguration& live = engine.GetConfiguration();
    // Changed outputs (a direct one included) stop and start again with their new settings;
    // otherwise the direct outputs keep drawing, as in General Options.
    const bool outputsChanged = !SameOutputs(live, copy);
    const BOOL saved = CommitConfiguration(
        live, copy, outputsChanged ? ECommitPorts::kAllPorts : ECommitPorts::kInputsAndRtdOutputs);
    engine.RouteLineStatus();
    engine.NotifyChanged();

    int openInputs = 0;
    int openOutputs = 0;
    for (int i = 0; i < live.GetNumInputs(); ++i)
        openInputs += live.GetInputPtr(i)->IsOpen() ? 1 : 0;
    for (int i = 0; i < live.GetNumOutputs(); ++i)
        openOutputs += live.GetOutputPtr(i)->IsRunning() ? 1 : 0;
    outcome.bApplied = true;
    outcome.strText =
        "applied: " + std::to_string(live.GetNumDsplyPositions()) +
        " display positions (live scores kept), " + std::to_string(live.GetNumPlayers()) +
        " players; outputs " + (outputsChanged ? "restarted" : "unchanged") + ", open " +
        std::to_string(openOutputs) + " of " + std::to_string(live.GetNumOutputs()) +
        "; inputs open " + std::to_string(openInputs) + " of " +
        std::to_string(live.GetNumInputs()) + (saved ? "; saved" : "; the file could not be saved");
    return outcome;
}
