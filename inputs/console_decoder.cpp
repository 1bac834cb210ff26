// Console frames from Kestrix consoles and HX 700 remotes: the driver library turns each frame
// into display text, whose scores, serve and winner marks are taken over unchanged. A frame that
// repeats the last one applied is ignored, so a console repeating its display causes no saves.
#include <algorithm>

#include "config/configuration.h"
#include "devices/mdp_frame.h"
#include "devices/zelmdp.h"
#include "inputs/console_text_reader.h"

namespace {
constexpr std::size_t kParamsStart = 3;   // bytes 3 to 5: command, marks, part
constexpr std::size_t kPayloadStart = 6;  // bytes 6 to 21: the digits
}  // namespace

// The check byte: a frame cut short by noise and completed by the bytes of the next frame fails
// it, and the assembler then finds the next frame inside (docs/console-frames.md). Everything
// else of the frame is the conversion's to judge.
BOOL CZelTenPortInput::CheckConsoleFrame() {
    if (m_arrReceive.size() != static_cast<std::size_t>(kConsoleFrameLength)) return FALSE;
    const std::span<const BYTE> covered(m_arrReceive.data() + 2, kConsoleFrameLength - 3);
    return MdpCrc8(covered) == m_arrReceive[kConsoleFrameLength - 1] ? TRUE : FALSE;
}

void CZelTenPortInput::DecodeConsoleFrame() {
    if (m_pConfig == nullptr || m_arrReceive.size() < static_cast<std::size_t>(kConsoleFrameLength))
        return;
    const BYTE type = m_arrReceive[2];
    const auto params = m_arrReceive.begin() + kParamsStart;
    const auto payload = m_arrReceive.begin() + kPayloadStart;
    if (type == m_byLastFrameType &&
        std::equal(m_arrLastParams.begin(), m_arrLastParams.end(), params) &&
        std::equal(m_arrLastPayload.begin(), m_arrLastPayload.end(), payload))
        return;
    int court = -1;
    if (zelmdpConvertMdpToRtdTennis(m_arrReceive.data() + 2, m_abyRtd.data(), kConsoleTextSize,
                                    &court) != 0)
        return;
    // Team scores do not enter the repeat memory, so a team-score frame between two equal court
    // frames still lets the second one be recognised as a repeat.
    if (court != -1) {
        std::copy_n(params, m_arrLastParams.size(), m_arrLastParams.begin());
        std::copy_n(payload, m_arrLastPayload.size(), m_arrLastPayload.begin());
        m_byLastFrameType = type;
    }
    if (court != -1) {
        std::string notice;
        {
            std::lock_guard lock(m_pConfig->GetLock());
            notice = ForeignControllerNotice(court);
        }
        if (!notice.empty()) ReportStatus(notice);
    }
    ApplyConsoleText(m_abyRtd.data(), court);
    // Saved and refreshed with the rest of the chunk.
    NoteApplied(std::nullopt);
}

void CZelTenPortInput::ApplyConsoleText(const BYTE* pRtd, int nCourt) {
    if (m_pConfig == nullptr || pRtd == nullptr) return;
    const std::span<const BYTE, kConsoleTextSize> rtd(pRtd, kConsoleTextSize);
    std::lock_guard lock(m_pConfig->GetLock());
    if (nCourt == -1) {
        // Only the HX 700 remote keeps the team scores of a dual match.
        if (m_nInputType != kInputHx700) return;
        const CDisplayedTeamScores scores = ReadDisplayedTeamScores(rtd);
        m_pConfig->SetHomeTeamScore(scores.nHome);
        m_pConfig->SetVisitorTeamScore(scores.nVisitor);
        return;
    }
    // A court past the last controller is still served through its map entry; one outside the
    // map has no display position here.
    const int dp = DsplyPosOfOffset(nCourt);
    if (dp == -1) return;
    const CDisplayedCourt s = ReadDisplayedCourt(rtd);
    CZelTenDsplyPosition* p = m_pConfig->GetDsplyPositionPtr(dp);
    p->SetHomeGame(s.nHomeGame);
    p->SetVisitorGame(s.nVisitorGame);
    p->SetHomeServe(s.bHomeServe);
    p->SetVisitorServe(s.bVisitorServe);
    for (int set = 0; set < 3; ++set) {
        p->SetHomeSetScore(set, s.arrHomeSets[set]);
        p->SetVisitorSetScore(set, s.arrVisitorSets[set]);
    }
    p->SetHomeWinner(s.bHomeWinner);
    p->SetVisitorWinner(s.bVisitorWinner);
    if (!s.bNextDsplyPosition) return;

    const int controller = p->GetController();
    const long long offset = static_cast<long long>(controller) - m_nFirstController;
    // The display position may carry a controller number the map does not expect (set by hand):
    // the move is made only for a controller with an entry in this input's map, which can
    // follow it.
    if (offset < 0 || offset >= static_cast<long long>(GetDsplyPosMap().size())) return;
    const int next = FindNextDsplyPosition(controller, dp);
    if (next == -1 || next == dp) return;
    SetDsplyPosForController(static_cast<int>(offset), next);
    p->SetEnabled(FALSE);
    m_pConfig->GetDsplyPositionPtr(next)->SetEnabled(TRUE);
}
