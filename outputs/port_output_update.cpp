// The passes of the output types: the state to draw, the picture of the output's layout sent in
// one go, and the flash bookkeeping on the live configuration; and the drivers each direct
// layout declares.
//
// A board shows only what is on disk: a pass draws the newest state that a save has made
// durable (GetShownState), never a change whose save may still be lost, and the live state only
// while saves fail. The flash items alone come from the live configuration (run state, see
// TakeFlashItems); the inputs signal a flash after the save of the press that caused it.
#include <memory>
#include <mutex>

#include "config/configuration.h"
#include "config/flash_picture_slot.h"
#include "devices/zelmdp.h"
#include "outputs/flash_bookkeeping.h"
#include "outputs/mdp_outdoor.h"
#include "outputs/mdp_standard.h"
#include "outputs/rtd_text.h"
#include "platform/clock.h"
#include "platform/trace_points.h"

namespace {
// The key of the RTD picture among the bytes waiting on a network port: a newer picture
// replaces one the line has not taken yet.
constexpr int kRtdPictureKey = 1;

// The state a pass of a direct layout draws. Passes outside the flash phase share one decoded
// state per save; a flash-phase pass takes a copy of it with the live flash items.
std::shared_ptr<const CZelTenConfiguration> PassState(CZelTenConfiguration& live,
                                                      bool bFlashPhase) {
    std::shared_ptr<const CZelTenConfiguration> shown = live.GetShownState();
    if (!bFlashPhase) return shown;
    auto withFlash = std::make_shared<CZelTenConfiguration>(*shown);
    TakeFlashItems(live, *withFlash);
    return withFlash;
}
}  // namespace

// What a flash picture drawn ahead leaves to the flash pass that its signal runs.
struct CZelTenPortOutput::CFlashAheadDrawn {
    std::uint64_t nGen = 0;
    std::vector<int> items;  // the flash items it shows, the live ones after the signal
    std::vector<CFlashShown> counted;
    std::vector<int> disabled;
    std::string text;  // the picture, the last on the line once the pass finds it written
};

void CZelTenPortOutput::RtdFlashAhead() {
    if (m_pConfig == nullptr || !m_bOpen) return;
    CZelTenConfiguration::CFlashAhead ahead = m_pConfig->TakeFlashAhead(m_nFlashAheadSeen);
    if (!ahead.pState) return;
    m_nFlashAheadSeen = ahead.nGen;
    if (ahead.nGen <= m_nDrawnGen) return;  // a pass has drawn that state already
    // The flash items as the signal after the save will leave them (MarkFlash).
    std::vector<int> items = LiveFlashItems(*m_pConfig);
    bool marked = false;
    for (const CZelTenFlash& f : ahead.flashes) {
        if (f.nDsplyPosition < 0 || f.nDsplyPosition >= static_cast<int>(items.size())) continue;
        items[static_cast<std::size_t>(f.nDsplyPosition)] = f.nFlashItem;
        marked = true;
    }
    if (!marked) return;
    CRtdPicture picture = BuildRtdText(*ahead.pState, true, &items);
    const bool network = m_nRunKind == kPortNetwork;
    auto prepared = PreparePicture(!network, network ? kRtdPictureKey : 1, picture.text);
    if (!prepared) return;
    m_pFlashAhead = std::make_shared<CFlashAheadDrawn>(
        CFlashAheadDrawn{ahead.nGen, std::move(items), std::move(picture.counted),
                         std::move(picture.disabled), std::move(picture.text)});
    TracePoint(ETracePoint::kPicturePrepared, static_cast<std::int64_t>(ahead.nGen));
    m_pFlashSlot->Prepared(ahead.nGen, [prepared] { return WritePreparedNow(*prepared); });
}

bool CZelTenPortOutput::RtdPass(const CZelTenPass& pass) {
    const bool flashPhase = pass.bFlashPhase;
    // The text takes the live flash items apart from the state: no copy of the whole state.
    std::uint64_t generation = 0;
    const std::shared_ptr<const CZelTenConfiguration> shown = m_pConfig->GetShownState(&generation);
    std::vector<int> flash;
    if (flashPhase) flash = LiveFlashItems(*m_pConfig);
    if (flashPhase && pass.bCount && m_pFlashAhead && m_pFlashAhead->nGen == generation) {
        // Drawn ahead of this state's save and written when it became durable: when it shows
        // exactly what this pass would and is still the last picture on the line, the pass only
        // does its bookkeeping.
        const std::shared_ptr<CFlashAheadDrawn> ahead = std::move(m_pFlashAhead);
        m_pFlashAhead.reset();
        if (ahead->items == flash && m_pFlashSlot->TakeWritten(generation)) {
            ClearFlashItemsOfDisabled(*m_pConfig, ahead->disabled);
            CountFlashPasses(*m_pConfig, ahead->counted);
            m_strLastPicture = ahead->text;
            m_pDrawnState = shown;
            m_nDrawnGen = generation;
            return true;
        }
    }
    const CRtdPicture picture = BuildRtdText(*shown, flashPhase, flashPhase ? &flash : nullptr);
    ClearFlashItemsOfDisabled(*m_pConfig, picture.disabled);
    if (flashPhase && pass.bCount) CountFlashPasses(*m_pConfig, picture.counted);
    // The state a save has replaced goes away after this picture, not in GetShownState.
    m_pDrawnState = shown;
    m_nDrawnGen = generation;
    if (!IsNewPicture(picture.text, pass.bOnlyIfChanged)) return false;

    const int length = static_cast<int>(picture.text.size());
    // Through the slot: never after a picture of a newer state written ahead.
    m_pFlashSlot->WritePass(generation, [&] {
        if (m_nRunKind == kPortNetwork)
            return WriteLatest(kRtdPictureKey, picture.text.data(), length) >= 0;
        return ERTDSendData(1, reinterpret_cast<const unsigned char*>(picture.text.data()), length,
                            2, 1, 0) >= 0;
    });
    return true;
}

bool CZelTenPortOutput::StandardMdpPass(const CZelTenPass& pass) {
    const auto state = PassState(*m_pConfig, pass.bFlashPhase);
    CStandardMdpPicture picture = BuildStandardMdpPicture(
        *state, m_pConfig->GetClock().Now(), pass.bFlashPhase, MdpHalfColumns(m_nRunPlayerTNMCSize),
        MdpHalfColumns(m_nRunTeamTNMCSize));
    if (pass.bFlashPhase && pass.bCount) CountFlashPasses(*m_pConfig, picture.shown);
    if (!IsNewPicture(picture.Fingerprint(), pass.bOnlyIfChanged)) return false;
    IZelMdp& lib = m_pConfig->GetDriverLibrary();
    WriteStandardMdpFirst(lib, m_nRunPort, picture);
    // The drivers want a moment between the time text and the segment writes: the rest is
    // written from the schedule, the other outputs' passes in between, never slept here.
    LeaveRestOfPass(kMdpTimePause, [&lib, port = m_nRunPort, picture = std::move(picture)] {
        WriteStandardMdpRest(lib, port, picture);
    });
    return true;
}

bool CZelTenPortOutput::OutdoorMdpPass(const CZelTenPass& pass) {
    const auto state = PassState(*m_pConfig, pass.bFlashPhase);
    const std::string text = m_nRunType == kOutputMdpBrenmoor
                                 ? BuildBrenmoorOutdoorDigits(*state, pass.bFlashPhase)
                                 : BuildZorrinDigits(*state, pass.bFlashPhase);
    if (pass.bFlashPhase && pass.bCount) CountFlashPasses(*m_pConfig, NonZeroFlashItems(*state));
    if (!IsNewPicture(text, pass.bOnlyIfChanged)) return false;
    m_pConfig->GetDriverLibrary().SetDigitString(m_nRunPort, kMdpCourtDriver, 1, text.c_str());
    return true;
}

bool CZelTenPortOutput::DeclareStandardDrivers(IZelMdp& lib, int nPort) {
    auto matrixColumns = [](int size) { return size == 0 ? 96 : size == 1 ? 64 : 0; };
    bool ok = lib.AddDrivers(nPort, 11, 8, 16, 0) == 0 && lib.AddDrivers(nPort, 20, 1, 16, 1) == 0;
    // Sizes other than 0 and 1 declare no message centre.
    if (ok && matrixColumns(m_nRunPlayerTNMCSize) != 0)
        ok = lib.AddDrivers(nPort, 221, 8, matrixColumns(m_nRunPlayerTNMCSize), 1) == 0;
    if (ok && matrixColumns(m_nRunTeamTNMCSize) != 0)
        ok = lib.AddDrivers(nPort, 230, 1, matrixColumns(m_nRunTeamTNMCSize), 1) == 0;
    if (ok) {
        lib.AddDrivers(nPort, 254, 1, 16, 1);  // optional: not every board has it
        const CLocalTime now = m_pConfig->GetClock().Now();
        ok = lib.SetTOD(nPort, 20, 1, 1, DialHour(now.hour), now.minute, now.second) == 0;
    }
    return ok;
}

bool CZelTenPortOutput::DeclareOutdoorDrivers(IZelMdp& lib, int nPort) {
    const int nDrivers = m_nRunType == kOutputMdpBrenmoor ? 6 : 5;
    return lib.AddDrivers(nPort, 11, nDrivers, 16, 0) == 0;
}
