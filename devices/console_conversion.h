#pragma once
// The conversion of a console frame into the 263-character display text that the console inputs
// read (zelmdpConvertMdpToRtdTennis). docs/console-frames.md lists every position.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "devices/console_frame.h"

inline constexpr int kConsoleTextSize = 263;

namespace console_text {
inline constexpr int kHomeGame = 107;     // 4 characters
inline constexpr int kVisitorGame = 111;  // 4 characters
inline constexpr int kHomeServe = 200;
inline constexpr int kVisitorServe = 207;
inline constexpr int kHomeTeam = 227;     // 2 characters
inline constexpr int kVisitorTeam = 229;  // 2 characters
inline constexpr int kHomeSets = 233;     // 3 x 2 characters
inline constexpr int kVisitorSets = 247;  // 3 x 2 characters
inline constexpr int kHomeWinner = 260;
inline constexpr int kVisitorWinner = 261;
inline constexpr int kNextCourt = 262;
}  // namespace console_text

struct CConsoleText {
    std::array<std::uint8_t, kConsoleTextSize> text{};
    int court = -1;  // court index 0..7, or -1 for team scores
};

CConsoleText RenderConsoleText(const CConsoleMessage& message);
// The frame from its address byte on (21 bytes); null when the frame is rejected.
std::optional<CConsoleText> ConvertConsoleFrame(std::span<const std::uint8_t> body);
