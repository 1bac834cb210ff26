#pragma once
// What the venue tests and the window benchmark build their lines and button presses from.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "config/configuration.h"
#include "devices/port_settings.h"
#include "inputs/switch_frame.h"

namespace venue {
inline PortSettings Serial(int port, const std::string& path) {
    PortSettings s;
    s.nKind = kPortSerial;
    s.nPort = port;
    s.strName = path;
    return s;
}

// One button press as the switch box sends it: switch n of the input's controllers.
inline std::vector<std::uint8_t> SwitchFrame(int n) {
    const std::optional<SwitchFrameBytes> frame = EncodeSwitchFrame(n);
    return frame ? std::vector<std::uint8_t>(frame->begin(), frame->end())
                 : std::vector<std::uint8_t>();
}

template <typename Pred>
bool WaitUntil(Pred done, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// One enabled court driven by controller 1, on a switch input whose line is the device at `path`.
inline void OneCourtOnALine(CZelTenConfiguration& c, const std::string& path) {
    c.SetNumDsplyPositions(1);
    CZelTenDsplyPosition dp;
    dp.SetController(1);
    dp.SetEnabled(TRUE);
    c.AddDsplyPosition();
    c.SetDsplyPosition(0, dp);
    CZelTenPortInput input;
    input.SetSettings(Serial(1, path));
    input.SetDsplyPosMap({0, -1, -1, -1, -1, -1, -1, -1});
    c.SetInput(-1, input);
}
}  // namespace venue
