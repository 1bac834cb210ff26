// The port supervisor: the start's opens, a change's plan, and the stop.
#include "ports/port_supervisor.h"

#include <pthread.h>

#include <iostream>
#include <map>

#include "config/port_record_fields.h"
#include "devices/zelmdp.h"
#include "platform/thread.h"
#include "ports/port_report.h"

namespace {
using Lock = std::lock_guard<std::recursive_mutex>;

std::string OutputName(int i) { return "Output " + std::to_string(i + 1); }
std::string InputName(int i) { return "Input " + std::to_string(i + 1); }

// Which records claim which port, in the order they come: the first one of a port wins.
class PortClaims {
  public:
    // Empty when the port is free (it is then this record's); else why it is not.
    std::string Claim(const CQxCommPort& port, bool bDriverConnection, const std::string& label) {
        const std::string id = PortIdentity(port.GetSettings());
        if (!id.empty()) {
            const auto [it, fresh] = m_used.emplace(id, label);
            if (!fresh) {
                const char* what = port.GetType() == kPortNetwork ? "server " : "device ";
                return it->second + " uses the same " + what + port.GetName();
            }
        }
        if (bDriverConnection) {
            // The driver library knows its connections by port number alone.
            const auto [it, fresh] = m_driverPorts.emplace(port.GetPort(), label);
            if (!fresh) {
                if (!id.empty()) m_used.erase(id);
                return it->second + " uses the same port number " + std::to_string(port.GetPort()) +
                       " for its drivers";
            }
        }
        return {};
    }

  private:
    std::map<std::string, std::string> m_used;  // port identity -> the label of its first user
    std::map<int, std::string> m_driverPorts;   // port number of a direct output -> its label
};

bool UsesDriverConnection(const CZelTenPortOutput& output) {
    return output.GetOutputType() != kOutputRtd;
}
}  // namespace

PortSupervisor::PortSupervisor(CZelTenConfiguration& live) : m_live(live) {}

PortSupervisor::~PortSupervisor() {
    CloseAll();
    {
        std::lock_guard<std::mutex> queue(m_queueMutex);
        m_bStop = true;
    }
    m_queueWake.notify_all();
    if (m_worker.joinable()) m_worker.join();
}

void PortSupervisor::SetMessageSink(MessageSink sink) { m_sink = std::move(sink); }

void PortSupervisor::Report(const std::string& message) const {
    if (m_sink)
        m_sink(message);
    else
        std::cerr << message << std::endl;
}

PortsReport PortSupervisor::OpenAll() {
    PortsPlan plan;
    {
        Lock lock(m_live.GetLock());
        for (int i = 0; i < m_live.GetNumOutputs(); ++i)
            plan.m_opens.push_back({nullptr, m_live.GetOutputPtr(i), i, {}});
        for (int i = 0; i < m_live.GetNumInputs(); ++i)
            plan.m_opens.push_back({m_live.GetInputPtr(i), nullptr, i, {}});
        plan.m_nOpened = static_cast<int>(plan.m_opens.size());
        Refuse(plan, {});
    }
    PortsReport report = Run(plan);
    Lock lock(m_live.GetLock());
    report.nNumInputs = m_live.GetNumInputs();
    report.nNumOutputs = m_live.GetNumOutputs();
    return report;
}

PortsPlan PortSupervisor::TakeOver(const std::vector<CZelTenPortInput>* pInputs,
                                   const std::vector<CZelTenPortOutput>* pOutputs) {
    Lock lock(m_live.GetLock());
    PortsPlan plan;
    std::set<const CQxCommPort*> kept;
    // Each listed record is kept by the first new record of the same setup.
    std::vector<CZelTenConfiguration::PortListEntry<CZelTenPortOutput>> outputs;
    std::vector<CZelTenConfiguration::PortListEntry<CZelTenPortInput>> inputs;
    std::vector<int> keptFirstBefore;  // of each kept input: its first controller before
    if (pOutputs) {
        std::vector<bool> used(static_cast<std::size_t>(m_live.GetNumOutputs()), false);
        for (const CZelTenPortOutput& rec : *pOutputs) {
            int keep = -1;
            for (int j = 0; j < m_live.GetNumOutputs() && keep < 0; ++j)
                if (!used[static_cast<std::size_t>(j)] &&
                    SameRunningSetup(*m_live.GetOutputPtr(j), rec))
                    keep = j;
            if (keep >= 0) used[static_cast<std::size_t>(keep)] = true;
            outputs.push_back({keep, keep >= 0 ? CZelTenPortOutput() : rec});
        }
    }
    if (pInputs) {
        std::vector<bool> used(static_cast<std::size_t>(m_live.GetNumInputs()), false);
        for (const CZelTenPortInput& rec : *pInputs) {
            int keep = -1;
            for (int j = 0; j < m_live.GetNumInputs() && keep < 0; ++j)
                if (!used[static_cast<std::size_t>(j)] &&
                    SameRunningSetup(*m_live.GetInputPtr(j), rec))
                    keep = j;
            if (keep >= 0) used[static_cast<std::size_t>(keep)] = true;
            keptFirstBefore.push_back(keep >= 0 ? m_live.GetInputPtr(keep)->GetFirstController()
                                                : 0);
            inputs.push_back({keep, keep >= 0 ? CZelTenPortInput() : rec});
        }
    }
    CZelTenConfiguration::TakenPorts taken =
        m_live.RearrangePorts(pInputs ? &inputs : nullptr, pOutputs ? &outputs : nullptr);

    // What the new records say of the kept ones that may change while they run.
    if (pInputs) {
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            CZelTenPortInput* p = m_live.GetInputPtr(static_cast<int>(i));
            p->SetLiveConfiguration(&m_live);
            if (inputs[i].nKeep < 0) continue;
            // The controller range is read under the lock while the input runs: it is taken
            // over in place.
            TakeOverInPlace(*p, (*pInputs)[i]);
            if (p->GetFirstController() != keptFirstBefore[i]) {
                // Each entry meant another controller: the map is built anew from the courts.
                p->RebuildDsplyPosMap();
            } else {
                // The live map holds where each controller has moved to since.
                p->CoverControllerRange();
            }
        }
    }
    if (pOutputs)
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            CZelTenPortOutput* p = m_live.GetOutputPtr(static_cast<int>(i));
            p->SetLiveConfiguration(&m_live);
            if (outputs[i].nKeep >= 0) TakeOverInPlace(*p, (*pOutputs)[i]);
        }

    // A new record on the port of one that went is that port restarted.
    std::multiset<std::string> gone;
    for (const auto& p : taken.outputs) gone.insert(PortIdentity(p->GetSettings()));
    for (const auto& p : taken.inputs) gone.insert(PortIdentity(p->GetSettings()));
    auto note = [&](const CQxCommPort& port) {
        const auto it = gone.find(PortIdentity(port.GetSettings()));
        if (it != gone.end() && !it->empty()) {
            gone.erase(it);
            ++plan.m_nRestarted;
        } else {
            ++plan.m_nOpened;
        }
    };
    {
        std::lock_guard<std::mutex> refused(m_refusedMutex);
        for (const auto& p : taken.outputs) m_refused.erase(p.get());
        for (const auto& p : taken.inputs) m_refused.erase(p.get());
        // Outputs, then inputs, in index order: new records, and kept ones that another
        // record's port kept closed (that record may be gone now).
        for (int i = 0; i < m_live.GetNumOutputs(); ++i) {
            CZelTenPortOutput* p = m_live.GetOutputPtr(i);
            const bool fresh = pOutputs && outputs[static_cast<std::size_t>(i)].nKeep < 0;
            if (fresh) {
                note(*p);
            } else if (!m_refused.count(p)) {
                kept.insert(p);
                continue;
            }
            plan.m_opens.push_back({nullptr, p, i, {}});
        }
        for (int i = 0; i < m_live.GetNumInputs(); ++i) {
            CZelTenPortInput* p = m_live.GetInputPtr(i);
            const bool fresh = pInputs && inputs[static_cast<std::size_t>(i)].nKeep < 0;
            if (fresh) {
                note(*p);
            } else if (!m_refused.count(p)) {
                kept.insert(p);
                continue;
            }
            plan.m_opens.push_back({p, nullptr, i, {}});
        }
    }
    plan.m_nKept = static_cast<int>(kept.size());
    plan.m_nClosed =
        static_cast<int>(taken.inputs.size() + taken.outputs.size()) - plan.m_nRestarted;
    plan.m_closeInputs = std::move(taken.inputs);
    plan.m_closeOutputs = std::move(taken.outputs);
    Refuse(plan, kept);
    return plan;
}

void PortSupervisor::Refuse(PortsPlan& plan, const std::set<const CQxCommPort*>& kept) {
    // The records that keep running claim their ports first, in the order of the start; then
    // the plan's records, in that order too.
    PortClaims claims;
    for (int i = 0; i < m_live.GetNumOutputs(); ++i) {
        const CZelTenPortOutput* p = m_live.GetOutputPtr(i);
        if (kept.count(p)) claims.Claim(*p, UsesDriverConnection(*p), OutputName(i));
    }
    for (int i = 0; i < m_live.GetNumInputs(); ++i) {
        const CZelTenPortInput* p = m_live.GetInputPtr(i);
        if (kept.count(p)) claims.Claim(*p, false, InputName(i));
    }
    std::lock_guard<std::mutex> refused(m_refusedMutex);
    plan.m_nRefused = 0;
    for (PortsPlan::Open& open : plan.m_opens) {
        const bool wasRefused =
            m_refused.count(open.pInput ? static_cast<const CQxCommPort*>(open.pInput)
                                        : static_cast<const CQxCommPort*>(open.pOutput)) != 0;
        open.strRefusal = open.pOutput
                              ? claims.Claim(*open.pOutput, UsesDriverConnection(*open.pOutput),
                                             OutputName(open.nIndex))
                              : claims.Claim(*open.pInput, false, InputName(open.nIndex));
        const CQxCommPort* port = open.pInput ? static_cast<const CQxCommPort*>(open.pInput)
                                              : static_cast<const CQxCommPort*>(open.pOutput);
        if (open.strRefusal.empty()) {
            m_refused.erase(port);
        } else {
            m_refused.insert(port);
            ++plan.m_nRefused;
            // Told once, when it was refused first; not again at every change.
            open.bReport = !wasRefused;
        }
    }
}

void PortSupervisor::CarryOut(PortsPlan plan, Settled settled) {
    std::lock_guard<std::mutex> queue(m_queueMutex);
    m_queue.push_back({std::move(plan), std::move(settled)});
    ++m_nQueued;
    if (!m_worker.joinable()) m_worker = std::thread([this] { Worker(); });
    m_queueWake.notify_all();
}

void PortSupervisor::WaitUntilSettled() {
    std::unique_lock<std::mutex> queue(m_queueMutex);
    const std::uint64_t target = m_nQueued;
    m_queueDone.wait(queue, [&] { return m_nDone >= target; });
}

void PortSupervisor::Worker() {
    // Named for the system's thread lists; it carries no press, so it keeps the normal priority.
    pthread_setname_np(pthread_self(), "zel-ports");
    std::unique_lock<std::mutex> queue(m_queueMutex);
    for (;;) {
        m_queueWake.wait(queue, [&] { return m_bStop || !m_queue.empty(); });
        if (m_queue.empty()) return;
        Queued next = std::move(m_queue.front());
        m_queue.pop_front();
        queue.unlock();
        const PortsReport report = Run(next.plan);
        if (next.settled) next.settled(report);
        queue.lock();
        ++m_nDone;
        m_queueDone.notify_all();
    }
}

void PortSupervisor::OpenOne(CZelTenPortInput* pInput, CZelTenPortOutput* pOutput) {
    CQxCommPort* port = pInput ? static_cast<CQxCommPort*>(pInput) : pOutput;
    // The run-time options of every open: reports go to the operator, and a line that is not
    // there yet is tried again.
    port->SetStatusSink([this](const std::string& text) { Report(text); });
    port->SetKeepTrying(TRUE);
    {
        Lock lock(m_live.GetLock());
        if (pInput)
            pInput->SetLiveConfiguration(&m_live);
        else
            pOutput->SetLiveConfiguration(&m_live);
    }
    const BOOL opened = port->Open();
    if (IPortWatch* watch = m_pWatch.load(); opened && watch != nullptr) watch->Opened();
}

PortsReport PortSupervisor::Run(PortsPlan& plan) {
    std::lock_guard<std::mutex> run(m_runMutex);
    // The records that left the lists: the inputs first, so that no court message comes from a
    // port that goes; each close waits for a call of its line under way.
    for (auto& p : plan.m_closeInputs) {
        if (IPortWatch* watch = m_pWatch.load(); watch != nullptr && p->IsOpen()) watch->Closed();
        p->Close();
    }
    for (auto& p : plan.m_closeOutputs) {
        if (IPortWatch* watch = m_pWatch.load(); watch != nullptr && p->IsRunning())
            watch->Closed();
        p->Close();
    }
    plan.m_closeInputs.clear();
    plan.m_closeOutputs.clear();

    // A network line waits for its connection (seconds for a server that is not there): each
    // opens on a thread of its own, so that it holds up no other port. A serial line opens at
    // once; those open here one after another, each seeing what descriptors the last one left
    // (a line that would find none does not open, rather than end the program).
    std::vector<std::unique_ptr<CWorkerThread>> threads;
    std::vector<const PortsPlan::Open*> here;
    for (const PortsPlan::Open& open : plan.m_opens) {
        if (!open.strRefusal.empty()) continue;
        const CQxCommPort& port = open.pInput ? static_cast<const CQxCommPort&>(*open.pInput)
                                              : static_cast<const CQxCommPort&>(*open.pOutput);
        if (port.GetType() != kPortNetwork) {
            here.push_back(&open);
            continue;
        }
        auto thread = std::make_unique<CWorkerThread>();
        CZelTenPortInput* pInput = open.pInput;
        CZelTenPortOutput* pOutput = open.pOutput;
        if (thread->Start([this, pInput, pOutput] { OpenOne(pInput, pOutput); }))
            threads.push_back(std::move(thread));
        else
            here.push_back(&open);  // no thread to be had: here, after the others
    }
    for (const PortsPlan::Open* open : here) OpenOne(open->pInput, open->pOutput);
    for (auto& thread : threads) thread->Join();

    PortsReport report;
    {
        // The records stay listed meanwhile: a later plan that removes one runs after this one.
        Lock lock(m_live.GetLock());
        for (const PortsPlan::Open& open : plan.m_opens) {
            if (open.pOutput) {
                const CZelTenPortOutput* p = open.pOutput;
                if (!open.strRefusal.empty()) {
                    if (open.bReport)
                        report.portsNotOpen.push_back(OutputLabel(open.nIndex, *p) +
                                                      " did not open: " + open.strRefusal + ".");
                } else if (!p->IsRunning()) {
                    report.portsNotOpen.push_back(
                        DescribeOutputNotOpen(open.nIndex, *p, p->GetLastOpenError()));
                } else if (!p->IsLineUp()) {
                    report.portsNotOpen.push_back(
                        DescribeOutputWaiting(open.nIndex, *p, p->GetLastOpenError()));
                } else {
                    ++report.nOpenOutputs;
                }
                continue;
            }
            const CZelTenPortInput* p = open.pInput;
            // A controller range from the file that no editor writes keeps the input closed.
            const std::string range = p->GetControllerRangeProblem();
            if (!open.strRefusal.empty()) {
                if (open.bReport)
                    report.portsNotOpen.push_back(InputLabel(open.nIndex, *p) +
                                                  " did not open: " + open.strRefusal + ".");
            } else if (!range.empty()) {
                report.portsNotOpen.push_back(DescribeInputNotOpen(open.nIndex, *p, range));
            } else if (!p->IsOpen()) {
                report.portsNotOpen.push_back(
                    DescribeInputNotOpen(open.nIndex, *p, p->GetLastOpenError()));
            } else if (!p->IsConnected()) {
                report.portsNotOpen.push_back(
                    DescribeInputWaiting(open.nIndex, *p, p->GetLastOpenError()));
            } else {
                ++report.nOpenInputs;
            }
        }
    }
    for (const std::string& line : report.portsNotOpen) Report(line);
    return report;
}

void PortSupervisor::ShutDownDirectOutputs() {
    WaitUntilSettled();
    std::lock_guard<std::mutex> run(m_runMutex);
    for (int i = 0; i < m_live.GetNumOutputs(); ++i) {
        CZelTenPortOutput* p = m_live.GetOutputPtr(i);
        if (p->GetOutputType() == kOutputMdpStandard) p->AllDriversOff();
    }
    m_live.GetDriverLibrary().CreateLog(0);
}

void PortSupervisor::CloseAll() {
    WaitUntilSettled();
    std::lock_guard<std::mutex> run(m_runMutex);
    for (int i = 0; i < m_live.GetNumInputs(); ++i) {
        CZelTenPortInput* p = m_live.GetInputPtr(i);
        if (IPortWatch* watch = m_pWatch.load(); watch != nullptr && p->IsOpen()) watch->Closed();
        p->Close();
    }
    // What the inputs applied before they closed is saved and signalled before the boards stop
    // and before this returns: whoever stops the ports may give up the data folder next.
    m_live.WaitForCommits();
    for (int i = 0; i < m_live.GetNumOutputs(); ++i) {
        CZelTenPortOutput* p = m_live.GetOutputPtr(i);
        if (IPortWatch* watch = m_pWatch.load(); watch != nullptr && p->IsRunning())
            watch->Closed();
        p->Close();
    }
    std::lock_guard<std::mutex> refused(m_refusedMutex);
    m_refused.clear();
}
