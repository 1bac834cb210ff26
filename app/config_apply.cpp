#include "app/config_apply.h"

#include "app/engine.h"
#include "config/config_check.h"
#include "config/config_commit.h"
#include "config/config_file.h"

namespace {

// What zeltennis-cfg write refuses, refused here too, every finding in one line: the file comes
// from another program, which may have skipped its own checks (names with control characters,
// texts and lists past their limits, two records on one port).
std::string Refusal(const CZelTenConfiguration& c) {
    std::string why;
    for (const ConfigFinding& f : CheckConfiguration(c))
        if (f.severity == ConfigSeverity::kRefuse) why += (why.empty() ? "" : "; ") + f.Text();
    return why;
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
    // zeltennis-cfg sends exactly one file; more bytes mean a sender out of step with the format.
    if (decoded.nBytesRead < bytes.size()) {
        const std::size_t extra = bytes.size() - decoded.nBytesRead;
        outcome.strText = "refused: " + std::to_string(extra) + (extra == 1 ? " byte" : " bytes") +
                          " after the file's last item (from byte " +
                          std::to_string(decoded.nBytesRead + 1) +
                          "); a file ends with its last item";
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
    engine.NotifyChanged("zeltennis-cfg apply");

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
