#include "app/feed_link.h"

#include "app/engine.h"
#include "app/port_report.h"
#include "devices/traffic_monitor.h"

namespace {
// What the line said last, when that was a fault: "open failed: ..." or "line lost (...)".
std::string LastLineError(const CQxCommPort& port) {
    const std::shared_ptr<CQxTrafficMonitor> monitor = port.GetMonitor();
    if (!monitor) return port.GetLastOpenError();
    const std::vector<CQxTrafficEntry> entries = monitor->Snapshot();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->direction != CQxTrafficDirection::kStatus) continue;
        const std::string text(it->bytes.begin(), it->bytes.end());
        static const std::string kOpenFailed = "open failed: ";
        if (text.rfind(kOpenFailed, 0) == 0) return text.substr(kOpenFailed.size());
        if (text.rfind("line lost", 0) == 0) return text;
        return {};  // opened, restored or closed since
    }
    return {};
}

CFeedLine Line(const std::string& type, const CQxCommPort& port, bool bOpen) {
    CFeedLine l;
    l.strType = type;
    l.strLine = port.GetDescription();
    l.bOpen = bOpen;
    l.bConnected = bOpen && port.IsConnected();
    l.strLastError = LastLineError(port);
    return l;
}
}  // namespace

CFeedLines ReadFeedLines(CZelTenConfiguration& live) {
    CFeedLines lines;
    // The lists are resized only under the lock (a dialog's OK), so the records stay put while
    // they are read here.
    std::lock_guard<std::recursive_mutex> lock(live.GetLock());
    for (int i = 0; i < live.GetNumInputs(); ++i) {
        const CZelTenPortInput* p = live.GetInputPtr(i);
        lines.inputs.push_back(Line(InputTypeText(p->GetInputType()), *p, p->IsOpen()));
    }
    for (int i = 0; i < live.GetNumOutputs(); ++i) {
        const CZelTenPortOutput* p = live.GetOutputPtr(i);
        lines.outputs.push_back(Line(OutputTypeText(p->GetOutputType()), *p, p->IsRunning()));
    }
    return lines;
}

CZelTenFeedLink::CZelTenFeedLink(CZelTenEngine& engine,
                                 std::optional<std::pair<std::string, int>> broker,
                                 std::function<void(const std::string&)> sink)
    : m_engine(engine) {
    const CFeedSettingsLoad load =
        LoadFeedSettings(engine.GetDataDirectory() / kFeedSettingsFileName);
    if (!load.strError.empty()) {
        sink(load.strError);
        return;
    }
    if (!load.strWarning.empty()) sink(load.strWarning);
    CLiveFeedSettings settings = load.settings;
    if (broker) {
        settings.bEnabled = true;
        settings.strHost = broker->first;
        settings.nPort = broker->second;
    }
    if (!settings.bEnabled) return;
    CZelTenConfiguration& live = engine.GetConfiguration();
    m_pFeed = std::make_unique<CLiveFeed>(
        live, settings, [&live] { return ReadFeedLines(live); }, sink, ZELTEN_VERSION);
    if (!m_pFeed->Start()) {
        m_pFeed.reset();
        return;
    }
    CLiveFeed* feed = m_pFeed.get();
    m_nListener = engine.AddRefreshListener([feed] { feed->Notify(); });
}

CZelTenFeedLink::~CZelTenFeedLink() {
    if (m_nListener) m_engine.RemoveRefreshListener(m_nListener);
    m_pFeed.reset();
}
