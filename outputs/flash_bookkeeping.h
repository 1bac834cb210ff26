#pragma once
// The end of a flash: every output that showed a position's flash item in a flash-phase pass
// counts it once on the live configuration; after three passes per output the item is cleared.
#include <memory>
#include <vector>

class CZelTenConfiguration;

struct CFlashShown {
    int nDsplyPosition = 0;
    int nFlashItem = 0;  // the item the pass showed, from its snapshot
};

// The positions of the snapshot with a non-zero flash item (what the direct layouts count).
std::vector<CFlashShown> NonZeroFlashItems(const CZelTenConfiguration& snapshot);

// The outputs of the live configuration that draw (CZelTenPortOutput::DrawsPictures).
int DrawingOutputs(CZelTenConfiguration& live);

// Counts one flash-phase pass for each shown item on the live configuration, under its lock.
// A position whose item changed since the snapshot (a new signal) is left alone, so that the new
// item gets all its passes. The item and its count are cleared once the count reaches three
// times the number of outputs that draw.
void CountFlashPasses(CZelTenConfiguration& live, const std::vector<CFlashShown>& shown);

// Ends the flash (item and count 0) of those of the given positions that are not enabled in the
// live configuration either: a picture drawn from the state on disk may still show a position
// disabled that a court has just taken over, and that position's flash must not end for it.
void ClearFlashItemsOfDisabled(CZelTenConfiguration& live, const std::vector<int>& positions);

// Copies every display position's flash item and count from the live configuration into the
// picture's state. The flash is run state that every start resets, so a board may show it
// from the live configuration while it draws everything else from the state on disk; the
// bookkeeping above changes it without a save.
void TakeFlashItems(const CZelTenConfiguration& live, CZelTenConfiguration& picture);

// Every display position's flash item in the live configuration, read under its lock: what a
// picture that takes only the items (BuildRtdText) needs instead of a whole copy of the state.
std::vector<int> LiveFlashItems(CZelTenConfiguration& live);

// The state a pass of a direct layout draws: outside the flash phase the snapshot itself (shared
// by every pass of one save), in the flash phase a copy of it with the live flash items.
std::shared_ptr<const CZelTenConfiguration> WithLiveFlashItems(
    CZelTenConfiguration& live, std::shared_ptr<const CZelTenConfiguration> shown,
    bool bFlashPhase);
