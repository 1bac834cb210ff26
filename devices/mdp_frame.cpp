/*
 * Converts frames to their 23 wire bytes and back, with one checksum routine serving both
 * directions. The whole-frame decoder checks length and sync bytes, then passes the rest to the
 * body decoder, the only place where the check byte is tested, so both decoders accept the same
 * bodies.
 */
#include "devices/mdp_frame.h"

#include <algorithm>

std::uint8_t MdpCrc8(std::span<const std::uint8_t> bytes) {
    std::uint8_t crc = 0;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        // High bit first: the single byte 0x01 reaches 0x80 after seven shifts, and the eighth
        // yields 0x07.
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint8_t>((crc & 0x80) ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

MdpFrameBytes EncodeMdpFrame(const CMdpFrame& frame) {
    MdpFrameBytes bytes{};
    bytes[0] = kMdpSync0;
    bytes[1] = kMdpSync1;
    bytes[2] = frame.address;
    bytes[3] = frame.command;
    bytes[4] = frame.param;
    bytes[5] = frame.part;
    std::copy(frame.data.begin(), frame.data.end(), bytes.begin() + 6);
    // Covers offsets 2 to 21, address to last data byte; without the sync bytes, so a bare body
    // can be verified too.
    bytes[22] = MdpCrc8(std::span<const std::uint8_t>(bytes).subspan(2, 20));
    return bytes;
}

std::optional<CMdpFrame> DecodeMdpFrameBody(std::span<const std::uint8_t> body) {
    if (body.size() != kMdpBodyLength) return std::nullopt;
    if (MdpCrc8(body.first(20)) != body[20]) return std::nullopt;
    CMdpFrame frame;
    frame.address = body[0];
    frame.command = body[1];
    frame.param = body[2];
    frame.part = body[3];
    std::copy(body.begin() + 4, body.begin() + 20, frame.data.begin());
    return frame;
}

std::optional<CMdpFrame> DecodeMdpFrame(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kMdpFrameLength || bytes[0] != kMdpSync0 || bytes[1] != kMdpSync1)
        return std::nullopt;
    return DecodeMdpFrameBody(bytes.subspan(2));
}

int MdpFrameKey(const CMdpFrame& frame) {
    // Segment frames are single frames; their segment number takes the part's place, so that
    // the point of one digit never replaces another segment of that digit.
    const std::uint8_t last = frame.command == kMdpSegment ? frame.data[0] : frame.part;
    // Each field keeps its own byte, so different fields never share a key: address 1, 'D', 0, 0
    // gives 0x01440000. Addresses from 128 up come out negative, still distinct.
    const std::uint32_t key = (std::uint32_t{frame.address} << 24) |
                              (std::uint32_t{frame.command} << 16) |
                              (std::uint32_t{frame.param} << 8) | last;
    return static_cast<int>(key);
}
