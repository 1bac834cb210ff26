#pragma once
// The court state and the team scores as the console inputs read them from the display text
// that the driver library makes of a console frame (positions: devices/console_conversion.h).
#include <array>
#include <cstdint>
#include <span>

#include "devices/console_conversion.h"

inline constexpr int kConsoleFrameLength = 23;

struct CDisplayedCourt {
    int nHomeGame = 0;
    int nVisitorGame = 0;
    bool bHomeServe = false;
    bool bVisitorServe = false;
    std::array<int, 3> arrHomeSets{-1, -1, -1};
    std::array<int, 3> arrVisitorSets{-1, -1, -1};
    bool bHomeWinner = false;
    bool bVisitorWinner = false;
    bool bNextDsplyPosition = false;
    bool operator==(const CDisplayedCourt&) const = default;
};

struct CDisplayedTeamScores {
    int nHome = 0;
    int nVisitor = 0;
    bool operator==(const CDisplayedTeamScores&) const = default;
};

// Game codes: "AD" closing a game field gives that side 99 and the other 40 (home first);
// '6' 'A' closing either field gives 0 and 0; "SD" closing either field gives deuce (98 and 98);
// otherwise each field is read as a number. A set
// whose units character is a space is blank (-1), else its two characters are read as a number.
CDisplayedCourt ReadDisplayedCourt(std::span<const std::uint8_t, kConsoleTextSize> rtd);
CDisplayedTeamScores ReadDisplayedTeamScores(std::span<const std::uint8_t, kConsoleTextSize> rtd);
