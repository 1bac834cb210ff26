#pragma once
// The scoreboard monitor's reading of a line, shared by its text output and its window: splits
// what arrives into messages, keeps the picture of the drivers, and hands on each complete
// picture (an RTD text as soon as it is whole, driver frames once the line has been quiet).
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "devices/mdp_driver_picture.h"
#include "tools/board_picture.h"

class CToolLine;

struct CBoardMonitorEvents {
    // Each returns true to end the reading.
    std::function<bool(const CMdpLinePicture&)> onDrivers;
    std::function<bool(const CBoardRtdPicture&)> onRtd;
    std::function<bool(int)> onSwitch;
    // Frames as they arrive (when asked for), refused frames, texts of a wrong length.
    std::function<void(const std::string&)> onNote;
};

struct CBoardMonitorSettings {
    std::chrono::milliseconds quiet{300};  // a pause this long ends a picture of driver frames
    bool frames = false;                   // note every driver frame
    // Give up with "no picture came" when this passes first (none: wait for ever).
    std::optional<std::chrono::steady_clock::time_point> deadline;
    bool listening = false;  // a listening line waits for its next peer when one leaves
    // Asked between reads (at least once per quiet period): true ends the reading.
    std::function<bool()> stop;
};

// 0 when an event or the stop ended the reading; 1 with the reason in *error when the line went
// away (a line that is not listening) or the deadline passed.
int RunBoardMonitor(CToolLine& line, const CBoardMonitorSettings& settings,
                    const CBoardMonitorEvents& events, std::string* error);
