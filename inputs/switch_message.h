#pragma once
// The 39-byte frame a switch box sends for one button press: 0x55 0xAA, byte 6 = 0x06, the text
// "SWITCH\MSG" at bytes 8 to 17 (any letter case), and the switch number as decimal text at
// bytes 18 to 20. Frame layout: docs/switch-frame.md.
#include <cstdint>
#include <span>

inline constexpr int kSwitchFrameLength = 39;

// True when byte 6 and the text mark a switch message (the sync bytes are the assembler's).
bool IsSwitchMessage(std::span<const std::uint8_t> frame);
// The switch number of bytes 18 to 20 (text ends early at a zero byte; no digits give 0).
int ReadSwitchNumber(std::span<const std::uint8_t> frame);

// Switch n is button ((n - 1) mod 4) + 1 of the controller at offset (n - 1) / 4 of the input's
// range; both truncate toward zero, so switch 0 is button 0 of offset 0 and negative numbers
// give negative offsets.
struct CSwitchPress {
    int nOffset = 0;
    int nButton = 0;
};
CSwitchPress SplitSwitchNumber(int nSwitch);
