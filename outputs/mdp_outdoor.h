#pragma once
// The two digit-only direct layouts of six courts, written in one digit text from driver 11:
// Brenmoor outdoor (six drivers, 96 digits, team scores on courts 1, 3, 4 and 6) and Zorrin
// (five drivers, 80 digits, team scores first).
#include <string>

class CZelTenConfiguration;

inline constexpr int kMdpOutdoorCourts = 6;
inline constexpr int kBrenmoorOutdoorLength = 96;
inline constexpr int kZorrinLength = 80;

// Item 6 makes the team scores flash on Brenmoor outdoor; item 5 on Zorrin.
std::string BuildBrenmoorOutdoorDigits(const CZelTenConfiguration& snapshot, bool bFlashPhase);
std::string BuildZorrinDigits(const CZelTenConfiguration& snapshot, bool bFlashPhase);
