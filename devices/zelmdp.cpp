// Scaffolding until the driver library lands: every call fails.
#include "devices/zelmdp.h"

int zelmdpDefinePort(int, const CQxPortSettings&) { return -1; }
int zelmdpOpenComm(int) { return -1; }
int zelmdpCloseComm(int) { return -1; }
int zelmdpAddDrivers(int, int, int, int, int) { return -1; }
int zelmdpSetTOD(int, int, int, int, int, int, int) { return -1; }
int zelmdpSetDigitString(int, int, int, const char*) { return -1; }
int zelmdpSetSegment(int, int, int, int, int) { return -1; }
int zelmdpSetMatrixString(int, int, int, int, const char*, int) { return -1; }
int zelmdpSetAllDriversOff(int) { return -1; }
int zelmdpCreateLog(int) { return -1; }
int zelmdpDumpBuffer(int) { return -1; }
int zelmdpConvertMdpToRtdTennis(const unsigned char*, unsigned char*, int, int*) { return -1; }

namespace {
class CZelMdpLibrary : public IZelMdp {
  public:
    int DefinePort(int p, const CQxPortSettings& s) override { return zelmdpDefinePort(p, s); }
    int OpenComm(int p) override { return zelmdpOpenComm(p); }
    int CloseComm(int p) override { return zelmdpCloseComm(p); }
    int AddDrivers(int p, int a, int n, int s, int f) override {
        return zelmdpAddDrivers(p, a, n, s, f);
    }
    int SetTOD(int p, int a, int x, int y, int h, int m, int s) override {
        return zelmdpSetTOD(p, a, x, y, h, m, s);
    }
    int SetDigitString(int p, int a, int x, const char* t) override {
        return zelmdpSetDigitString(p, a, x, t);
    }
    int SetSegment(int p, int a, int d, int s, int on) override {
        return zelmdpSetSegment(p, a, d, s, on);
    }
    int SetMatrixString(int p, int a, int c, int x, const char* t, int f) override {
        return zelmdpSetMatrixString(p, a, c, x, t, f);
    }
    int SetAllDriversOff(int p) override { return zelmdpSetAllDriversOff(p); }
    int CreateLog(int on) override { return zelmdpCreateLog(on); }
    int DumpBuffer(int p) override { return zelmdpDumpBuffer(p); }
};
}  // namespace

IZelMdp& ZelMdpLibrary() {
    static CZelMdpLibrary library;
    return library;
}
