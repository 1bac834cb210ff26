#pragma once
// The frame that carries one whole RTD picture to a scoreboard controller (docs/rtd-framing.md):
//
//   STX(0x02) ADDR CMD LEN_HI LEN_LO TEXT[LEN] ETX(0x03) CRC_HI CRC_LO
//
// CRC is CRC-16/CCITT-FALSE over ADDR through the last TEXT byte. Encoder and decoder are pure
// functions over byte spans, shared by the port and the scoreboard monitor tool.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

inline constexpr std::uint8_t kRtdStx = 0x02;
inline constexpr std::uint8_t kRtdEtx = 0x03;
inline constexpr std::uint8_t kRtdCmdPicture = 0x02;  // a whole picture replacing the shown one
inline constexpr std::size_t kRtdHeaderSize = 5;      // STX ADDR CMD LEN_HI LEN_LO
inline constexpr std::size_t kRtdTrailerSize = 3;     // ETX CRC_HI CRC_LO
inline constexpr std::size_t kRtdOverhead = kRtdHeaderSize + kRtdTrailerSize;
// The longest text a frame may carry; a longer length field marks a damaged frame.
inline constexpr std::size_t kRtdMaxText = 8192;

// CRC-16/CCITT-FALSE: polynomial 0x1021, initial value 0xFFFF, no reflection, no final XOR.
std::uint16_t RtdCrc16(std::span<const std::uint8_t> bytes);

// The whole frame, or an empty vector when the text is longer than kRtdMaxText.
std::vector<std::uint8_t> EncodeRtdFrame(std::uint8_t address, std::uint8_t command,
                                         std::span<const std::uint8_t> text);

enum class RtdDecodeStatus {
    kFrame,     // a valid frame starts at `consumed - frame size`; `consumed` ends it
    kNeedMore,  // bytes from `consumed` on may begin a frame; nothing more to say yet
    kNoFrame,   // no STX in the bytes: all of them are garbage
};

struct RtdDecodeResult {
    RtdDecodeStatus status = RtdDecodeStatus::kNoFrame;
    // Bytes the caller may discard: garbage before the frame (or before a possible start) and,
    // for kFrame, the frame itself.
    std::size_t consumed = 0;
    // Garbage bytes inside `consumed`: everything before the frame or before a possible start.
    std::size_t skipped = 0;
    std::uint8_t address = 0;
    std::uint8_t command = 0;
    std::span<const std::uint8_t> text;  // points into the decoded bytes
};

// Finds the first valid frame in `bytes`. A candidate whose length field is too large, whose ETX
// is missing or whose CRC does not match is not a frame: its STX is skipped and the search goes on
// at the next byte, so a damaged frame costs only itself. A candidate that runs past the end asks
// for more bytes unless a whole valid frame follows it.
RtdDecodeResult DecodeRtdFrame(std::span<const std::uint8_t> bytes);

// A stream reader for a monitor: bytes arrive in chunks of any size, frames come out whole.
// It holds at most one frame's worth of bytes.
class CRtdFrameReader {
  public:
    struct Frame {
        std::uint8_t address = 0;
        std::uint8_t command = 0;
        std::vector<std::uint8_t> text;
    };
    std::vector<Frame> Feed(std::span<const std::uint8_t> chunk);
    // Bytes skipped as garbage so far.
    std::uint64_t Skipped() const { return m_nSkipped; }

  private:
    std::vector<std::uint8_t> m_buffer;
    std::uint64_t m_nSkipped = 0;
};
