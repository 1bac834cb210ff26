// The scoreboard driver library: port definitions, open driver connections and their driver
// buffers, and the calls that turn into driver frames (docs/driver-protocol.md).
#include "devices/zelmdp.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devices/comm_port.h"
#include "devices/mdp_commands.h"
#include "devices/mdp_describe.h"
#include "devices/mdp_driver_picture.h"
#include "devices/mdp_log.h"

namespace {

// The longest zelmdpCloseComm waits for queued frames; it holds the connection's mutex meanwhile,
// so other calls on that port wait too.
constexpr std::chrono::milliseconds kCloseDrainTime{2000};

// One open connection. Its mutex serialises the calls on this port; the table lock is never held
// while a frame is written, so a slow line does not hold up the other ports.
struct CConnection {
    explicit CConnection(int nPort) : port(nPort) {}
    std::mutex mutex;
    int port;
    CQxCommPort line;
    std::map<int, int> declared;  // address -> size
    CMdpLinePicture buffer;       // what this library last sent to each driver
};

// The tables are keyed by port number. Definitions, line options and open errors outlive a
// connection, so a port can be closed and opened again without being defined anew.
struct CLibrary {
    std::mutex mutex;  // guards the two tables
    std::map<int, PortSettings> definitions;
    std::map<int, CZelMdpLineOptions> events;
    std::map<int, std::string> openErrors;  // of the last failed OpenComm per port
    std::map<int, std::shared_ptr<CConnection>> connections;

    // Returns a share of the connection and releases the table lock before the caller locks the
    // connection's own mutex. The share keeps the connection alive even if another thread takes it
    // out of the table meanwhile.
    std::shared_ptr<CConnection> Find(int port) {
        std::lock_guard lock(mutex);
        const auto it = connections.find(port);
        return it == connections.end() ? nullptr : it->second;
    }
};

// Never destroyed: a connection still open when the program ends must not be closed from a
// static destructor, after the event machinery of the lines has gone.
CLibrary& Library() {
    static CLibrary* library = new CLibrary;
    return *library;
}

// Sends the frames in order, each under its own key, and notes every accepted one in the buffer.
int Send(CConnection& c, const std::vector<CMdpFrame>& frames) {
    // The caller must hold c.mutex, which guards the buffer and keeps the frames of one call
    // together. A refused frame does not stop the later ones: if the second of three is refused,
    // the third is still tried and the result is kZelMdpWriteFailed.
    int result = kZelMdpOk;
    CMdpLog& log = CMdpLog::Instance();
    for (const CMdpFrame& frame : frames) {
        const MdpFrameBytes bytes = EncodeMdpFrame(frame);
        const int written =
            c.line.WriteLatest(MdpFrameKey(frame), reinterpret_cast<const char*>(bytes.data()),
                               static_cast<int>(bytes.size()));
        // Anything but the full length counts as a refusal, so the buffer never shows a frame the
        // line did not take whole.
        const bool ok = written == static_cast<int>(bytes.size());
        if (ok)
            c.buffer.Apply(frame);
        else
            result = kZelMdpWriteFailed;
        // The hex text and the description are built only while the log is on.
        if (log.IsOn())
            log.Write("port " + std::to_string(c.port) + (ok ? " > " : " refused ") +
                      HexBytes(bytes) + "  " + DescribeMdpFrame(frame));
    }
    return result;
}

// The size of a declared driver, or 0.
int DeclaredSize(const CConnection& c, int address) {
    // Uses find, because operator[] would add an entry for an undeclared address and so declare
    // it. The caller must hold c.mutex.
    const auto it = c.declared.find(address);
    return it == c.declared.end() ? 0 : it->second;
}

}  // namespace

// Only stores the settings; a connection already open on this port keeps the ones it was opened
// with.
int zelmdpDefinePort(int port, const PortSettings& settings) {
    if (settings.nKind == kPortNone) return kZelMdpBadArgument;
    CLibrary& lib = Library();
    std::lock_guard lock(lib.mutex);
    lib.definitions[port] = settings;
    return kZelMdpOk;
}

int zelmdpSetLineOptions(int port, const CZelMdpLineOptions& events) {
    CLibrary& lib = Library();
    std::shared_ptr<CConnection> open;
    {
        std::lock_guard lock(lib.mutex);
        // Options with nothing set are the same as no options, so the entry is removed.
        if (events.status || events.changed || events.bKeepTrying)
            lib.events[port] = events;
        else
            lib.events.erase(port);
        const auto it = lib.connections.find(port);
        if (it != lib.connections.end()) open = it->second;
    }
    // An open line gets the new callbacks at once, outside the table lock. bKeepTrying is not
    // passed on here; it takes effect with the next zelmdpOpenComm.
    if (open) {
        open->line.SetStatusSink(events.status);
        open->line.SetLineListener(events.changed);
    }
    return kZelMdpOk;
}

// Works in three steps so that the table lock is not held while a line opens or closes: copy the
// settings and take out the old connection, close the old and open the new line unlocked, then
// enter the result. Between the first and last step the port counts as not open. If the new line
// fails, the port is left without a connection, even if it had one before.
int zelmdpOpenComm(int port) {
    CLibrary& lib = Library();
    PortSettings settings;
    CZelMdpLineOptions events;
    std::shared_ptr<CConnection> old;
    {
        std::lock_guard lock(lib.mutex);
        const auto it = lib.definitions.find(port);
        if (it == lib.definitions.end()) return kZelMdpNotDefined;
        settings = it->second;
        const auto ev = lib.events.find(port);
        if (ev != lib.events.end()) events = ev->second;
        const auto open = lib.connections.find(port);
        if (open != lib.connections.end()) {
            old = open->second;
            lib.connections.erase(open);
        }
    }
    if (old) {
        // Waits for a call still running on the old connection, which may have found it before it
        // left the table.
        std::lock_guard lock(old->mutex);
        old->line.Close();
    }
    // A new object starts with no declared drivers and an empty buffer, which is why the drivers
    // must be declared again.
    auto connection = std::make_shared<CConnection>(port);
    connection->line.SetSettings(settings);
    // The callbacks and the retry setting go in before Open, so that they already apply to the
    // first attempt.
    connection->line.SetStatusSink(events.status);
    connection->line.SetLineListener(events.changed);
    connection->line.SetKeepTrying(events.bKeepTrying);
    if (!connection->line.Open()) {
        const std::string reason = connection->line.GetLastOpenError();
        CMdpLog::Instance().Write("port " + std::to_string(port) + " did not open: " +
                                  connection->line.GetDescription() + ": " + reason);
        std::lock_guard lock(lib.mutex);
        // The failed connection is dropped on return, so its reason is kept in the table for
        // zelmdpOpenError.
        lib.openErrors[port] = reason;
        return kZelMdpOpenFailed;
    }
    CMdpLog::Instance().Write("port " + std::to_string(port) +
                              " open: " + connection->line.GetDescription());
    std::lock_guard lock(lib.mutex);
    lib.openErrors.erase(port);
    // Entered only once Open has succeeded, so other threads never find a connection that is half
    // set up.
    lib.connections[port] = connection;
    return kZelMdpOk;
}

// The reason has two sources: the table when the port has no connection, and the line itself when
// it has one that is down, as can happen with bKeepTrying. The line is asked after the table lock
// is released.
std::string zelmdpOpenError(int port) {
    CLibrary& lib = Library();
    std::shared_ptr<CConnection> c;
    {
        std::lock_guard lock(lib.mutex);
        const auto it = lib.connections.find(port);
        if (it == lib.connections.end()) {
            const auto e = lib.openErrors.find(port);
            return e == lib.openErrors.end() ? std::string() : e->second;
        }
        c = it->second;
    }
    return c->line.IsConnected() ? std::string() : c->line.GetLastOpenError();
}

// The caller shares ownership of the monitor, so a window can go on reading it after the port is
// closed.
std::shared_ptr<TrafficMonitor> zelmdpLineMonitor(int port) {
    const auto c = Library().Find(port);
    return c ? c->line.GetMonitor() : nullptr;
}

int zelmdpCloseComm(int port) {
    CLibrary& lib = Library();
    std::shared_ptr<CConnection> c;
    {
        std::lock_guard lock(lib.mutex);
        const auto it = lib.connections.find(port);
        if (it == lib.connections.end()) return kZelMdpNotOpen;
        c = it->second;
        // Taken out of the table first, so new calls get kZelMdpNotOpen, while the lock below
        // waits for one that is already running.
        lib.connections.erase(it);
    }
    std::lock_guard lock(c->mutex);
    // The last frames (the switch-off at the end of a run) must reach the drivers: closing drops
    // what is still waiting. A line that cannot take them in this time is given up on.
    c->line.WaitSent(kCloseDrainTime);
    // The result depends on Close alone; running out of the drain time is not reported.
    const BOOL closed = c->line.Close();
    CMdpLog::Instance().Write("port " + std::to_string(port) + " closed");
    return closed ? kZelMdpOk : kZelMdpWriteFailed;
}

// Declares count drivers at consecutive addresses, all with the same size: first address 10 and
// count 3 give 10, 11 and 12. The recorded sizes decide which later writes each address accepts.
int zelmdpAddDrivers(int port, int firstAddress, int count, int size, int flag) {
    const auto c = Library().Find(port);
    if (!c) return kZelMdpNotOpen;
    if (count < 1 || count > kMdpLastAddress) return kZelMdpBadArgument;
    std::vector<CMdpFrame> frames;
    for (int i = 0; i < count; ++i) {
        // All frames are made before anything is recorded or sent, so one bad address or size
        // rejects the whole call without a trace.
        const auto frame = MakeDeclareFrame(firstAddress + i, size, flag);
        if (!frame) return kZelMdpBadArgument;
        frames.push_back(*frame);
    }
    std::lock_guard lock(c->mutex);
    // Recorded before sending, so the drivers count as declared even when the line refuses a
    // frame. Declaring an address again replaces its size.
    for (int i = 0; i < count; ++i) c->declared[firstAddress + i] = size;
    return Send(*c, frames);
}

int zelmdpSetTOD(int port, int address, int a, int b, int hour, int minute, int second) {
    const auto c = Library().Find(port);
    if (!c) return kZelMdpNotOpen;
    const auto frame = MakeTimeFrame(address, a, b, hour, minute, second);
    if (!frame) return kZelMdpBadArgument;
    std::lock_guard lock(c->mutex);
    // The declaration is checked after the arguments, so a call wrong in both ways returns
    // kZelMdpBadArgument. A driver declared with a size that is not a digit size is turned away
    // here as well.
    if (!IsMdpDigitSize(DeclaredSize(*c, address))) return kZelMdpNotDeclared;
    return Send(*c, {*frame});
}

int zelmdpSetDigitString(int port, int firstAddress, int a, const char* text) {
    const auto c = Library().Find(port);
    if (!c) return kZelMdpNotOpen;
    if (text == nullptr || a != 1) return kZelMdpBadArgument;
    if (!IsMdpAddress(firstAddress)) return kZelMdpBadArgument;
    const std::string_view all(text);
    std::lock_guard lock(c->mutex);
    if (!IsMdpDigitSize(DeclaredSize(*c, firstAddress))) return kZelMdpNotDeclared;
    // The text runs on over the drivers that follow; characters for addresses where no digit
    // driver was declared have no driver to show them (the time text is 128 characters for its
    // one driver).
    std::vector<CMdpFrame> frames;
    std::size_t offset = 0;
    // An address without a digit driver still uses up its share of the text. With text for three
    // drivers from address 5 and no digit driver at 6, address 5 gets the first part, 7 the third,
    // and the second is dropped. Text beyond kMdpLastAddress is dropped too.
    for (int address = firstAddress; address <= kMdpLastAddress; ++address) {
        if (IsMdpDigitSize(DeclaredSize(*c, address)))
            frames.push_back(
                *MakeDigitFrame(address, all.substr(std::min(offset, all.size()), kMdpDataLength)));
        offset += kMdpDataLength;
        // Tested at the end of the round, so an empty text still sends one frame to the first
        // driver.
        if (offset >= all.size()) break;
    }
    return Send(*c, frames);
}

int zelmdpSetSegment(int port, int address, int digit, int segment, int on) {
    const auto c = Library().Find(port);
    if (!c) return kZelMdpNotOpen;
    const auto frame = MakeSegmentFrame(address, digit, segment, on);
    if (!frame) return kZelMdpBadArgument;
    std::lock_guard lock(c->mutex);
    if (!IsMdpDigitSize(DeclaredSize(*c, address))) return kZelMdpNotDeclared;
    return Send(*c, {*frame});
}

int zelmdpSetMatrixString(int port, int address, int column, int a, const char* text, int font) {
    const auto c = Library().Find(port);
    if (!c) return kZelMdpNotOpen;
    if (text == nullptr || a != 1 || font != kMdpDriverFont) return kZelMdpBadArgument;
    // One text may need several frames; they are all sent under a single hold of the mutex, so no
    // other call on this port gets between them.
    const auto frames = MakeMatrixFrames(address, column, text);
    if (!frames) return kZelMdpBadArgument;
    std::lock_guard lock(c->mutex);
    const int size = DeclaredSize(*c, address);
    if (!IsMdpMatrixSize(size)) return kZelMdpNotDeclared;
    // The frames were made without knowing the driver's size, so the column is checked here, where
    // the mutex allows reading it. A column equal to the size passes, one more is refused.
    if (column > size) return kZelMdpBadArgument;
    return Send(*c, *frames);
}

int zelmdpSetAllDriversOff(int port) {
    const auto c = Library().Find(port);
    if (!c) return kZelMdpNotOpen;
    std::lock_guard lock(c->mutex);
    // Needs no declared driver, so it also works straight after opening.
    return Send(*c, {MakeAllOffFrame()});
}

int zelmdpCreateLog(int on) {
    if (on == 0) {
        CMdpLog::Instance().Stop();
        return kZelMdpOk;
    }
    return CMdpLog::Instance().Start() ? kZelMdpOk : kZelMdpNoLog;
}

// Logs the library's own record of what the line accepted; nothing is read back from the drivers.
int zelmdpDumpBuffer(int port) {
    const auto c = Library().Find(port);
    if (!c) return kZelMdpNotOpen;
    CMdpLog& log = CMdpLog::Instance();
    if (!log.IsOn()) return kZelMdpNoLog;
    // The lines are collected under the connection's mutex and written after it is released, so
    // writing the log does not hold up calls on the port.
    std::vector<std::string> lines;
    {
        std::lock_guard lock(c->mutex);
        lines.push_back("driver buffer of port " + std::to_string(port) + " (" +
                        c->line.GetDescription() + "), " + std::to_string(c->declared.size()) +
                        " drivers declared");
        // Drivers in the buffer that were not declared are left out.
        for (const auto& [address, driver] : c->buffer.Drivers())
            if (c->declared.count(address)) lines.push_back("  " + DescribeDriver(driver));
    }
    for (const std::string& line : lines) log.Write(line);
    return kZelMdpOk;
}

namespace {
// Holds no state of its own: calls through the interface and through the free functions work on
// the same tables and can be mixed.
class CZelMdpLibrary : public IZelMdp {
  public:
    int DefinePort(int p, const PortSettings& s) override { return zelmdpDefinePort(p, s); }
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
    int SetLineOptions(int p, const CZelMdpLineOptions& e) override {
        return zelmdpSetLineOptions(p, e);
    }
    std::string OpenError(int p) override { return zelmdpOpenError(p); }
    std::shared_ptr<TrafficMonitor> LineMonitor(int p) override { return zelmdpLineMonitor(p); }
};
}  // namespace

IZelMdp& ZelMdpLibrary() {
    static CZelMdpLibrary library;
    return library;
}
