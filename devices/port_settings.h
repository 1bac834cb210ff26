#pragma once
// The settings of one serial port as the configuration stores them: which device, and how the
// line is driven. The stored form is versioned and described in docs/config-file.md.
#include <string>

#include "platform/win_types.h"

class CArchive;

// Kinds of port.
inline constexpr int kPortNone = 0;     // no port chosen
inline constexpr int kPortSerial = 1;   // a serial device: /dev/ttyUSB0, /dev/ttyS0, a pty
inline constexpr int kPortNetwork = 2;  // a TCP connection to a serial device server, host:port

inline constexpr int kParityNone = 0, kParityEven = 1, kParityOdd = 2, kParityMark = 3,
                     kParitySpace = 4;
inline constexpr int kFlowNone = 0, kFlowHardware = 1, kFlowSoftware = 2;

struct CQxPortSettings {
    int nKind = kPortNone;
    int nPort = 0;        // port number; (kind, number) identifies a physical port
    std::string strName;  // device path, or host:port for the network kind
    int nBaudRate = 9600;
    int nDataBits = 8;
    int nParity = kParityNone;
    int nStopBits = 1;
    int nFlowControl = kFlowNone;
    BOOL bEnableRx = TRUE;
    BOOL bEnableTx = TRUE;

    bool operator==(const CQxPortSettings&) const = default;
    void Serialize(CArchive& ar);
};
