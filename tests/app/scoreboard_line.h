#pragma once
// The scoreboard end of an output line: a pseudo-terminal whose far side the engine opens, read
// without pause on a thread of its own (so the engine never waits on a full line), its frames
// decoded as they come: RTD pictures for a Norvex controller, driver frames for direct outputs.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "devices/mdp_frame.h"
#include "devices/rtd_frame.h"
#include "support/pty_pair.h"

class ScoreboardLine {
  public:
    ScoreboardLine() : m_thread([this](std::stop_token stop) { Run(stop); }) {}
    ~ScoreboardLine() {
        m_thread.request_stop();
        m_thread.join();
    }
    ScoreboardLine(const ScoreboardLine&) = delete;
    ScoreboardLine& operator=(const ScoreboardLine&) = delete;

    bool Ok() const { return m_pty.Ok(); }
    const std::string& Path() const { return m_pty.SlavePath(); }

    // Every RTD picture text and every driver frame received so far, in order.
    std::vector<std::string> Pictures() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pictures;
    }
    std::vector<CMdpFrame> DriverFrames() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }

    // Waits until the test's condition holds on what was received.
    bool WaitFor(const std::function<bool(const ScoreboardLine&)>& done,
                 std::chrono::milliseconds timeout) const {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done(*this)) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

  private:
    void Run(const std::stop_token& stop) {
        CRtdFrameReader rtd;
        std::vector<std::uint8_t> mdp;
        while (!stop.stop_requested()) {
            pollfd p{m_pty.Master(), POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            std::uint8_t buf[4096];
            const ssize_t n = ::read(m_pty.Master(), buf, sizeof buf);
            if (n <= 0) continue;
            const std::span<const std::uint8_t> chunk(buf, static_cast<std::size_t>(n));
            std::vector<std::string> pictures;
            for (const CRtdFrameReader::Frame& f : rtd.Feed(chunk))
                pictures.emplace_back(f.text.begin(), f.text.end());
            mdp.insert(mdp.end(), chunk.begin(), chunk.end());
            std::vector<CMdpFrame> frames = TakeDriverFrames(mdp);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_pictures.insert(m_pictures.end(), pictures.begin(), pictures.end());
            m_frames.insert(m_frames.end(), frames.begin(), frames.end());
        }
    }

    // Driver frames start 0x55 0xAA and carry a check byte; anything else is skipped a byte at
    // a time.
    static std::vector<CMdpFrame> TakeDriverFrames(std::vector<std::uint8_t>& bytes) {
        std::vector<CMdpFrame> frames;
        std::size_t at = 0;
        while (bytes.size() - at >= kMdpFrameLength) {
            const std::span<const std::uint8_t> candidate(bytes.data() + at, kMdpFrameLength);
            if (std::optional<CMdpFrame> f = DecodeMdpFrame(candidate)) {
                frames.push_back(*f);
                at += kMdpFrameLength;
            } else {
                ++at;
            }
        }
        bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        return frames;
    }

    PtyPair m_pty;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_pictures;
    std::vector<CMdpFrame> m_frames;
    std::jthread m_thread;  // last: it starts reading at once
};
