// Console frames from Kestrix consoles and HX 700 remotes: the driver library turns each frame
// into display text, whose scores, serve and winner marks are taken over unchanged. A frame that
// repeats the last one applied is ignored, so a console repeating its display causes no saves.
#include <algorithm>

#include "devices/mdp_frame.h"
#include "devices/zelmdp.h"
#include "inputs/console_text_reader.h"
#include "inputs/dsply_pos_map.h"
#include "inputs/input_types.h"

namespace {
constexpr std::size_t kParamsStart = 3;   // bytes 3 to 5: command, marks, part
constexpr std::size_t kPayloadStart = 6;  // bytes 6 to 21: the digits

// The byte after 0x55 0xAA of a console frame: which text the frame carries.
bool IsConsoleFrameType(BYTE by) { return (by >= 0x0B && by <= 0x12) || by == 0x4A; }

// The check byte: a frame cut short by noise and completed by the bytes of the next frame fails
// it, and the assembler then finds the next frame inside (docs/console-frames.md). Everything
// else of the frame is the conversion's to judge.
bool CheckConsoleFrame(std::span<const BYTE> frame) {
    if (frame.size() != static_cast<std::size_t>(kConsoleFrameLength)) return false;
    return MdpCrc8(frame.subspan(2, kConsoleFrameLength - 3)) == frame[kConsoleFrameLength - 1];
}

// Takes the converted text over (under the configuration's lock, taken here).
void TakeConsoleText(CZelTenConfiguration& config, CZelTenPortInputFields& input,
                     std::span<const BYTE, kConsoleTextSize> rtd, int nCourt) {
    std::lock_guard lock(config.GetLock());
    if (nCourt == -1) {
        // Only the HX 700 remote keeps the team scores of a dual match.
        if (input.m_nInputType != kInputHx700) return;
        const CDisplayedTeamScores scores = ReadDisplayedTeamScores(rtd);
        config.SetHomeTeamScore(scores.nHome);
        config.SetVisitorTeamScore(scores.nVisitor);
        return;
    }
    // A court past the last controller is still served through its map entry; one outside the
    // map has no display position here.
    const int dp = DsplyPosOfOffset(input, config, nCourt);
    if (dp == -1) return;
    const CDisplayedCourt s = ReadDisplayedCourt(rtd);
    CZelTenDsplyPosition* p = config.GetDsplyPositionPtr(dp);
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
    const long long offset = static_cast<long long>(controller) - input.m_nFirstController;
    // The display position may carry a controller number the map does not expect (set by hand):
    // the move is made only for a controller with an entry in this input's map, which can
    // follow it.
    if (offset < 0 || offset >= static_cast<long long>(input.m_arrDsplyPosMap.size())) return;
    const int next = FindNextDsplyPosition(config, controller, dp);
    if (next == -1 || next == dp) return;
    SetDsplyPosOfOffset(input, static_cast<int>(offset), next);
    p->SetEnabled(FALSE);
    config.GetDsplyPositionPtr(next)->SetEnabled(TRUE);
}

void ApplyConsoleFrame(std::span<const BYTE> frame, const FrameContext& c) {
    if (frame.size() < static_cast<std::size_t>(kConsoleFrameLength)) return;
    FrameMemory& m = c.memory;
    const BYTE type = frame[2];
    const auto params = frame.begin() + kParamsStart;
    const auto payload = frame.begin() + kPayloadStart;
    if (type == m.byLastFrameType &&
        std::equal(m.arrLastParams.begin(), m.arrLastParams.end(), params) &&
        std::equal(m.arrLastPayload.begin(), m.arrLastPayload.end(), payload))
        return;
    int court = -1;
    if (zelmdpConvertMdpToRtdTennis(frame.data() + 2, m.abyRtd.data(), kConsoleTextSize, &court) !=
        0)
        return;
    // Team scores do not enter the repeat memory, so a team-score frame between two equal court
    // frames still lets the second one be recognised as a repeat.
    if (court != -1) {
        std::copy_n(params, m.arrLastParams.size(), m.arrLastParams.begin());
        std::copy_n(payload, m.arrLastPayload.size(), m.arrLastPayload.begin());
        m.byLastFrameType = type;
    }
    if (court != -1) {
        std::string notice;
        {
            std::lock_guard lock(c.config.GetLock());
            notice = c.sink.ForeignControllerNotice(court);
        }
        if (!notice.empty()) c.sink.Report(notice);
    }
    TakeConsoleText(c.config, c.input,
                    std::span<const BYTE, kConsoleTextSize>(m.abyRtd.data(), kConsoleTextSize),
                    court);
    // Saved and refreshed with the rest of the chunk.
    c.sink.Applied(std::nullopt);
}
}  // namespace

InputType ConsoleInputType(int nInputType) {
    return {nInputType, kConsoleFrameLength, &IsConsoleFrameType, &CheckConsoleFrame,
            &ApplyConsoleFrame};
}

void CZelTenPortInput::ApplyConsoleText(const BYTE* pRtd, int nCourt) {
    if (m_pConfig == nullptr || pRtd == nullptr) return;
    TakeConsoleText(*m_pConfig, StoredFields(),
                    std::span<const BYTE, kConsoleTextSize>(pRtd, kConsoleTextSize), nCourt);
}
