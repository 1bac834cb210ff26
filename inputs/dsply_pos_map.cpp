// The controller map of an input: which display position each controller of its range drives.
#include "config/configuration.h"

void CZelTenPortInput::RebuildDsplyPosMap() {
    if (m_pConfig == nullptr) return;
    std::lock_guard lock(m_pConfig->GetLock());
    CoverControllerRange();
    const int entries = static_cast<int>(GetDsplyPosMap().size());
    for (int i = 0; i < entries; ++i) {
        // A controller outside the range belongs to another input, or to none.
        const std::optional<int> controller = ControllerAt(i);
        const int dp = controller && *controller <= m_nLastController
                           ? m_pConfig->FindDsplyPositionByController(*controller)
                           : -1;
        SetDsplyPosForController(i, dp);
    }
}

int CZelTenPortInput::FindNextDsplyPosition(int nController, int nCurrent) {
    if (m_pConfig == nullptr) return nCurrent;
    std::lock_guard lock(m_pConfig->GetLock());
    const int n = m_pConfig->GetNumDsplyPositions();
    if (n <= 0) return nCurrent;
    if (nCurrent < 0) {
        for (int i = 0; i < n; ++i)
            if (m_pConfig->GetDsplyPosition(i).GetController() == nController) return i;
        return -1;
    }
    // The others in order after the current one, wrapping round, the current one last.
    for (int k = 1; k <= n; ++k) {
        const int i = static_cast<int>((static_cast<long long>(nCurrent) + k) % n);
        if (m_pConfig->GetDsplyPosition(i).GetController() == nController) return i;
    }
    return nCurrent;
}

BOOL CZelTenPortInput::ServesOffset(int nOffset) const {
    return nOffset >= 0 &&
           static_cast<long long>(m_nFirstController) + nOffset <= m_nLastController;
}

int CZelTenPortInput::DsplyPosOfOffset(int nOffset) const {
    if (!ServesOffset(nOffset)) return -1;
    const int dp = GetDsplyPosForController(nOffset);
    // An entry left over from a longer list of display positions names none.
    if (dp < 0 || dp >= m_pConfig->GetNumDsplyPositions()) return -1;
    return dp;
}
