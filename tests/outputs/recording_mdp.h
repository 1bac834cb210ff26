#pragma once
// A stand-in for the scoreboard driver library that records every call (thread-safe) and
// answers 0, or a chosen failure for one kind of call.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "devices/zelmdp.h"

struct MdpCall {
    std::string fn;
    int port = 0;
    std::vector<int> args;  // the integer arguments after the port, in order
    std::string text;

    // "SetDigitString 11 1" style summary without the text.
    std::string Head() const {
        std::string s = fn;
        for (int a : args) s.append(" ").append(std::to_string(a));
        return s;
    }
};

class RecordingMdp : public IZelMdp {
  public:
    // Returns non-zero for calls this predicate picks.
    std::function<bool(const MdpCall&)> fail;

    std::vector<MdpCall> Calls() const {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_calls.clear();
    }
    // The texts written with SetDigitString to this port and first address.
    std::vector<std::string> DigitTexts(int port, int address) const {
        std::vector<std::string> out;
        for (const MdpCall& c : Calls())
            if (c.fn == "SetDigitString" && c.port == port && c.args[0] == address)
                out.push_back(c.text);
        return out;
    }

    int DefinePort(int p, const PortSettings&) override { return Record("DefinePort", p); }
    int OpenComm(int p) override { return Record("OpenComm", p); }
    int CloseComm(int p) override { return Record("CloseComm", p); }
    int AddDrivers(int p, int a, int n, int s, int f) override {
        return Record("AddDrivers", p, {a, n, s, f});
    }
    int SetTOD(int p, int a, int x, int y, int h, int m, int s) override {
        return Record("SetTOD", p, {a, x, y, h, m, s});
    }
    int SetDigitString(int p, int a, int x, const char* t) override {
        return Record("SetDigitString", p, {a, x}, t);
    }
    int SetSegment(int p, int a, int d, int s, int on) override {
        return Record("SetSegment", p, {a, d, s, on});
    }
    int SetMatrixString(int p, int a, int c, int x, const char* t, int f) override {
        return Record("SetMatrixString", p, {a, c, x, f}, t);
    }
    int SetAllDriversOff(int p) override { return Record("SetAllDriversOff", p); }
    int CreateLog(int on) override { return Record("CreateLog", 0, {on}); }
    int DumpBuffer(int p) override { return Record("DumpBuffer", p); }

  private:
    int Record(const char* fn, int port, std::vector<int> args = {}, const char* text = "") {
        MdpCall call;
        call.fn = fn;
        call.port = port;
        call.args = std::move(args);
        call.text = text;
        std::lock_guard lock(m_mutex);
        m_calls.push_back(call);
        return fail && fail(call) ? -1 : 0;
    }
    mutable std::mutex m_mutex;
    std::vector<MdpCall> m_calls;
};

// A clock that stands still at a chosen time.
#include "platform/clock.h"
class FixedClock : public IClock {
  public:
    CLocalTime now;
    CLocalTime Now() const override { return now; }
};
