// The installed running halves of the ports, and the output thread's wakes through them.
#include "config/port_runs.h"

#include <atomic>
#include <utility>

namespace {
// Forwards the configuration's wakes and jobs through one process-wide table pointer; without a
// table, or with that entry null, a wake does nothing and a post returns false.
std::atomic<const CPortRuns*> g_portRuns{nullptr};
}  // namespace

// This store pairs with the acquire load below, so a thread that sees the pointer also sees the
// entries filled in before it.
void SetPortRuns(const CPortRuns* pRuns) { g_portRuns = pRuns; }

const CPortRuns* InstalledPortRuns() { return g_portRuns.load(std::memory_order_acquire); }

void WakeOutputs() {
    // Loaded once, so the checks and the call use the same table even if it is replaced meanwhile.
    if (const CPortRuns* runs = InstalledPortRuns(); runs && runs->pfnWakeOutputs)
        runs->pfnWakeOutputs();
}

void MarkShownChanged(const void* pOwner) {
    if (const CPortRuns* runs = InstalledPortRuns(); runs && runs->pfnMarkShownChanged)
        runs->pfnMarkShownChanged(pOwner);
}

void MarkAllOutputsDue() {
    if (const CPortRuns* runs = InstalledPortRuns(); runs && runs->pfnMarkAllOutputsDue)
        runs->pfnMarkAllOutputsDue();
}

bool PostToOutputThread(std::function<void()> job) {
    const CPortRuns* runs = InstalledPortRuns();
    // The job, taken by value, is destroyed here without having run.
    if (runs == nullptr || runs->pfnPostToOutputThread == nullptr) return false;
    return runs->pfnPostToOutputThread(std::move(job));
}
