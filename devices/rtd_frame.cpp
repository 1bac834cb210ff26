#include "devices/rtd_frame.h"

#include <array>
#include <optional>

namespace {
// The CRC tables for eight bytes at a time (a 4100-character picture is framed on the path of
// every flash): kCrcTables[0][v] is the CRC register after the byte v from a register of 0, and
// kCrcTables[k][v] the same for v followed by k zero bytes, so that eight bytes cost eight
// lookups and no shifts between them.
using CrcTables = std::array<std::array<std::uint16_t, 256>, 8>;
constexpr CrcTables MakeCrcTables() {
    CrcTables tables{};
    for (int v = 0; v < 256; ++v) {
        auto crc = static_cast<std::uint16_t>(v << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021)
                                 : static_cast<std::uint16_t>(crc << 1);
        tables[0][static_cast<std::size_t>(v)] = crc;
    }
    for (std::size_t k = 1; k < tables.size(); ++k)
        for (std::size_t v = 0; v < 256; ++v) {
            const std::uint16_t prev = tables[k - 1][v];
            tables[k][v] = static_cast<std::uint16_t>((prev << 8) ^ tables[0][prev >> 8]);
        }
    return tables;
}
constexpr CrcTables kCrcTables = MakeCrcTables();
}  // namespace

std::uint16_t RtdCrc16(std::span<const std::uint8_t> bytes) {
    const auto& t = kCrcTables;
    std::uint16_t crc = 0xFFFF;
    std::size_t i = 0;
    // The register meets only the first two bytes of each eight; the other six go in as they are.
    for (; i + 8 <= bytes.size(); i += 8) {
        const std::uint8_t* b = bytes.data() + i;
        crc = static_cast<std::uint16_t>(t[7][(crc >> 8) ^ b[0]] ^ t[6][(crc & 0xFF) ^ b[1]] ^
                                         t[5][b[2]] ^ t[4][b[3]] ^ t[3][b[4]] ^ t[2][b[5]] ^
                                         t[1][b[6]] ^ t[0][b[7]]);
    }
    for (; i < bytes.size(); ++i)
        crc = static_cast<std::uint16_t>((crc << 8) ^ t[0][((crc >> 8) ^ bytes[i]) & 0xFF]);
    return crc;
}

std::vector<std::uint8_t> EncodeRtdFrame(std::uint8_t address, std::uint8_t command,
                                         std::span<const std::uint8_t> text) {
    if (text.size() > kRtdMaxText) return {};
    std::vector<std::uint8_t> frame;
    frame.reserve(text.size() + kRtdOverhead);
    frame.push_back(kRtdStx);
    frame.push_back(address);
    frame.push_back(command);
    frame.push_back(static_cast<std::uint8_t>(text.size() >> 8));
    frame.push_back(static_cast<std::uint8_t>(text.size() & 0xFF));
    frame.insert(frame.end(), text.begin(), text.end());
    const std::uint16_t crc = RtdCrc16(std::span(frame).subspan(1));
    frame.push_back(kRtdEtx);
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    return frame;
}

namespace {

enum class Candidate { kValid, kIncomplete, kDamaged };

// Judges the frame that would start at bytes[0] (an STX).
Candidate CheckCandidate(std::span<const std::uint8_t> bytes, std::size_t* pTextLength) {
    if (bytes.size() < kRtdHeaderSize) return Candidate::kIncomplete;
    const std::size_t length = (static_cast<std::size_t>(bytes[3]) << 8) | bytes[4];
    if (length > kRtdMaxText) return Candidate::kDamaged;
    if (bytes.size() < length + kRtdOverhead) return Candidate::kIncomplete;
    if (bytes[kRtdHeaderSize + length] != kRtdEtx) return Candidate::kDamaged;
    const std::uint16_t crc = RtdCrc16(bytes.subspan(1, kRtdHeaderSize - 1 + length));
    const std::size_t at = kRtdHeaderSize + length + 1;
    const std::uint16_t stored = static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
    if (crc != stored) return Candidate::kDamaged;
    *pTextLength = length;
    return Candidate::kValid;
}

}  // namespace

RtdDecodeResult DecodeRtdFrame(std::span<const std::uint8_t> bytes) {
    RtdDecodeResult result;
    // The first candidate that runs past the bytes at hand. It holds back the decision only while
    // no whole valid frame follows it: a stray STX whose length field reaches far would otherwise
    // delay every frame behind it until that many bytes have come.
    std::optional<std::size_t> pending;
    for (std::size_t start = 0; start < bytes.size(); ++start) {
        if (bytes[start] != kRtdStx) continue;
        std::size_t length = 0;
        const Candidate c = CheckCandidate(bytes.subspan(start), &length);
        if (c == Candidate::kIncomplete && !pending) pending = start;
        if (c != Candidate::kValid) continue;
        result.status = RtdDecodeStatus::kFrame;
        result.skipped = start;
        result.address = bytes[start + 1];
        result.command = bytes[start + 2];
        result.text = bytes.subspan(start + kRtdHeaderSize, length);
        result.consumed = start + length + kRtdOverhead;
        return result;
    }
    result.status = pending ? RtdDecodeStatus::kNeedMore : RtdDecodeStatus::kNoFrame;
    result.consumed = result.skipped = pending.value_or(bytes.size());
    return result;
}

std::vector<CRtdFrameReader::Frame> CRtdFrameReader::Feed(std::span<const std::uint8_t> chunk) {
    std::vector<Frame> frames;
    m_buffer.insert(m_buffer.end(), chunk.begin(), chunk.end());
    std::size_t offset = 0;
    for (;;) {
        const RtdDecodeResult r = DecodeRtdFrame(std::span(m_buffer).subspan(offset));
        m_nSkipped += r.skipped;
        offset += r.consumed;
        if (r.status != RtdDecodeStatus::kFrame) break;
        frames.push_back(Frame{r.address, r.command, {r.text.begin(), r.text.end()}});
    }
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(offset));
    return frames;
}
