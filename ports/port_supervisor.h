#pragma once
// The one owner of the live configuration's open ports. Nothing else opens or closes a listed
// port: the start opens every record through OpenAll, the stop closes them through CloseAll, and
// a change of the port lists (the change service, changes/) hands the old and the new lists to
// TakeOver and the work that follows to CarryOut. One policy holds for all of them:
// - One idea of "the same port" (PortIdentity, ports/port_report.h): a serial device after its
//   links are followed, a device server's host:port with the host's letter case ignored, and for
//   the direct outputs the driver library's port number. Of two records on one port only the
//   first opens (outputs before inputs, each list in index order; records that already run come
//   first), and the other is reported by name, as at the start.
// - Every open keeps trying: a line that is not there yet (an adapter not plugged in, a server
//   still booting) is tried again about once a second, quietly, and "Port ...: now open" is
//   reported when it comes. Every line reports its loss and return through the message sink.
//   The supervisor gives each port these run-time options at every open, so no copy of a record
//   can come without them.
// - Ports that did not open are reported in one sentence each, outputs first.
// - A change touches only what changed: a record whose port settings and type (for an output,
//   also its message-centre sizes) are unchanged stays open, at its address, wherever it moves in
//   the list (an input whose first controller changed has its controller map rebuilt); a changed
//   record is closed and its new form opened; a new one opens; a removed one closes. The opens of
//   one plan run side by side, each on a thread of its own, so that a network line that takes
//   seconds to connect holds up no other port, and CarryOut returns at once: the interface
//   thread never waits for a line.
//
// Ownership: made by the owner of the live configuration (the engine, a test) after it and
// destroyed before it; holds a reference to it. It owns its worker thread and the records that
// left the lists until it has closed them; the listed records belong to the configuration, and
// the supervisor only calls Open and Close on them (and gives them their run-time options).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "config/configuration.h"

// What one pass over ports found (the start's OpenAll, or one plan of a change).
struct PortsReport {
    int nNumInputs = 0;
    int nOpenInputs = 0;  // with their line up
    int nNumOutputs = 0;
    int nOpenOutputs = 0;  // running with their line up
    // One sentence per port that did not open, outputs first: ports on a port another record
    // uses, ports that cannot open, and ports whose device is not there yet and are tried again.
    std::vector<std::string> portsNotOpen;
};

// What a change of the port lists leaves to do once the lists hold the new records: made by
// TakeOver under the live configuration's lock, carried out by CarryOut without it.
class PortsPlan {
  public:
    PortsPlan() = default;
    PortsPlan(PortsPlan&&) = default;
    PortsPlan& operator=(PortsPlan&&) = default;

    // Nothing to close and nothing to open.
    bool IsEmpty() const {
        return m_closeInputs.empty() && m_closeOutputs.empty() && m_opens.empty();
    }
    int Kept() const { return m_nKept; }            // records that stay open as they are
    int Closed() const { return m_nClosed; }        // records that left the lists
    int Restarted() const { return m_nRestarted; }  // records closed and opened in a new form
    int Opened() const { return m_nOpened; }        // new records to open
    int Refused() const { return m_nRefused; }      // records on a port another record uses

  private:
    friend class PortSupervisor;
    // A listed record to open (or refused, with the reason), named as the reports name it.
    struct Open {
        CZelTenPortInput* pInput = nullptr;  // one of the two
        CZelTenPortOutput* pOutput = nullptr;
        int nIndex = 0;
        std::string strRefusal;  // "Input 1 uses the same device /dev/ttyUSB0"; empty: open it
        bool bReport = true;     // a refusal is told once, when the record is refused first
    };
    std::vector<std::unique_ptr<CZelTenPortInput>> m_closeInputs;
    std::vector<std::unique_ptr<CZelTenPortOutput>> m_closeOutputs;
    std::vector<Open> m_opens;  // outputs by index, then inputs by index
    int m_nKept = 0, m_nClosed = 0, m_nRestarted = 0, m_nOpened = 0, m_nRefused = 0;
};

// Watches the opens and closes of listed records that a supervisor makes. The program sets none;
// a test sets one to see which ports a change touched. Called on the thread that opens or closes
// the record: it must return at once and call nothing of the supervisor.
class IPortWatch {
  public:
    virtual ~IPortWatch() = default;
    virtual void Opened() = 0;
    virtual void Closed() = 0;
};

class PortSupervisor {
  public:
    using MessageSink = std::function<void(const std::string&)>;
    // Told on the supervisor's thread once a plan has been carried out: what its ports did.
    using Settled = std::function<void(const PortsReport&)>;

    explicit PortSupervisor(CZelTenConfiguration& live);
    // Closes every port it opened (CloseAll).
    ~PortSupervisor();
    PortSupervisor(const PortSupervisor&) = delete;
    PortSupervisor& operator=(const PortSupervisor&) = delete;

    // Where the reports and every line's lost and restored status go, one sentence per call, from
    // any thread; standard error until set. Set it before the first open.
    void SetMessageSink(MessageSink sink);

    // Opens every listed record, outputs first, under the policy above, waits until every open
    // has ended (they run side by side), reports the ports that did not open and returns what it
    // found. The start calls it; nothing may be open yet.
    PortsReport OpenAll();

    // A change of the port lists. The caller holds the live configuration's lock (GetLock) and
    // has applied the rest of its change (the display positions a rebuilt map reads). Null
    // leaves that list as it is. The lists hold the new records when this returns; the plan says
    // what is left to do.
    PortsPlan TakeOver(const std::vector<CZelTenPortInput>* pInputs,
                       const std::vector<CZelTenPortOutput>* pOutputs);
    // Without the lock: queues the plan for the supervisor's thread ("zel-ports") and returns at
    // once. Plans are carried out in the order they were queued: first the records that left the
    // lists are closed (inputs first) and destroyed, then the plan's records are opened side by
    // side; the ports that did not open are reported; then `settled` runs, on that thread.
    void CarryOut(PortsPlan plan, Settled settled = {});
    // Returns once every plan queued before the call has been carried out.
    void WaitUntilSettled();

    // The directly driven standard-layout scoreboards switched off (their drivers told so), and
    // the driver library's log ended: the first step of a stop.
    void ShutDownDirectOutputs();
    // Every plan carried out, then every listed port closed: the inputs, then (once what they
    // applied has been saved and signalled) the outputs. The stop; a later OpenAll starts again.
    void CloseAll();

    // The watch of the opens and closes of listed records this supervisor makes (null: none).
    // Set it while no change is being carried out; it must outlive its use.
    void SetPortWatch(IPortWatch* pWatch) { m_pWatch = pWatch; }

  private:
    struct Queued {
        PortsPlan plan;
        Settled settled;
    };
    // Decides, for the plan's records to open, which of them another record's port keeps
    // closed; the caller holds the live lock. `kept` are the listed records that keep running.
    void Refuse(PortsPlan& plan, const std::set<const CQxCommPort*>& kept);
    // Closes, opens and reports one plan (the worker thread, or OpenAll).
    PortsReport Run(PortsPlan& plan);
    void OpenOne(CZelTenPortInput* pInput, CZelTenPortOutput* pOutput);
    void Report(const std::string& message) const;
    void Worker();

    CZelTenConfiguration& m_live;
    MessageSink m_sink;  // set before the first open, read by the ports' threads afterwards
    std::atomic<IPortWatch*> m_pWatch{nullptr};  // not owned

    // Records that another record's port keeps closed: opened once that record is gone.
    std::mutex m_refusedMutex;  // taken after the live lock, alone otherwise
    std::set<const CQxCommPort*> m_refused;

    // Plans carried out one at a time: by the worker, or by OpenAll and CloseAll.
    std::mutex m_runMutex;
    std::mutex m_queueMutex;  // guards the members below; taken alone
    std::condition_variable m_queueWake, m_queueDone;
    std::deque<Queued> m_queue;
    std::uint64_t m_nQueued = 0, m_nDone = 0;
    bool m_bStop = false;
    std::thread m_worker;  // started by the first CarryOut, joined by the destructor
};
