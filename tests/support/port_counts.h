#pragma once
// The opens and closes of listed records that a port supervisor makes, counted for the life of
// the object (made and let go while no change is being carried out).
#include <atomic>
#include <cstdint>

#include "ports/port_supervisor.h"

class PortCounts : public IPortWatch {
  public:
    explicit PortCounts(PortSupervisor& ports) : m_ports(ports) { ports.SetPortWatch(this); }
    ~PortCounts() override { m_ports.SetPortWatch(nullptr); }
    PortCounts(const PortCounts&) = delete;
    PortCounts& operator=(const PortCounts&) = delete;

    void Opened() override { ++m_nOpens; }
    void Closed() override { ++m_nCloses; }
    std::uint64_t Opens() const { return m_nOpens.load(); }
    std::uint64_t Closes() const { return m_nCloses.load(); }

  private:
    PortSupervisor& m_ports;
    std::atomic<std::uint64_t> m_nOpens{0}, m_nCloses{0};
};
