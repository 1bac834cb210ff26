#include "devices/rtd_frame.h"

#include <array>
#include <optional>

namespace {
// The CRC of every byte value, a byte at a time instead of a bit at a time (a 4100-character
// picture is framed on the path of every flash).
constexpr std::array<std::uint16_t, 256> MakeCrcTable() {
    std::array<std::uint16_t, 256> table{};
    for (int v = 0; v < 256; ++v) {
        auto crc = static_cast<std::uint16_t>(v << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021)
                                 : static_cast<std::uint16_t>(crc << 1);
        table[static_cast<std::size_t>(v)] = crc;
    }
    return table;
}
constexpr std::array<std::uint16_t, 256> kCrcTable = MakeCrcTable();
}  // namespace

std::uint16_t RtdCrc16(std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = 0xFFFF;
    for (const std::uint8_t b : bytes)
        crc = static_cast<std::uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ b) & 0xFF]);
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
