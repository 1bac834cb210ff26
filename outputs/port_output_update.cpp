// One update pass of a running output: a snapshot of the live configuration, the picture of the
// output's layout sent in one go, and the flash bookkeeping on the live configuration.
#include <mutex>

#include "config/configuration.h"
#include "devices/zelmdp.h"
#include "outputs/flash_bookkeeping.h"
#include "outputs/mdp_outdoor.h"
#include "outputs/mdp_standard.h"
#include "outputs/rtd_text.h"

namespace {
// The key of the RTD picture among the bytes waiting on a network port: a newer picture
// replaces one the line has not taken yet.
constexpr int kRtdPictureKey = 1;
}  // namespace

void CZelTenPortOutput::UpdateScoreboard(BOOL bFlashPhase) {
    if (m_pConfig == nullptr || !m_bOpen) return;
    std::lock_guard update(m_csUpdate);
    // A restored line first gets its drivers declared again, so that this pass is seen whole.
    if (m_bDeclareAgain.exchange(false)) DeclareDrivers(m_pConfig->GetDriverLibrary(), m_nRunPort);
    switch (m_nRunType) {
        case kOutputRtd:
            RtdPass(bFlashPhase);
            break;
        case kOutputMdpStandard:
            StandardMdpPass(bFlashPhase);
            break;
        case kOutputMdpBrenmoor:
        case kOutputMdpZorrin:
            OutdoorMdpPass(bFlashPhase);
            break;
        default:
            break;
    }
}

void CZelTenPortOutput::RtdPass(BOOL bFlashPhase) {
    const CZelTenConfiguration snapshot(*m_pConfig);
    const CRtdPicture picture = BuildRtdText(snapshot, bFlashPhase != FALSE);
    ClearFlashItems(*m_pConfig, picture.disabled);
    if (bFlashPhase) CountFlashPasses(*m_pConfig, picture.counted);

    const int length = static_cast<int>(picture.text.size());
    if (m_nRunKind == kPortNetwork)
        WriteLatest(kRtdPictureKey, picture.text.data(), length);
    else
        ERTDSendData(1, reinterpret_cast<const unsigned char*>(picture.text.data()), length, 2, 1,
                     0);
}

void CZelTenPortOutput::StandardMdpPass(BOOL bFlashPhase) {
    const CZelTenConfiguration snapshot(*m_pConfig);
    const std::vector<CFlashShown> shown = RunStandardMdpPass(
        m_pConfig->GetDriverLibrary(), m_nRunPort, snapshot, m_pConfig->GetClock().Now(),
        bFlashPhase != FALSE, MdpHalfColumns(m_nRunPlayerTNMCSize),
        MdpHalfColumns(m_nRunTeamTNMCSize));
    if (bFlashPhase) CountFlashPasses(*m_pConfig, shown);
}

void CZelTenPortOutput::OutdoorMdpPass(BOOL bFlashPhase) {
    const CZelTenConfiguration snapshot(*m_pConfig);
    const std::string text = m_nRunType == kOutputMdpBrenmoor
                                 ? BuildBrenmoorOutdoorDigits(snapshot, bFlashPhase != FALSE)
                                 : BuildZorrinDigits(snapshot, bFlashPhase != FALSE);
    m_pConfig->GetDriverLibrary().SetDigitString(m_nRunPort, kMdpCourtDriver, 1, text.c_str());
    if (bFlashPhase) CountFlashPasses(*m_pConfig, NonZeroFlashItems(snapshot));
}
