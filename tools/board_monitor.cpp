/*
 * Runs one loop that waits for a peer, reads a chunk, and lets CBoardStream cut it into messages.
 * Driver frames gather in a single picture that is handed on at the next pause, while switch
 * numbers and RTD texts go to their events at once. An event that returns true ends the loop
 * immediately, leaving the remaining messages of that chunk unhandled.
 */
#include "tools/board_monitor.h"

#include <algorithm>
#include <vector>

#include "devices/mdp_describe.h"
#include "tools/board_stream.h"
#include "tools/tool_line.h"

int RunBoardMonitor(CToolLine& line, const CBoardMonitorSettings& settings,
                    const CBoardMonitorEvents& events, std::string* error) {
    using namespace std::chrono;
    // The wait is the quiet time, cut short by the deadline: with 40 ms left and a quiet time of
    // 300 it is 40. It can turn negative when the deadline has just passed, so both callers set a
    // lower bound.
    auto timeLeft = [&]() -> milliseconds {
        if (!settings.deadline) return settings.quiet;
        return std::min(settings.quiet,
                        duration_cast<milliseconds>(*settings.deadline - steady_clock::now()));
    };
    auto note = [&](const std::string& text) {
        if (events.onNote) events.onNote(text);
    };
    CBoardStream stream;
    CMdpLinePicture drivers;
    bool dirty = false;
    std::vector<std::uint8_t> buffer(4096);
    for (;;) {
        if (settings.stop && settings.stop()) return 0;
        if (settings.deadline && steady_clock::now() >= *settings.deadline) {
            *error = "no picture came";
            return 1;
        }
        if (!line.HasPeer()) {
            // Waits a quiet period at a time, so that a stop is seen while no peer is there.
            if (!line.WaitPeer(std::max(timeLeft(), 0ms))) {
                if (!settings.listening) {
                    *error = "the line is gone";
                    return 1;
                }
                continue;
            }
            stream.Quiet();
        }
        const int n = line.Read(buffer.data(), buffer.size(), std::max(timeLeft(), 1ms));
        // A pause, or the peer gone (then the next one is waited for), ends a picture.
        if (n <= 0) {
            stream.Quiet();
            if (dirty) {
                // Cleared so that a line that stays silent does not hand on the same picture after
                // each wait. The picture itself is kept, and later frames build on it.
                dirty = false;
                if (events.onDrivers && events.onDrivers(drivers)) return 0;
            }
            continue;
        }
        for (const CBoardMessage& m :
             stream.Feed(std::span(buffer.data(), static_cast<std::size_t>(n)))) {
            switch (m.kind) {
                case CBoardMessage::EKind::DriverFrame:
                    if (settings.frames) note("frame: " + DescribeMdpFrame(m.frame));
                    if (!drivers.Apply(m.frame)) note("refused: " + DescribeMdpFrame(m.frame));
                    // Set for a refused frame too, so the next pause still reports the picture as
                    // it stands.
                    dirty = true;
                    break;
                case CBoardMessage::EKind::SwitchFrame:
                    if (events.onSwitch && events.onSwitch(m.switchNumber)) return 0;
                    break;
                case CBoardMessage::EKind::RtdText:
                    if (const auto picture = DecodeRtdText(m.text)) {
                        if (events.onRtd && events.onRtd(*picture)) return 0;
                    } else {
                        note("RTD text of " + std::to_string(m.text.size()) +
                             " characters, not 4100: " + QuotedText(m.text.substr(0, 100)));
                    }
                    break;
            }
        }
    }
}
