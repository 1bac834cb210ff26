#include "outputs/flash_bookkeeping.h"

#include <mutex>

#include "config/configuration.h"

std::vector<CFlashShown> NonZeroFlashItems(const CZelTenConfiguration& snapshot) {
    std::vector<CFlashShown> shown;
    for (int i = 0; i < snapshot.GetNumDsplyPositions(); ++i) {
        const int item = snapshot.GetDsplyPosition(i).GetFlashItem();
        if (item != 0) shown.push_back({i, item});
    }
    return shown;
}

void CountFlashPasses(CZelTenConfiguration& live, const std::vector<CFlashShown>& shown) {
    std::lock_guard lock(live.GetLock());
    const int limit = 3 * live.GetNumOutputs();
    for (const CFlashShown& s : shown) {
        if (s.nDsplyPosition < 0 || s.nDsplyPosition >= live.GetNumDsplyPositions()) continue;
        CZelTenDsplyPosition* p = live.GetDsplyPositionPtr(s.nDsplyPosition);
        if (p->GetFlashItem() != s.nFlashItem) continue;
        p->IncFlashCount();
        // At or past the limit: the number of outputs may have shrunk during the flash.
        if (p->GetFlashCount() >= limit) {
            p->SetFlashItem(0);
            p->SetFlashCount(0);
        }
    }
}

void ClearFlashItems(CZelTenConfiguration& live, const std::vector<int>& positions) {
    std::lock_guard lock(live.GetLock());
    for (int n : positions) {
        if (n < 0 || n >= live.GetNumDsplyPositions()) continue;
        CZelTenDsplyPosition* p = live.GetDsplyPositionPtr(n);
        p->SetFlashItem(0);
        p->SetFlashCount(0);
    }
}
