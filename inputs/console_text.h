#pragma once
// The display text that the driver library makes of a console frame (263 characters) and the
// court state read from it. Positions are from 0.
#include <array>
#include <cstdint>
#include <span>

inline constexpr int kConsoleFrameLength = 23;
inline constexpr int kConsoleTextLength = 263;

namespace console_text {
inline constexpr int kHomeGame = 107;          // 4 characters
inline constexpr int kVisitorGame = 111;       // 4 characters
inline constexpr int kHomeServe = 200;         // '>'
inline constexpr int kVisitorServe = 207;      // '>'
inline constexpr int kHomeTeamScore = 227;     // 2 characters
inline constexpr int kVisitorTeamScore = 229;  // 2 characters
inline constexpr int kHomeSets = 233;          // 3 x (tens, units)
inline constexpr int kVisitorSets = 247;       // 3 x (tens, units)
inline constexpr int kHomeWinner = 260;        // '*'
inline constexpr int kVisitorWinner = 261;     // '*'
inline constexpr int kNextCourt = 262;         // '*': move to the next display position
}  // namespace console_text

struct CConsoleCourtState {
    int nHomeGame = 0;
    int nVisitorGame = 0;
    bool bHomeServe = false;
    bool bVisitorServe = false;
    std::array<int, 3> arrHomeSets{-1, -1, -1};
    std::array<int, 3> arrVisitorSets{-1, -1, -1};
    bool bHomeWinner = false;
    bool bVisitorWinner = false;
    bool bNextDsplyPosition = false;
    bool operator==(const CConsoleCourtState&) const = default;
};

struct CConsoleTeamScores {
    int nHome = 0;
    int nVisitor = 0;
    bool operator==(const CConsoleTeamScores&) const = default;
};

// Game codes: "AD" closing a game field gives that side 99 and the other 40 (home first);
// '6' 'A' closing either field gives 0 and 0; otherwise each field is a number. A set whose
// units character is a space is blank (-1).
CConsoleCourtState ReadConsoleCourtState(std::span<const std::uint8_t, kConsoleTextLength> rtd);
CConsoleTeamScores ReadConsoleTeamScores(std::span<const std::uint8_t, kConsoleTextLength> rtd);
