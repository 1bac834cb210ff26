#pragma once
// What the venue tests build their lines and button presses from.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "devices/port_settings.h"
#include "inputs/switch_frame.h"

namespace venue {
inline CQxPortSettings Serial(int port, const std::string& path) {
    CQxPortSettings s;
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

}  // namespace venue
