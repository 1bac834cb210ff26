#pragma once
// Builders of the driver frames, one per command, with the argument rules of the drivers. Each
// returns null when an argument is outside what a driver accepts; nothing is half built.
#include <optional>
#include <string_view>
#include <vector>

#include "devices/mdp_frame.h"

inline constexpr int kMdpDigitCount = 16;
inline constexpr int kMdpDriverFont = 82;  // the one font of our matrix drivers
inline constexpr int kMdpMaxMatrixText = kMdpMaxParts * static_cast<int>(kMdpDataLength);

// A driver's size: 16 is a 16-digit driver; 17 to 255 a matrix of that many columns.
bool IsMdpDigitSize(int size);
bool IsMdpMatrixSize(int size);
bool IsMdpAddress(int address);

std::optional<CMdpFrame> MakeDeclareFrame(int address, int size, int option);
// 16 characters; a shorter text is padded with spaces.
std::optional<CMdpFrame> MakeDigitFrame(int address, std::string_view digits, int marks = 0);
// The frames that spread a text over consecutive 16-digit drivers from firstAddress, one frame
// per driver; the last driver's unused digits are spaces, an empty text blanks the first driver.
std::optional<std::vector<CMdpFrame>> MakeDigitFrames(int firstAddress, std::string_view text);
// digit 0..15, segment 0..7 (7 is the digit's point), on 0 or 1.
std::optional<CMdpFrame> MakeSegmentFrame(int address, int digit, int segment, int on);
// The text of the area that ends at endColumn (1..255), in parts of 16 bytes (at most 16).
std::optional<std::vector<CMdpFrame>> MakeMatrixFrames(int address, int endColumn,
                                                       std::string_view text);
// dial 1: 12-hour dial, hour 1..12; dial 0: hour 0..23. run 1: the clock runs on from the time.
std::optional<CMdpFrame> MakeTimeFrame(int address, int dial, int run, int hour, int minute,
                                       int second);
CMdpFrame MakeAllOffFrame();
