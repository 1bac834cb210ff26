#pragma once
// What the tests of a venue changed while its courts play share: a court controller pressing
// over a real line, and the count of a port's opens and closes from its own traffic record.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "devices/comm_port.h"
#include "devices/traffic_monitor.h"
#include "support/pty_pair.h"
#include "support/venue_support.h"

namespace venue {
// A court controller that presses every 20 ms until stopped: switch 3 and switch 4 in turn (a
// home and a visitor game of controller 1's selected set), so that every press changes the court.
class Presser {
  public:
    explicit Presser(PtyPair& line)
        : m_thread([this, &line](std::stop_token stop) {
              while (!stop.stop_requested()) {
                  if (!line.Send(SwitchFrame(m_nSent % 2 == 0 ? 3 : 4))) return;
                  ++m_nSent;
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          }) {}
    void Stop() {
        m_thread.request_stop();
        m_thread.join();
    }
    int Sent() const { return m_nSent.load(); }

  private:
    std::atomic<int> m_nSent{0};
    std::jthread m_thread;
};

// How often the port's line reported `text` ("opened", "closed"), from the port's own record of
// its traffic.
inline int CountStatus(const CQxCommPort& port, const std::string& text) {
    int n = 0;
    if (auto monitor = port.GetMonitor())
        for (const TrafficEntry& e : monitor->Snapshot())
            if (e.direction == TrafficDirection::kStatus &&
                std::string(e.bytes.begin(), e.bytes.end()) == text)
                ++n;
    return n;
}
}  // namespace venue
