#pragma once
// The first four bytes of an input of the input-stream fuzz target choose the venue it runs in
// (options, the two inputs' controller ranges, the outputs); the rest is the byte stream both
// inputs receive.
#include <cstddef>
#include <cstdint>

namespace fuzz_input {
inline constexpr std::uint8_t kScoringMask = 0x03;    // scoring system 0..3 (3: any other value)
inline constexpr std::uint8_t kBrenmoor = 0x04;       // controller type Brenmoor, else Orvale
inline constexpr std::uint8_t kHx700 = 0x08;          // the console input is an HX 700
inline constexpr std::uint8_t kProSet = 0x10;         // every display position plays a pro set
inline constexpr std::uint8_t kMaxSetScore9 = 0x20;   // maximum set score 9, else 7
inline constexpr std::uint8_t kStartAtSixAll = 0x40;  // display position 0 starts set 1 at 6-6

// The venue: display positions 0 to 3 are driven by controllers 1 to 4, display positions 4 and
// 5 wait (disabled) for controllers 1 and 2 to move on to them.
inline constexpr int kDsplyPositions = 6;

// Bytes 1 and 2 choose the controller range of the switch input and of the console input: the
// low nibble indexes the first controller, the high nibble the last one, in kControllers. The
// default 0x10 is the range 1 to 4 (console courts 1 to 4); the far end of the table holds
// numbers no editor writes but a file may hold.
inline constexpr std::uint8_t kDefaultRange = 0x10;
inline constexpr std::int32_t kControllers[16] = {
    1,           4,   2,   3, 5, 8, 99, 0, -1, 100, 2147483647, 2147483644, -2147483647 - 1,
    -2147483647, 250, -250};

// Byte 3 chooses the outputs: bits 0 and 1 their number (0 to 3), then two bits per output for
// its type (output 0 in bits 2 and 3, ...). The outputs are never opened; they are signalled,
// and the type of output 0 decides whether Brenmoor controllers offer the serve item.
inline constexpr std::uint8_t kOutputCountMask = 0x03;

// The header before the byte stream.
inline constexpr std::size_t kHeaderSize = 4;
}  // namespace fuzz_input
