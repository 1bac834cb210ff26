#include "app/feed_link.h"

#include <ctime>

#include "app/engine.h"
#include "ports/port_report.h"
#include "devices/traffic_monitor.h"

namespace {
// What a status text of the line says went wrong; empty when it says the line is fine.
std::string ErrorOfStatus(const std::string& text) {
    static const std::string kOpenFailed = "open failed: ";
    if (text.rfind(kOpenFailed, 0) == 0) return text.substr(kOpenFailed.size());
    if (text.rfind("line lost", 0) == 0) return text;
    return {};  // opened, restored, closed
}

struct PortLook {
    CFeedLine line;
    std::shared_ptr<CQxTrafficMonitor> monitor;
};

PortLook Look(const std::string& type, const CQxCommPort& port, bool bOpen) {
    PortLook p;
    p.line.strType = type;
    p.line.strLine = port.GetDescription();
    p.line.bOpen = bOpen;
    p.line.bConnected = bOpen && port.IsConnected();
    p.line.strLastError = port.GetLastOpenError();
    p.monitor = port.GetMonitor();
    return p;
}
}  // namespace

CFeedLines CFeedLineReader::Read() {
    std::vector<PortLook> inputs, outputs;
    {
        // The lists are resized only under the lock (a dialog's OK): the records stay put while
        // they are looked at here.
        std::lock_guard<std::recursive_mutex> lock(m_live.GetLock());
        for (int i = 0; i < m_live.GetNumInputs(); ++i) {
            const CZelTenPortInput* p = m_live.GetInputPtr(i);
            inputs.push_back(Look(InputTypeText(p->GetInputType()), *p, p->IsOpen()));
        }
        for (int i = 0; i < m_live.GetNumOutputs(); ++i) {
            const CZelTenPortOutput* p = m_live.GetOutputPtr(i);
            outputs.push_back(Look(OutputTypeText(p->GetOutputType()), *p, p->IsRunning()));
        }
    }
    std::map<std::shared_ptr<CQxTrafficMonitor>, Seen> seen;
    auto finish = [&](std::vector<PortLook>& looks) {
        std::vector<CFeedLine> lines;
        for (PortLook& p : looks) {
            if (p.monitor) {
                Seen s = m_seen.count(p.monitor) ? m_seen[p.monitor] : Seen();
                for (const CQxTrafficEntry& e : p.monitor->Since(s.nSequence)) {
                    s.nSequence = e.nSequence;
                    if (e.direction == CQxTrafficDirection::kStatus)
                        s.strError = ErrorOfStatus(std::string(e.bytes.begin(), e.bytes.end()));
                }
                p.line.strLastError = s.strError;
                seen[p.monitor] = s;
            }
            lines.push_back(std::move(p.line));
        }
        return lines;
    };
    CFeedLines lines;
    lines.inputs = finish(inputs);
    lines.outputs = finish(outputs);
    m_seen = std::move(seen);  // ports that went away are forgotten
    return lines;
}

CZelTenFeedLink::CZelTenFeedLink(CZelTenEngine& engine,
                                 std::optional<std::pair<std::string, int>> broker,
                                 std::function<void(const std::string&)> sink)
    : m_engine(engine), m_sink(std::move(sink)), m_nStarted(std::time(nullptr)) {
    const CFeedSettingsLoad load =
        LoadFeedSettings(engine.GetDataDirectory() / kFeedSettingsFileName);
    if (!load.strError.empty()) {
        m_sink(load.strError);
        return;
    }
    if (!load.strWarning.empty()) m_sink(load.strWarning);
    m_settings = load.settings;
    if (broker) {
        m_settings.bEnabled = true;
        m_settings.strHost = broker->first;
        m_settings.nPort = broker->second;
    }
    Start();
}

CZelTenFeedLink::~CZelTenFeedLink() { Stop(); }

void CZelTenFeedLink::Start() {
    if (!m_settings.bEnabled) return;
    CZelTenConfiguration& live = m_engine.GetConfiguration();
    auto lines = std::make_shared<CFeedLineReader>(live);
    m_pFeed = std::make_unique<CLiveFeed>(
        live, m_settings, [lines] { return lines->Read(); }, m_sink, ZELTEN_VERSION, m_nStarted);
    if (!m_pFeed->Start()) {
        m_pFeed.reset();
        return;
    }
    CLiveFeed* feed = m_pFeed.get();
    m_nListener = m_engine.AddRefreshListener([feed] { feed->Notify(); });
}

void CZelTenFeedLink::Stop() {
    if (m_nListener) m_engine.RemoveRefreshListener(m_nListener);
    m_nListener = 0;
    m_pFeed.reset();
}

CLiveFeedState CZelTenFeedLink::GetState() const {
    return m_pFeed ? m_pFeed->GetState() : CLiveFeedState();
}

void CZelTenFeedLink::Restart(const CLiveFeedSettings& settings) {
    Stop();
    m_settings = settings;
    Start();
}
