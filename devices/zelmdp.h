#pragma once
// The scoreboard driver library: driver connections per port number, digit, segment and matrix
// writes to addressed drivers, the scoreboard clock, and the conversion of console frames.
// The wire protocol is described in docs/driver-protocol.md.
//
// The free functions are the library. IZelMdp is the same set of calls as an interface, so that
// the outputs can be driven against a recording stand-in in tests.
#include "devices/port_settings.h"

// How zelmdpOpenComm(port) finds its device: the output registers its port settings under its
// port number before it opens the connection.
int zelmdpDefinePort(int port, const CQxPortSettings& settings);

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
    virtual int DefinePort(int port, const CQxPortSettings& settings) = 0;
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
};

// The real library behind the interface.
IZelMdp& ZelMdpLibrary();
