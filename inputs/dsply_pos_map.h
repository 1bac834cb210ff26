#pragma once
// The controller map of an input as its decoders use it: which display position each controller
// of the input's range drives. The caller holds the configuration's lock (GetLock(), which may be
// taken again) from before the call until it has done with what the call gave.
#include <optional>

#include "config/configuration.h"

// The next display position after nCurrent (wrapping round, nCurrent last) that carries
// nController; the first that does for nCurrent -1; -1 when none does.
int FindNextDsplyPosition(CZelTenConfiguration& config, int nController, int nCurrent);
// True for an offset (controller minus the first controller) that has a map entry (the map may
// reach past the range).
bool IsMapOffset(const CZelTenPortInputFields& input, int nOffset);
// The display position of a map entry; -1 outside the map or for a stale entry.
int DsplyPosOfOffset(const CZelTenPortInputFields& input, const CZelTenConfiguration& config,
                     int nOffset);
// Stores into an existing entry only.
void SetDsplyPosOfOffset(CZelTenPortInputFields& input, int nOffset, int nDsplyPos);
// The controller number at an offset, none beyond what an int holds.
std::optional<int> ControllerOfOffset(const CZelTenPortInputFields& input, long long nOffset);
