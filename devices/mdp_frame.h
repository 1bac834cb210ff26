#pragma once
// The 23-byte frame of the scoreboard drivers, as the driver library sends it and as Kestrix
// consoles and HX 700 remotes send it: sync 0x55 0xAA, driver address, command, parameter, part
// byte, 16 data bytes and a CRC-8 check byte. docs/driver-protocol.md describes every command.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

inline constexpr std::size_t kMdpFrameLength = 23;
inline constexpr std::size_t kMdpBodyLength = 21;  // from the address byte on
inline constexpr std::size_t kMdpDataLength = 16;
inline constexpr std::uint8_t kMdpSync0 = 0x55;
inline constexpr std::uint8_t kMdpSync1 = 0xAA;
inline constexpr std::uint8_t kMdpBroadcast = 0;  // every driver on the line acts on it
inline constexpr int kMdpFirstAddress = 1;
inline constexpr int kMdpLastAddress = 254;
inline constexpr int kMdpMaxParts = 16;

// Command byte (frame byte 3). Letters, so that a line capture reads in a hex dump.
inline constexpr std::uint8_t kMdpDeclare = 'R';  // size and option of a driver; blanks it
inline constexpr std::uint8_t kMdpDigits = 'D';   // 16 digit characters
inline constexpr std::uint8_t kMdpSegment = 'S';  // one segment of one digit on or off
inline constexpr std::uint8_t kMdpMatrix = 'M';   // one part of a matrix text for one area
inline constexpr std::uint8_t kMdpTime = 'T';     // the driver's clock
inline constexpr std::uint8_t kMdpAllOff = 'O';   // blank everything (broadcast)

using MdpFrameBytes = std::array<std::uint8_t, kMdpFrameLength>;

struct CMdpFrame {
    std::uint8_t address = 0;
    std::uint8_t command = 0;
    std::uint8_t param = 0;  // by command: option, marks, digit, end column, clock dial
    std::uint8_t part = 0;   // high nibble: number of parts - 1; low nibble: part index
    std::array<std::uint8_t, kMdpDataLength> data{};

    int PartIndex() const { return part & 0x0F; }
    int PartCount() const { return (part >> 4) + 1; }
    bool operator==(const CMdpFrame&) const = default;
};

inline constexpr std::uint8_t MdpPartByte(int index, int count) {
    return static_cast<std::uint8_t>(((count - 1) << 4) | index);
}

// CRC-8, polynomial 0x07, initial value 0, no reflection, no final XOR ("123456789" gives 0xF4).
std::uint8_t MdpCrc8(std::span<const std::uint8_t> bytes);

MdpFrameBytes EncodeMdpFrame(const CMdpFrame& frame);
// A whole frame: 23 bytes, the sync bytes and a matching check byte; null otherwise. The command
// and its arguments are not judged here.
std::optional<CMdpFrame> DecodeMdpFrame(std::span<const std::uint8_t> bytes);
// The same from the address byte on (21 bytes, the check byte last), as consoles hand it on.
std::optional<CMdpFrame> DecodeMdpFrameBody(std::span<const std::uint8_t> body);

// The key under which a frame is queued on a slow line: a newer frame with the same key (same
// driver, command, parameter and part, or segment number) replaces one still waiting.
int MdpFrameKey(const CMdpFrame& frame);
