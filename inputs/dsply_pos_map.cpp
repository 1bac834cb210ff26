// The controller map of an input: which display position each controller of its range drives.
#include <string>

#include "config/configuration.h"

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

BOOL CZelTenPortInput::IsMapOffset(int nOffset) const {
    return nOffset >= 0 && static_cast<std::size_t>(nOffset) < GetDsplyPosMap().size();
}

int CZelTenPortInput::DsplyPosOfOffset(int nOffset) const {
    if (!IsMapOffset(nOffset)) return -1;
    const int dp = GetDsplyPosForController(nOffset);
    // An entry left over from a longer list of display positions names none.
    if (dp < 0 || dp >= m_pConfig->GetNumDsplyPositions()) return -1;
    return dp;
}

std::string CZelTenPortInput::ForeignControllerNotice(int nOffset) {
    if (ServesOffset(nOffset)) return {};
    const long long controller = static_cast<long long>(m_nFirstController) + nOffset;
    if (!m_noticedControllers.insert(controller).second) return {};
    std::string who = GetName().empty() ? std::string("An input") : "The input on " + GetName();
    for (int i = 0; i < m_pConfig->GetNumInputs(); ++i)
        if (m_pConfig->GetInputPtr(i) == this) who = "Input " + std::to_string(i + 1);
    return who + " hears controller " + std::to_string(controller) + ", outside its range " +
           std::to_string(m_nFirstController) + " to " + std::to_string(m_nLastController) +
           "; widen the range in Configure Input";
}
