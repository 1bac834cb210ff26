#include "app/config_apply.h"

#include <future>
#include <memory>

#include "app/engine.h"
#include "config/config_check.h"
#include "config/config_file.h"

namespace {

// What zeltennis-cfg write refuses, refused here too, every finding in one line: the file comes
// from another program, which may have skipped its own checks (names with control characters,
// texts and lists past their limits).
std::string Refusal(const CZelTenConfiguration& c) {
    // Findings of other severities are passed over, so an empty result means that nothing stands
    // against the file. Two refusals come out as "first; second".
    std::string why;
    for (const ConfigFinding& f : CheckConfiguration(c))
        if (f.severity == ConfigSeverity::kRefuse) why += (why.empty() ? "" : "; ") + f.Text();
    return why;
}

// The answer once the change has settled: what the ports did, what runs now, whether it is saved.
std::string Settled(CZelTenConfiguration& live, const AppliedChange& applied, bool saved) {
    int openInputs = 0, openOutputs = 0, inputs = 0, outputs = 0, positions = 0, players = 0;
    {
        std::lock_guard lock(live.GetLock());
        inputs = live.GetNumInputs();
        outputs = live.GetNumOutputs();
        positions = live.GetNumDsplyPositions();
        players = live.GetNumPlayers();
        for (int i = 0; i < inputs; ++i) openInputs += live.GetInputPtr(i)->IsOpen() ? 1 : 0;
        for (int i = 0; i < outputs; ++i) openOutputs += live.GetOutputPtr(i)->IsRunning() ? 1 : 0;
    }
    std::string ports = "ports: " + std::to_string(applied.nPortsKept) + " kept open, " +
                        std::to_string(applied.nPortsRestarted) + " restarted, " +
                        std::to_string(applied.nPortsOpened) + " opened, " +
                        std::to_string(applied.nPortsClosed) + " closed";
    if (applied.nPortsRefused > 0)
        ports += ", " + std::to_string(applied.nPortsRefused) + " on a port another one uses";
    return "applied: " + std::to_string(positions) + " display positions (live scores kept), " +
           std::to_string(players) + " players; " + ports + "; outputs open " +
           std::to_string(openOutputs) + " of " + std::to_string(outputs) + "; inputs open " +
           std::to_string(openInputs) + " of " + std::to_string(inputs) +
           (saved ? "; saved" : "; the file could not be saved");
}

}  // namespace

void ApplyConfigurationFile(Engine& engine, std::span<const std::uint8_t> bytes,
                            std::function<void(const ApplyOutcome&)> answer) {
    auto refuse = [&](std::string text) { answer({false, std::move(text)}); };
    if (bytes.size() > kMaxConfigFileBytes)
        return refuse("refused: the file is larger than " + std::to_string(kMaxConfigFileBytes) +
                      " bytes");
    CZelTenConfiguration copy;
    const ConfigDecodeResult decoded = DecodeConfigurationFile(bytes, copy);
    if (decoded.status == ConfigDecodeStatus::kUnknownVersion)
        return refuse("refused: file version " + std::to_string(decoded.nVersion) +
                      " is not one this program can read");
    if (decoded.status != ConfigDecodeStatus::kLoaded)
        return refuse("refused: the file is damaged (" + decoded.strDetail + ")");
    // zeltennis-cfg sends exactly one file; more bytes mean a sender out of step with the format.
    if (decoded.nBytesRead < bytes.size()) {
        const std::size_t extra = bytes.size() - decoded.nBytesRead;
        return refuse("refused: " + std::to_string(extra) + (extra == 1 ? " byte" : " bytes") +
                      " after the file's last item (from byte " +
                      std::to_string(decoded.nBytesRead + 1) + "); a file ends with its last item");
    }
    if (const std::string why = Refusal(copy); !why.empty()) return refuse("refused: " + why);
    if (!engine.IsStarted()) return refuse("refused: the venue is not running");

    // The settings in which the file differs from the running venue, made on the state as it is
    // now (nothing can come between: the change service takes the live lock for both).
    ChangeService& changes = engine.GetChanges();
    const ChangeService::Snapshot now = changes.TakeSnapshot();
    VenueChange change = SettingsChange(*now.config, copy);
    change.strSource = kApplySource;
    change.strUndoText = kApplySource;
    change.nBaseGeneration = now.nGeneration;
    CZelTenConfiguration& live = engine.GetConfiguration();
    const ChangeResult r = changes.Submit(
        change, {}, [answer, &live](const AppliedChange& applied, const PortsReport&, bool saved) {
            answer({true, Settled(live, applied, saved)});
        });
    switch (r.outcome) {
        case ChangeResult::EOutcome::kApplied:
            return;  // answered once it has settled
        case ChangeResult::EOutcome::kNothingChanged:
            answer({true, "applied: nothing to change, the running venue holds these settings"});
            return;
        default:
            // Made on the current state, it can meet no newer change.
            answer({false,
                    "refused: the running venue changed while the file was taken over; "
                    "apply it again"});
            return;
    }
}

ApplyOutcome ApplyConfigurationFileAndWait(Engine& engine, std::span<const std::uint8_t> bytes) {
    auto promise = std::make_shared<std::promise<ApplyOutcome>>();
    std::future<ApplyOutcome> answer = promise->get_future();
    ApplyConfigurationFile(engine, bytes,
                           [promise](const ApplyOutcome& o) { promise->set_value(o); });
    return answer.get();
}
