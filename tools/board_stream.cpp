/*
 * Feed appends to a buffer and takes complete messages off its front, returning them in arrival
 * order. A message cut short stays buffered until a later Feed brings the rest. A plain text has
 * no frame to mark its end, so it collects in a string of its own and ends by length alone; Quiet
 * abandons that collection at a pause.
 */
#include "tools/board_stream.h"

#include "devices/rtd_frame.h"
#include "inputs/switch_frame.h"

void CBoardStream::Quiet() {
    m_nSkipped += m_text.size();
    m_text.clear();
    m_bAtStart = true;
}

std::vector<CBoardMessage> CBoardStream::Feed(std::span<const std::uint8_t> bytes) {
    m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
    std::vector<CBoardMessage> out;
    std::size_t used = 0;  // bytes of m_buffer taken into messages (erased at the end)
    auto take = [&used](std::size_t n) { used += n; };
    // Each pass takes a message or some text, drops one byte, or breaks to wait for more input, so
    // the loop always ends.
    for (;;) {
        const std::span<const std::uint8_t> rest = std::span(m_buffer).subspan(used);
        if (rest.empty()) break;
        if (!m_text.empty()) {
            // Once a text has begun, every byte belongs to it, control codes too. With 4090
            // characters held and 30 bytes at hand, n is 10, and the other 20 go round the loop as
            // new input.
            const std::size_t n = std::min(kBoardRtdTextLength - m_text.size(), rest.size());
            m_text.append(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(n));
            take(n);
            if (m_text.size() == kBoardRtdTextLength) {
                CBoardMessage m;
                m.kind = CBoardMessage::EKind::RtdText;
                m.text = std::move(m_text);
                m_text.clear();
                out.push_back(std::move(m));
                m_bAtStart = true;  // passes may follow one another without a pause
            }
            continue;
        }
        const std::uint8_t b = rest[0];
        // A first sync byte alone at the end of the buffer still counts as a possible frame, since
        // its partner may come with the next Feed.
        if (b == kMdpSync0 && (rest.size() < 2 || rest[1] == kMdpSync1)) {
            if (rest.size() < kMdpFrameLength) break;
            if (const auto frame = DecodeMdpFrame(rest.first(kMdpFrameLength))) {
                CBoardMessage m;
                m.frame = *frame;
                out.push_back(m);
                take(kMdpFrameLength);
                m_bFramed = true;
                continue;
            }
            // Perhaps a switch frame, which is longer.
            if (rest[6] == 0x06) {
                if (rest.size() < kSwitchFrameLength) break;
                if (const auto n = DecodeSwitchFrame(rest.first(kSwitchFrameLength))) {
                    CBoardMessage m;
                    m.kind = CBoardMessage::EKind::SwitchFrame;
                    m.switchNumber = *n;
                    out.push_back(m);
                    take(kSwitchFrameLength);
                    m_bFramed = true;
                    continue;
                }
            }
        } else if (b == kRtdStx) {
            const RtdDecodeResult r = DecodeRtdFrame(rest);
            if (r.status == RtdDecodeStatus::kFrame && r.skipped == 0) {
                CBoardMessage m;
                m.kind = CBoardMessage::EKind::RtdText;
                m.text.assign(r.text.begin(), r.text.end());
                m.framed = true;
                out.push_back(std::move(m));
                take(r.consumed);
                m_bFramed = true;
                continue;
            }
            // An incomplete frame waits here whole; falling through would drop its first byte and
            // lose it.
            if (r.status == RtdDecodeStatus::kNeedMore && r.consumed == 0) break;
        } else if (b >= 0x20 && !m_bFramed && m_bAtStart) {
            m_text.push_back(static_cast<char>(b));
            take(1);
            continue;
        }
        // Not the start of anything: drop one byte and look again.
        m_buffer.erase(m_buffer.begin() + static_cast<std::ptrdiff_t>(used));
        ++m_nSkipped;
        m_bAtStart = false;
    }
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(used));
    return out;
}
