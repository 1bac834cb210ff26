#include "app/line_status.h"

#include <mutex>

#include "config/configuration.h"
#include "devices/traffic_monitor.h"
#include "devices/zelmdp.h"
#include "ports/port_report.h"

namespace {
// What a status text of the line says went wrong; empty when it says the line is fine (opened,
// restored, now open, closed).
std::string ErrorOfStatus(const std::string& text) {
    static const std::string kOpenFailed = "open failed: ";
    if (text.rfind(kOpenFailed, 0) == 0) return text.substr(kOpenFailed.size());
    if (text.find("line lost") != std::string::npos) return text;
    return {};
}

struct Look {
    CLineStatus status;
    std::shared_ptr<TrafficMonitor> monitor;
    std::string strOpenError;  // GetLastOpenError, or why the record was not opened
    PortSettings settings;
};

// Why a line could not be opened, the way the start-up report says it: what the device node
// shows first ("the device /dev/ttyUSB0 does not exist"), what the line said as detail.
std::string OpenReason(const PortSettings& settings, const std::string& error) {
    const std::string seen = DiagnoseDevice(settings);
    if (seen.empty()) return error;
    if (error.empty() || seen.find(error) != std::string::npos) return seen;
    return seen + " (" + error + ")";
}

ELineState StateOf(const std::string& line, bool bOpen, bool bUp) {
    if (line.empty()) return ELineState::kNoPort;
    if (!bOpen) return ELineState::kNotOpen;
    return bUp ? ELineState::kUp : ELineState::kTrying;
}
}  // namespace

std::string LineLabel(const CLineStatus& line) {
    return (line.bInput ? "Input " : "Output ") + std::to_string(line.nNumber);
}

std::string LineStateText(ELineState state) {
    switch (state) {
        case ELineState::kNoPort:
            return "no port";
        case ELineState::kNotOpen:
            return "not open";
        case ELineState::kTrying:
            return "trying again";
        case ELineState::kUp:
            return "up";
    }
    return {};
}

std::vector<CLineStatus> CLineStatusReader::Read() {
    std::vector<Look> looks;
    {
        // The lists are resized only under the lock (a dialog's OK): the records stay put while
        // they are looked at here. Every accessor used is one the port gives any thread.
        std::lock_guard<std::recursive_mutex> lock(m_live.GetLock());
        // Which physical port an earlier record holds: the engine opens outputs, then inputs,
        // and leaves a record on a port taken before it closed.
        std::map<std::string, std::string> used;
        auto clash = [&used](const PortSettings& s, const std::string& label) {
            const std::string id = PortIdentity(s);
            if (id.empty()) return std::string();
            const auto [it, fresh] = used.emplace(id, label);
            return fresh ? std::string() : it->second + " uses the same port " + s.strName;
        };
        std::vector<Look> outputs;
        for (int i = 0; i < m_live.GetNumOutputs(); ++i) {
            const CZelTenPortOutput* p = m_live.GetOutputPtr(i);
            Look l;
            l.status.nNumber = i + 1;
            l.status.strType = OutputTypeText(p->GetOutputType());
            l.status.strLine = p->GetDescription();
            const bool bRunning = p->IsRunning() != FALSE;
            l.status.state = StateOf(l.status.strLine, bRunning, p->IsLineUp() != FALSE);
            l.strOpenError = p->GetLastOpenError();
            l.settings = p->GetSettings();
            const std::string taken = clash(p->GetSettings(), "Output " + std::to_string(i + 1));
            if (!bRunning && l.strOpenError.empty()) l.strOpenError = taken;
            // A direct output's line is the driver library's connection on its port number.
            l.monitor = p->GetOutputType() == kOutputRtd
                            ? p->GetMonitor()
                            : m_live.GetDriverLibrary().LineMonitor(p->GetPort());
            outputs.push_back(std::move(l));
        }
        for (int i = 0; i < m_live.GetNumInputs(); ++i) {
            const CZelTenPortInput* p = m_live.GetInputPtr(i);
            Look l;
            l.status.bInput = true;
            l.status.nNumber = i + 1;
            l.status.strType = InputTypeText(p->GetInputType());
            l.status.strLine = p->GetDescription();
            const bool bOpen = p->IsOpen() != FALSE;
            l.status.state = StateOf(l.status.strLine, bOpen, p->IsConnected() != FALSE);
            l.strOpenError = p->GetLastOpenError();
            l.settings = p->GetSettings();
            const std::string taken = clash(p->GetSettings(), "Input " + std::to_string(i + 1));
            if (!bOpen && l.strOpenError.empty()) l.strOpenError = p->GetControllerRangeProblem();
            if (!bOpen && l.strOpenError.empty()) l.strOpenError = taken;
            l.monitor = p->GetMonitor();
            looks.push_back(std::move(l));
        }
        for (Look& l : outputs) looks.push_back(std::move(l));
    }
    // The traffic records are read without the configuration's lock.
    std::map<std::shared_ptr<TrafficMonitor>, Seen> seen;
    std::vector<CLineStatus> lines;
    for (Look& l : looks) {
        CLineStatus& s = l.status;
        std::string statusError;
        if (l.monitor) {
            Seen& was = seen[l.monitor] = m_seen.count(l.monitor) ? m_seen[l.monitor] : Seen();
            const TrafficDirection traffic =
                s.bInput ? TrafficDirection::kReceived : TrafficDirection::kSent;
            for (const TrafficEntry& e : l.monitor->Since(was.nSequence)) {
                was.nSequence = e.nSequence;
                if (e.direction == TrafficDirection::kStatus)
                    was.strError = ErrorOfStatus(std::string(e.bytes.begin(), e.bytes.end()));
                else if (e.direction == traffic)
                    was.lastTraffic = e.time;
            }
            statusError = was.strError;
            s.lastTraffic = was.lastTraffic;
        }
        switch (s.state) {
            case ELineState::kUp:
                break;  // nothing wrong now
            case ELineState::kNoPort:
                s.strLastError = "no port is chosen for it";
                break;
            case ELineState::kTrying:
                // A line lost says so itself; a line not there yet is told as at the start.
                s.strLastError =
                    statusError.find("line lost") != std::string::npos
                        ? statusError
                        : OpenReason(l.settings,
                                     l.strOpenError.empty() ? statusError : l.strOpenError);
                break;
            case ELineState::kNotOpen:
                s.strLastError =
                    OpenReason(l.settings, l.strOpenError.empty() ? statusError : l.strOpenError);
                if (s.strLastError.empty()) s.strLastError = "not opened";
                break;
        }
        lines.push_back(std::move(s));
    }
    m_seen = std::move(seen);  // ports that went away are forgotten
    return lines;
}
