#pragma once
// Text fields inside received frames.
#include <cstdint>
#include <span>
#include <string>

// The bytes from nStart on, at most nCount of them, ending early at a zero byte or at the end of
// the frame; empty for a start outside the frame.
std::string FrameText(std::span<const std::uint8_t> frame, int nStart, int nCount);
