#pragma once
// The scoreboard driver library: driver connections per port number, digit, segment and matrix
// writes to addressed drivers, the scoreboard clock, and the conversion of console frames.
// The wire protocol is described in docs/driver-protocol.md.
//
// The free functions are the library. IZelMdp is the same set of calls as an interface, so that
// the outputs can be driven against a recording stand-in in tests.
#include <functional>
#include <memory>
#include <string>

#include "devices/port_settings.h"

class TrafficMonitor;

// Results. Every call returns 0 on success; callers that only test for 0 need nothing else.
inline constexpr int kZelMdpOk = 0;
inline constexpr int kZelMdpBadArgument = 1;  // an argument outside what the drivers accept
inline constexpr int kZelMdpNotDefined = 2;   // OpenComm of a port number never defined
inline constexpr int kZelMdpNotOpen = 3;      // a call on a port whose connection is not open
inline constexpr int kZelMdpNotDeclared = 4;  // a write to a driver AddDrivers did not declare
inline constexpr int kZelMdpOpenFailed = 5;   // the serial port or TCP connection did not open
inline constexpr int kZelMdpWriteFailed = 6;  // the line refused a frame (gone, or full too long)
inline constexpr int kZelMdpBadFrame = 7;     // a console frame with a bad check byte or content
inline constexpr int kZelMdpNoLog = 8;        // the log is off, or its file cannot be opened

// How zelmdpOpenComm(port) finds its device: the output registers its port settings under its
// port number (CQxCommPort::GetPort()) before it opens the connection; a later definition of the
// same number replaces the earlier one and is used by the next OpenComm. OpenComm opens a
// CQxCommPort with those settings (a serial device, a pseudo-terminal, or a TCP connection to a
// serial device server) and keeps it open until CloseComm. Returns kZelMdpBadArgument for
// settings without a port (kind kPortNone).
int zelmdpDefinePort(int port, const PortSettings& settings);

// How a driver connection's line behaves and what it tells its owner, on the line's own thread
// (under the rules of CQxCommPort::SetStatusSink: return quickly, never call back into this port):
// the operator's text ("Port /dev/ttyUSB0: line lost (...)"), then whether the line went (false) or
// came back (true). A restored line reaches drivers that may have been powered off: they must be
// declared again and drawn in full. Kept per port number beside its definition and given to the
// connection by the next OpenComm; empty events remove them (the texts then go to standard
// error).
// With bKeepTrying, OpenComm of a line that cannot be opened now succeeds with the line down
// and tries again about once a second (CQxCommPort::SetKeepTrying); zelmdpOpenError says why.
struct CZelMdpLineOptions {
    std::function<void(const std::string&)> status;
    std::function<void(bool)> changed;
    bool bKeepTrying = false;
};
int zelmdpSetLineOptions(int port, const CZelMdpLineOptions& options);
// Why the last OpenComm of the port failed, or why its open connection's line is not up yet;
// empty when the line is up or the port was never opened.
std::string zelmdpOpenError(int port);
// The traffic record of the port's open connection (what it sent, its line's status changes),
// for the operator's view of the line; null while the port has no connection.
std::shared_ptr<TrafficMonitor> zelmdpLineMonitor(int port);

// Opening a port that is open closes it first and opens it afresh with its current definition;
// the drivers must then be declared again. Calls on different ports may run at the same time on
// different threads; calls on one port are carried out one after another.
int zelmdpOpenComm(int port);
int zelmdpCloseComm(int port);
int zelmdpAddDrivers(int port, int firstAddress, int count, int size, int flag);
int zelmdpSetTOD(int port, int address, int a, int b, int hour, int minute, int second);
int zelmdpSetDigitString(int port, int firstAddress, int a, const char* text);
int zelmdpSetSegment(int port, int address, int digit, int segment, int on);
int zelmdpSetMatrixString(int port, int address, int column, int a, const char* text, int font);
int zelmdpSetAllDriversOff(int port);
int zelmdpCreateLog(int on);
int zelmdpDumpBuffer(int port);
// Console data from its third byte (21 bytes: frame bytes 2 to 22), the output buffer and its
// size (263), and the court index (-1 for team scores). 0 = converted.
int zelmdpConvertMdpToRtdTennis(const unsigned char* data, unsigned char* rtd, int size,
                                int* court);

class IZelMdp {
  public:
    virtual ~IZelMdp() = default;
    virtual int DefinePort(int port, const PortSettings& settings) = 0;
    virtual int OpenComm(int port) = 0;
    virtual int CloseComm(int port) = 0;
    virtual int AddDrivers(int port, int firstAddress, int count, int size, int flag) = 0;
    virtual int SetTOD(int port, int address, int a, int b, int hour, int minute, int second) = 0;
    virtual int SetDigitString(int port, int firstAddress, int a, const char* text) = 0;
    virtual int SetSegment(int port, int address, int digit, int segment, int on) = 0;
    virtual int SetMatrixString(int port, int address, int column, int a, const char* text,
                                int font) = 0;
    virtual int SetAllDriversOff(int port) = 0;
    virtual int CreateLog(int on) = 0;
    virtual int DumpBuffer(int port) = 0;
    // Stand-ins without lines need not implement it.
    virtual int SetLineOptions(int port, const CZelMdpLineOptions& options) {
        (void)port;
        (void)options;
        return kZelMdpOk;
    }
    virtual std::string OpenError(int port) {
        (void)port;
        return {};
    }
    virtual std::shared_ptr<TrafficMonitor> LineMonitor(int port) {
        (void)port;
        return nullptr;
    }
};

// The real library behind the interface.
IZelMdp& ZelMdpLibrary();
