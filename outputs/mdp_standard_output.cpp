// The standard layout drawn on the drivers directly: the picture of a pass in two writes, the
// drivers wanting a moment between the time text and the segments.
#include "config/configuration.h"
#include "devices/zelmdp.h"
#include "outputs/flash_bookkeeping.h"
#include "outputs/mdp_standard.h"
#include "outputs/output_types.h"
#include "platform/clock.h"

namespace {
bool DeclareStandardDrivers(IZelMdp& lib, OutputContext& c) {
    const int nPort = c.run.nPort;
    auto matrixColumns = [](int size) { return size == 0 ? 96 : size == 1 ? 64 : 0; };
    bool ok = lib.AddDrivers(nPort, 11, 8, 16, 0) == 0 && lib.AddDrivers(nPort, 20, 1, 16, 1) == 0;
    // Sizes other than 0 and 1 declare no message centre.
    if (ok && matrixColumns(c.run.nPlayerTNMCSize) != 0)
        ok = lib.AddDrivers(nPort, 221, 8, matrixColumns(c.run.nPlayerTNMCSize), 1) == 0;
    if (ok && matrixColumns(c.run.nTeamTNMCSize) != 0)
        ok = lib.AddDrivers(nPort, 230, 1, matrixColumns(c.run.nTeamTNMCSize), 1) == 0;
    if (ok) {
        lib.AddDrivers(nPort, 254, 1, 16, 1);  // optional: not every board has it
        const CLocalTime now = c.live.GetClock().Now();
        ok = lib.SetTOD(nPort, 20, 1, 1, DialHour(now.hour), now.minute, now.second) == 0;
    }
    return ok;
}

bool StandardMdpDraw(const OutputPass& pass, const ShownSnapshot& shown, OutputContext& c) {
    const auto state = WithLiveFlashItems(c.live, shown.pState, pass.bFlashPhase);
    CStandardMdpPicture picture = BuildStandardMdpPicture(
        *state, c.live.GetClock().Now(), pass.bFlashPhase, MdpHalfColumns(c.run.nPlayerTNMCSize),
        MdpHalfColumns(c.run.nTeamTNMCSize));
    if (pass.bFlashPhase && pass.bCount) CountFlashPasses(c.live, picture.shown);
    if (!c.drawn.IsNewPicture(picture.Fingerprint(), pass.bOnlyIfChanged)) return false;
    IZelMdp& lib = c.live.GetDriverLibrary();
    WriteStandardMdpFirst(lib, c.run.nPort, picture);
    // The rest is written from the schedule, the other outputs' passes in between, never slept
    // here.
    c.LeaveRestOfPass(kMdpTimePause, [&lib, port = c.run.nPort, picture = std::move(picture)] {
        WriteStandardMdpRest(lib, port, picture);
    });
    return true;
}
}  // namespace

OutputType StandardMdpOutputType() {
    return {kOutputMdpStandard,
            true,
            &DeclareStandardDrivers,
            &StandardMdpDraw,
            nullptr,
            true,
            true,
            true};
}
