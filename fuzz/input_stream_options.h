#pragma once
// The first byte of an input of the input-stream fuzz target chooses the venue it runs in; the
// rest is the byte stream both inputs receive.
#include <cstdint>

namespace fuzz_input {
inline constexpr std::uint8_t kScoringMask = 0x03;    // scoring system 0..3 (3: any other value)
inline constexpr std::uint8_t kBrenmoor = 0x04;       // controller type Brenmoor, else Orvale
inline constexpr std::uint8_t kHx700 = 0x08;          // the console input is an HX 700
inline constexpr std::uint8_t kProSet = 0x10;         // every display position plays a pro set
inline constexpr std::uint8_t kMaxSetScore9 = 0x20;   // maximum set score 9, else 7
inline constexpr std::uint8_t kStartAtSixAll = 0x40;  // display position 0 starts set 1 at 6-6

// The venue: display positions 0 to 3 are driven by controllers 1 to 4, display positions 4 and
// 5 wait (disabled) for controllers 1 and 2 to move on to them. The switch input and the
// console input both serve controllers 1 to 4 (console courts 1 to 4).
inline constexpr int kDsplyPositions = 6;
inline constexpr int kFirstController = 1;
inline constexpr int kLastController = 4;
}  // namespace fuzz_input
