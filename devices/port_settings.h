#pragma once
// The settings of one serial port as the configuration stores them: which device, and how the
// line is driven. The stored form is versioned and described in docs/config-file.md.
#include <string>
#include <tuple>

#include "platform/stored_fields.h"
#include "platform/win_types.h"

class CArchive;

// Kinds of port.
inline constexpr int kPortNone = 0;     // no port chosen
inline constexpr int kPortSerial = 1;   // a serial device: /dev/ttyUSB0, /dev/ttyS0, a pty
inline constexpr int kPortNetwork = 2;  // a TCP connection to a serial device server, host:port

inline constexpr int kParityNone = 0, kParityEven = 1, kParityOdd = 2, kParityMark = 3,
                     kParitySpace = 4;
inline constexpr int kFlowNone = 0, kFlowHardware = 1, kFlowSoftware = 2;
// The names of the parity and flow-control values in the JSON form.
inline constexpr const char* kParityNames[] = {"none", "even", "odd", "mark", "space"};
inline constexpr const char* kFlowNames[] = {"none", "hardware", "software"};

// Declared once (platform/stored_fields.h): each member with its default, and its entry in the
// table in the order of the stored form. The port record that holds it decides whether a port
// that cannot open with these settings stays closed (the check's words add that).
struct PortSettings {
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

    static constexpr auto Fields() {
        using F = PortSettings;
        return std::tuple{
            StoredField("kind", "port kind", &F::nKind)
                .Flags(kFieldReopens)
                .Limit(LimitTable(3, "port kind", "0 none, 1 serial device, 2 TCP")),
            StoredField("number", "port number", &F::nPort).Flags(kFieldReopens),
            StoredField("name", "device or address", &F::strName).Flags(kFieldReopens),
            StoredField("baudRate", "baud rate", &F::nBaudRate)
                .Flags(kFieldReopens | kFieldLineSetting),
            StoredField("dataBits", "data bits", &F::nDataBits)
                .Flags(kFieldReopens | kFieldLineSetting)
                .Limit(LimitRange(5, 8)),
            StoredField("parity", "parity", &F::nParity)
                .Flags(kFieldReopens | kFieldLineSetting)
                .ValueNames(kParityNames)
                .Limit(LimitTable(5, "parity", "0 none, 1 even, 2 odd, 3 mark, 4 space")),
            StoredField("stopBits", "stop bits", &F::nStopBits)
                .Flags(kFieldReopens | kFieldLineSetting)
                .Limit(LimitRange(1, 2)),
            StoredField("flowControl", "flow control", &F::nFlowControl)
                .Flags(kFieldReopens | kFieldLineSetting)
                .ValueNames(kFlowNames)
                .Limit(LimitTable(3, "flow control", "0 none, 1 hardware, 2 software")),
            StoredField("enableRx", "receiving", &F::bEnableRx).Flags(kFieldReopens | kFieldMark),
            StoredField("enableTx", "sending", &F::bEnableTx).Flags(kFieldReopens | kFieldMark),
        };
    }
    bool operator==(const PortSettings&) const = default;
    void Serialize(CArchive& ar);
};
static_assert(DeclaresEveryMember<PortSettings>());
