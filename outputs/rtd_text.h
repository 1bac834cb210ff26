#pragma once
// The RTD text for a Norvex controller: one fixed-layout text of the whole venue, 4100
// characters, a header of 100 (team names and scores) and 40 court records of 100, one per
// display position index. The layout is described in docs/rtd-text.md.
#include <string>
#include <vector>

#include "outputs/flash_bookkeeping.h"

class CZelTenConfiguration;

inline constexpr int kRtdHeaderLength = 100;
inline constexpr int kRtdRecordLength = 100;
inline constexpr int kRtdRecords = 40;
inline constexpr int kRtdTextLength = kRtdHeaderLength + kRtdRecords * kRtdRecordLength;  // 4100

struct CRtdPicture {
    std::string text;                  // kRtdTextLength characters
    std::vector<CFlashShown> counted;  // flash items this pass showed and counts
    std::vector<int> disabled;         // positions that are not enabled: their flash ends
};

// Builds the text from a snapshot of the configuration; bFlashPhase shows the flashing items
// dark (or lit when empty). With pFlashItems, position n flashes item (*pFlashItems)[n] (0 past
// its end) instead of the snapshot's own: a flash-phase pass draws the state on disk with the
// live flash items without copying the whole state. Pure: the caller does the flash bookkeeping
// on the live configuration from `counted` and `disabled`.
CRtdPicture BuildRtdText(const CZelTenConfiguration& snapshot, bool bFlashPhase,
                         const std::vector<int>* pFlashItems = nullptr);

// The game field of a court record, 4 characters: "AD  ", "  AD", "SDSD" (deuce), or both
// codes right-aligned in 2 ("4015", " 0 0", " 712" in a tie-break). The boards show this text.
std::string RtdGameField(int nHomeGame, int nVisitorGame);

// The two fitting rules of the text.
// The text cut to its first w characters, padded on the right with spaces.
std::string RtdLeft(const std::string& text, int w);
// -1 a space, -2 "8", else the decimal number; cut to its last w characters, padded on the left.
std::string RtdRight(int nValue, int w);
