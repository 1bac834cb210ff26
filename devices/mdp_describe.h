#pragma once
// Readable forms of driver frames and driver pictures, for the driver library's log and the
// scoreboard monitor.
#include <cstdint>
#include <span>
#include <string>

#include "devices/mdp_driver_picture.h"
#include "devices/mdp_frame.h"

std::string HexBytes(std::span<const std::uint8_t> bytes);
// Printable Latin-1 characters as they are; others as \xNN.
std::string QuotedText(std::string_view text);
// e.g. driver 11 digits "406 2  6154 3   "
std::string DescribeMdpFrame(const CMdpFrame& frame);
// e.g. driver 221 matrix 96 option 1 [48] "Smith" [96] "Jones"
std::string DescribeDriver(const CMdpDriverPicture& driver);
