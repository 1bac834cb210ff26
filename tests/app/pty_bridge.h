#pragma once
// A null-modem cable between two programs that each open a serial device: two pseudo-terminal
// pairs whose master sides a thread of the test joins, so that what one program writes to
// EnginePath() the other reads from ToolPath() and back.
#include <poll.h>
#include <unistd.h>

#include <thread>

#include "support/pty_pair.h"

class PtyBridge {
  public:
    PtyBridge() : m_thread([this](std::stop_token stop) { Run(stop); }) {}
    ~PtyBridge() {
        m_thread.request_stop();
        m_thread.join();
    }
    PtyBridge(const PtyBridge&) = delete;
    PtyBridge& operator=(const PtyBridge&) = delete;

    bool Ok() const { return m_engine.Ok() && m_tool.Ok(); }
    const std::string& EnginePath() const { return m_engine.SlavePath(); }
    const std::string& ToolPath() const { return m_tool.SlavePath(); }

  private:
    void Run(const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            pollfd p[2] = {{m_engine.Master(), POLLIN, 0}, {m_tool.Master(), POLLIN, 0}};
            if (::poll(p, 2, 50) <= 0) continue;
            if (p[0].revents & POLLIN) Copy(m_engine, m_tool);
            if (p[1].revents & POLLIN) Copy(m_tool, m_engine);
            // A side whose program closed its device reports a hang-up until it opens again.
            if ((p[0].revents | p[1].revents) & POLLHUP)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    static void Copy(PtyPair& from, PtyPair& to) {
        std::uint8_t buf[4096];
        const ssize_t n = ::read(from.Master(), buf, sizeof buf);
        if (n > 0) to.Send(std::vector<std::uint8_t>(buf, buf + n));
    }

    PtyPair m_engine;
    PtyPair m_tool;
    std::jthread m_thread;  // last: it starts at once
};
