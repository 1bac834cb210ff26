// The controller map of an input: which display position each controller of its range drives.
#include "inputs/dsply_pos_map.h"

#include <limits>
#include <string>

void CZelTenPortInput::RebuildDsplyPosMap() {
    if (m_pConfig == nullptr) return;
    std::lock_guard lock(m_pConfig->GetLock());
    CoverControllerRange();
    const int entries = static_cast<int>(GetDsplyPosMap().size());
    // Every entry, also those past the last controller: files of earlier releases rely on a
    // controller past the range being served through its entry (one switch box for several
    // courts on the default range 1 to 1).
    for (int i = 0; i < entries; ++i) {
        const std::optional<int> controller = ControllerAt(i);
        const int dp = controller ? m_pConfig->FindDsplyPositionByController(*controller) : -1;
        SetDsplyPosForController(i, dp);
    }
}

int CZelTenPortInput::FindNextDsplyPosition(int nController, int nCurrent) {
    if (m_pConfig == nullptr) return nCurrent;
    return ::FindNextDsplyPosition(*m_pConfig, nController, nCurrent);
}

int FindNextDsplyPosition(CZelTenConfiguration& config, int nController, int nCurrent) {
    std::lock_guard lock(config.GetLock());
    const int n = config.GetNumDsplyPositions();
    if (n <= 0) return nCurrent;
    if (nCurrent < 0) {
        for (int i = 0; i < n; ++i)
            if (config.GetDsplyPosition(i).GetController() == nController) return i;
        return -1;
    }
    // The others in order after the current one, wrapping round, the current one last.
    for (int k = 1; k <= n; ++k) {
        const int i = static_cast<int>((static_cast<long long>(nCurrent) + k) % n);
        if (config.GetDsplyPosition(i).GetController() == nController) return i;
    }
    return nCurrent;
}

bool IsMapOffset(const CZelTenPortInputFields& input, int nOffset) {
    return nOffset >= 0 && static_cast<std::size_t>(nOffset) < input.m_arrDsplyPosMap.size();
}

int DsplyPosOfOffset(const CZelTenPortInputFields& input, const CZelTenConfiguration& config,
                     int nOffset) {
    if (!IsMapOffset(input, nOffset)) return -1;
    const int dp = input.m_arrDsplyPosMap[static_cast<std::size_t>(nOffset)];
    // An entry left over from a longer list of display positions names none.
    if (dp < 0 || dp >= config.GetNumDsplyPositions()) return -1;
    return dp;
}

void SetDsplyPosOfOffset(CZelTenPortInputFields& input, int nOffset, int nDsplyPos) {
    if (IsMapOffset(input, nOffset))
        input.m_arrDsplyPosMap[static_cast<std::size_t>(nOffset)] = nDsplyPos;
}

std::optional<int> ControllerOfOffset(const CZelTenPortInputFields& input, long long nOffset) {
    const long long controller = static_cast<long long>(input.m_nFirstController) + nOffset;
    if (controller < std::numeric_limits<int>::min() ||
        controller > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(controller);
}
