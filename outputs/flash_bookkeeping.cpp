#include "outputs/flash_bookkeeping.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "config/configuration.h"

std::vector<CFlashShown> NonZeroFlashItems(const CZelTenConfiguration& snapshot) {
    std::vector<CFlashShown> shown;
    for (int i = 0; i < snapshot.GetNumDsplyPositions(); ++i) {
        const int item = snapshot.GetDsplyPosition(i).GetFlashItem();
        // The item is kept with the index so that CountFlashPasses can tell whether the same flash
        // is still on.
        if (item != 0) shown.push_back({i, item});
    }
    return shown;
}

int DrawingOutputs(CZelTenConfiguration& live) {
    std::lock_guard lock(live.GetLock());
    int drawing = 0;
    for (int i = 0; i < live.GetNumOutputs(); ++i)
        drawing += live.GetOutputPtr(i)->DrawsPictures() ? 1 : 0;
    return drawing;
}

void CountFlashPasses(CZelTenConfiguration& live, const std::vector<CFlashShown>& shown) {
    std::lock_guard lock(live.GetLock());
    // Three passes of every output that draws: one that never runs (a port refused or not
    // opened, a type without a layout) counts nothing and must not make the flash last longer.
    // At least one, for a pass of an output that is closing.
    const int limit = 3 * std::max(1, DrawingOutputs(live));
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

void ClearFlashItemsOfDisabled(CZelTenConfiguration& live, const std::vector<int>& positions) {
    std::lock_guard lock(live.GetLock());
    for (int n : positions) {
        if (n < 0 || n >= live.GetNumDsplyPositions()) continue;
        CZelTenDsplyPosition* p = live.GetDsplyPositionPtr(n);
        // Tested under the lock on the live record, so a position enabled again in the meantime
        // keeps its flash.
        if (p->GetEnabled()) continue;
        p->SetFlashItem(0);
        p->SetFlashCount(0);
    }
}

void TakeFlashItems(const CZelTenConfiguration& live, CZelTenConfiguration& picture) {
    // Read under the live lock, written after it: never two configurations' locks at once.
    std::vector<std::pair<int, int>> flash;
    {
        std::lock_guard lock(live.GetLock());
        for (int i = 0; i < live.GetNumDsplyPositions(); ++i) {
            const CZelTenDsplyPosition dp = live.GetDsplyPosition(i);
            flash.emplace_back(dp.GetFlashItem(), dp.GetFlashCount());
        }
    }
    std::lock_guard lock(picture.GetLock());
    // The lengths can differ: with two live positions and three in the picture, the third gets
    // item 0 and count 0 instead of keeping an old flash.
    const int n = std::min(picture.GetNumDsplyPositions(), static_cast<int>(flash.size()));
    for (int i = 0; i < picture.GetNumDsplyPositions(); ++i) {
        CZelTenDsplyPosition* p = picture.GetDsplyPositionPtr(i);
        p->SetFlashItem(i < n ? flash[i].first : 0);
        p->SetFlashCount(i < n ? flash[i].second : 0);
    }
}

// One entry for each position, zeros included, so the index in the result is the position's own.
std::vector<int> LiveFlashItems(CZelTenConfiguration& live) {
    std::lock_guard lock(live.GetLock());
    const int n = live.GetNumDsplyPositions();
    std::vector<int> items(static_cast<std::size_t>(n));
    // Read in place under the lock: a copy of each record costs more than the item.
    for (int i = 0; i < n; ++i)
        items[static_cast<std::size_t>(i)] = live.GetDsplyPositionPtr(i)->GetFlashItem();
    return items;
}

std::shared_ptr<const CZelTenConfiguration> WithLiveFlashItems(
    CZelTenConfiguration& live, std::shared_ptr<const CZelTenConfiguration> shown,
    bool bFlashPhase) {
    if (!bFlashPhase) return shown;
    auto withFlash = std::make_shared<CZelTenConfiguration>(*shown);
    TakeFlashItems(live, *withFlash);
    return withFlash;
}
