// The two outdoor layouts drawn on the drivers directly: one digit string per pass.
#include "config/configuration.h"
#include "devices/zelmdp.h"
#include "outputs/flash_bookkeeping.h"
#include "outputs/mdp_outdoor.h"
#include "outputs/mdp_standard.h"  // kMdpCourtDriver
#include "outputs/output_types.h"

namespace {
bool DeclareOutdoorDrivers(IZelMdp& lib, OutputContext& c) {
    const int nDrivers = c.run.nType == kOutputMdpBrenmoor ? 6 : 5;
    return lib.AddDrivers(c.run.nPort, 11, nDrivers, 16, 0) == 0;
}

bool OutdoorMdpDraw(const OutputPass& pass, const ShownSnapshot& shown, OutputContext& c) {
    const auto state = WithLiveFlashItems(c.live, shown.pState, pass.bFlashPhase);
    const std::string text = c.run.nType == kOutputMdpBrenmoor
                                 ? BuildBrenmoorOutdoorDigits(*state, pass.bFlashPhase)
                                 : BuildZorrinDigits(*state, pass.bFlashPhase);
    if (pass.bFlashPhase && pass.bCount) CountFlashPasses(c.live, NonZeroFlashItems(*state));
    if (!c.drawn.IsNewPicture(text, pass.bOnlyIfChanged)) return false;
    c.live.GetDriverLibrary().SetDigitString(c.run.nPort, kMdpCourtDriver, 1, text.c_str());
    return true;
}
}  // namespace

OutputType OutdoorMdpOutputType(int nOutputType) {
    // Drawn only at open, after a restore, for a save and by flash loops.
    return {nOutputType, true, &DeclareOutdoorDrivers, &OutdoorMdpDraw, nullptr, false,
            false,       false};
}
