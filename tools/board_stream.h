#pragma once
// Splits what a scoreboard line carries into its messages: driver frames (and console frames,
// which have the same form), switch frames, RTD texts in a controller frame, and plain RTD texts
// of 4100 characters. Garbage is skipped a byte at a time.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "devices/mdp_frame.h"

inline constexpr std::size_t kBoardRtdTextLength = 4100;

struct CBoardMessage {
    enum class EKind { DriverFrame, SwitchFrame, RtdText };
    EKind kind = EKind::DriverFrame;
    CMdpFrame frame;       // DriverFrame
    int switchNumber = 0;  // SwitchFrame
    std::string text;      // RtdText
    bool framed = false;   // RtdText: it came in a controller frame
};

class CBoardStream {
  public:
    std::vector<CBoardMessage> Feed(std::span<const std::uint8_t> bytes);
    // The line has gone quiet: an unfinished plain text is dropped (a text starts afresh after a
    // pause, which puts a reader that started in the middle of one back in step).
    void Quiet();
    std::uint64_t Skipped() const { return m_nSkipped; }

  private:
    std::vector<std::uint8_t> m_buffer;
    std::string m_text;  // plain RTD text being collected
    // A plain text starts only where the line starts, after a pause or right after another
    // text, and never once frames were seen: the rest of a damaged frame is not a text.
    bool m_bFramed = false;
    bool m_bAtStart = true;
    std::uint64_t m_nSkipped = 0;
};
