#pragma once
// The state of every input and output line of the running venue as the operator's window shows
// it (the line status strip): what the live feed's `lines` message carries (docs/live-feed.md:
// type, port, open, connected, last error) and when each line last heard (an input) or sent (an
// output) bytes. The window's one source of line states: read through the ports' own read-only
// accessors, so that whatever comes to own the ports only needs to give the same answers here.
//
// Ownership: the reader refers to the live configuration (owned by the engine, which outlives
// it) and keeps, per port, how far it has read the port's traffic record. One caller at a time
// (the window's thread).
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CZelTenConfiguration;
class TrafficMonitor;

enum class ELineState {
    kNoPort,   // no port is chosen for the record
    kNotOpen,  // not opened, or its open failed for good
    kTrying,   // open, its line not up: tried again about once a second
    kUp,       // open and its line up
};

struct CLineStatus {
    bool bInput = false;
    int nNumber = 0;      // 1, 2, ... as the lists count
    std::string strType;  // "Switch", "RTD", ...
    std::string strLine;  // "/dev/ttyUSB0 9600 8N1"; empty when no port is chosen
    ELineState state = ELineState::kNotOpen;
    std::string strLastError;  // what went wrong last; empty when nothing is wrong now
    // When the line last received (an input) or sent (an output) bytes; none since the start.
    std::optional<std::chrono::system_clock::time_point> lastTraffic;
    bool operator==(const CLineStatus&) const = default;
};

class CLineStatusReader {
  public:
    explicit CLineStatusReader(CZelTenConfiguration& live) : m_live(live) {}
    // Every input, then every output, in list order.
    std::vector<CLineStatus> Read();

  private:
    struct Seen {
        std::uint64_t nSequence = 0;
        std::string strError;  // from the line's last status entry
        std::optional<std::chrono::system_clock::time_point> lastTraffic;
    };
    CZelTenConfiguration& m_live;
    std::map<std::shared_ptr<TrafficMonitor>, Seen> m_seen;
};

// "Input 1", "Output 2".
std::string LineLabel(const CLineStatus& line);
// "up", "trying again", "not open", "no port".
std::string LineStateText(ELineState state);
