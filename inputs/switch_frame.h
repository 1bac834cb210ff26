#pragma once
// The 39-byte frame a switch box sends for one closed switch: 0x55 0xAA, byte 6 0x06, the text
// "SWITCH\MSG" at bytes 8 to 17 and the switch number as decimal text at bytes 18 to 20. Bytes
// not named here are zero in frames we build and ignored in frames we read.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

inline constexpr std::size_t kSwitchFrameLength = 39;
using SwitchFrameBytes = std::array<std::uint8_t, kSwitchFrameLength>;

// Switch numbers 0 to 999, written as three digits ("007"). Null outside that range.
std::optional<SwitchFrameBytes> EncodeSwitchFrame(int switchNumber);
// The same frame with bytes 18 to 20 given as they are (at most 3 bytes, the rest zero): for
// numbers a switch box would not send, such as " 12", "-1" or "ab".
SwitchFrameBytes EncodeSwitchFrameText(std::string_view numberText);

// The switch number of a frame that passes the check (byte 6 0x06, "SWITCH\MSG" in any letter
// case): bytes 18 to 20 read as text up to a zero byte, leading blanks skipped, an optional
// sign, digits up to the first other character; no digits give 0. Null when the check fails or
// the frame is not 39 bytes starting 0x55 0xAA.
std::optional<int> DecodeSwitchFrame(std::span<const std::uint8_t> frame);
