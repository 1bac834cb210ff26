#pragma once
// What the drivers on one line show, built by applying driver frames in the order they travel:
// the driver library keeps one per port as its driver buffer (what it last sent to each
// driver), and the scoreboard monitor keeps one per line it watches.
#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "devices/mdp_frame.h"

struct CMdpDriverPicture {
    int address = 0;
    bool declared = false;  // a declare frame was seen; the size and option are known
    int size = 0;           // 16 digits, or matrix columns
    int option = 0;
    std::string digits = std::string(kMdpDataLength, ' ');
    int marks = 0;                                      // parameter of the last digit frame
    std::array<std::uint8_t, kMdpDataLength> points{};  // per digit: lit extra segments, bit n
    // Matrix areas by end column (1-based), each with its text.
    std::map<int, std::string> areas;
    bool clockSet = false;
    int dial = 1, hour = 0, minute = 0, second = 0, run = 0;

    bool IsMatrix() const { return size > static_cast<int>(kMdpDataLength) || !areas.empty(); }
    bool IsBlank() const;
};

class CMdpLinePicture {
  public:
    // False for a frame a driver would refuse (unknown command, bad arguments); it changes
    // nothing. A matrix area shows a text once every part of it has arrived; after that each
    // newer part replaces its own piece.
    bool Apply(const CMdpFrame& frame);
    const std::map<int, CMdpDriverPicture>& Drivers() const { return m_drivers; }
    const CMdpDriverPicture* Find(int address) const;
    void Clear() { m_drivers.clear(), m_pending.clear(); }

  private:
    struct PendingText {
        int count = 0;
        std::map<int, std::string> parts;
    };
    CMdpDriverPicture& Driver(int address);

    std::map<int, CMdpDriverPicture> m_drivers;
    std::map<std::pair<int, int>, PendingText> m_pending;  // (address, end column)
};
