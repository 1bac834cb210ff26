#pragma once
// The scoreboard side of a pseudo-terminal line in the output tests: collects what the program
// sends and decodes it the way the scoreboard monitor does (driver frames into a line picture).
#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

#include "devices/mdp_driver_picture.h"
#include "devices/mdp_frame.h"
#include "support/pty_pair.h"

class MdpLineReader {
  public:
    explicit MdpLineReader(PtyPair& pty) : m_pty(pty) {}

    // Reads for the given time and applies every whole frame; returns the frames read.
    std::vector<CMdpFrame> ReadFor(std::chrono::milliseconds duration) {
        std::vector<CMdpFrame> frames;
        const auto deadline = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < deadline) {
            const std::vector<std::uint8_t> chunk =
                m_pty.Receive(4096, std::chrono::milliseconds(50));
            m_bytes.insert(m_bytes.end(), chunk.begin(), chunk.end());
            Decode(frames);
        }
        return frames;
    }
    const CMdpLinePicture& Picture() const { return m_picture; }
    std::uint64_t Garbage() const { return m_garbage; }

  private:
    void Decode(std::vector<CMdpFrame>& frames) {
        std::size_t i = 0;
        while (i + kMdpFrameLength <= m_bytes.size()) {
            const auto frame = DecodeMdpFrame(std::span(m_bytes).subspan(i, kMdpFrameLength));
            if (!frame) {
                ++i;
                ++m_garbage;
                continue;
            }
            m_picture.Apply(*frame);
            frames.push_back(*frame);
            i += kMdpFrameLength;
        }
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(i));
    }

    PtyPair& m_pty;
    std::vector<std::uint8_t> m_bytes;
    CMdpLinePicture m_picture;
    std::uint64_t m_garbage = 0;
};
