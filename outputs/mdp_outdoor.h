#pragma once
// The two digit-only direct layouts of six courts, written in one digit text from driver 11:
// Brenmoor outdoor (six drivers, 96 digits, team scores on courts 1, 3, 4 and 6) and Zorrin
// (five drivers, 80 digits, team scores first).
#include <string>

class CZelTenConfiguration;

inline constexpr int kMdpOutdoorCourts = 6;
inline constexpr int kBrenmoorOutdoorLength = 96;
inline constexpr int kZorrinLength = 80;

// The flash items read by controller type (MdpFlashOf): the game and the sets flash as on the
// standard layout; a Brenmoor controller's team-score page (item 6) makes the team scores flash
// on Brenmoor outdoor, its item 5 on Zorrin; nothing shows the winner or the serve.
std::string BuildBrenmoorOutdoorDigits(const CZelTenConfiguration& snapshot, bool bFlashPhase);
std::string BuildZorrinDigits(const CZelTenConfiguration& snapshot, bool bFlashPhase);
