#include "app/feed_link.h"

#include <ctime>
#include <system_error>

#include "app/engine.h"
#include "devices/traffic_monitor.h"
#include "ports/port_report.h"

namespace {
// What a status text of the line says went wrong; empty when it says the line is fine.
std::string ErrorOfStatus(const std::string& text) {
    // "open failed: busy" gives "busy", while a "line lost" text is kept whole.
    static const std::string kOpenFailed = "open failed: ";
    if (text.rfind(kOpenFailed, 0) == 0) return text.substr(kOpenFailed.size());
    if (text.rfind("line lost", 0) == 0) return text;
    return {};  // opened, restored, closed
}

struct PortLook {
    CFeedLine line;
    std::shared_ptr<TrafficMonitor> monitor;
};

PortLook Look(const std::string& type, const CQxCommPort& port, bool bOpen, bool bConnected) {
    PortLook p;
    p.line.strType = type;
    p.line.strLine = port.GetDescription();
    p.line.bOpen = bOpen;
    p.line.bConnected = bOpen && bConnected;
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
            inputs.push_back(
                Look(InputTypeText(p->GetInputType()), *p, p->IsOpen(), p->IsConnected()));
        }
        for (int i = 0; i < m_live.GetNumOutputs(); ++i) {
            const CZelTenPortOutput* p = m_live.GetOutputPtr(i);
            // A direct output's line belongs to the driver library's connection, not to the
            // record's own port: the output knows whether it is up.
            outputs.push_back(
                Look(OutputTypeText(p->GetOutputType()), *p, p->IsRunning(), p->IsLineUp()));
        }
    }
    std::map<std::shared_ptr<TrafficMonitor>, Seen> seen;
    auto finish = [&](std::vector<PortLook>& looks) {
        std::vector<CFeedLine> lines;
        for (PortLook& p : looks) {
            if (p.monitor) {
                Seen s = m_seen.count(p.monitor) ? m_seen[p.monitor] : Seen();
                for (const TrafficEntry& e : p.monitor->Since(s.nSequence)) {
                    s.nSequence = e.nSequence;
                    if (e.direction == TrafficDirection::kStatus)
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

FeedLink::FeedLink(Engine& engine, std::optional<std::pair<std::string, int>> broker,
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
    std::lock_guard lock(m_mutex);
    StartLocked();
}

FeedLink::~FeedLink() {
    {
        std::lock_guard lock(m_mutex);
        m_bStopping = true;
    }
    m_wake.notify_all();
    if (m_restarter.joinable()) m_restarter.join();
    std::unique_ptr<CLiveFeed> feed;
    {
        std::lock_guard lock(m_mutex);
        DetachLocked();
        feed = std::move(m_pFeed);
    }
    // Says offline and ends its threads.
    feed.reset();
}

void FeedLink::StartLocked() {
    if (!m_settings.bEnabled) return;
    CZelTenConfiguration& live = m_engine.GetConfiguration();
    auto lines = std::make_shared<CFeedLineReader>(live);
    m_pFeed = std::make_unique<CLiveFeed>(
        live, m_settings, [lines] { return lines->Read(); }, m_sink, ZELTEN_VERSION, m_nStarted);
    HistoryLog* history = m_engine.GetHistory();
    if (history) m_pFeed->SetMatchResults(&history->GetResults());
    if (!m_pFeed->Start()) {
        m_pFeed.reset();
        return;
    }
    CLiveFeed* feed = m_pFeed.get();
    m_nListener = m_engine.AddRefreshListener([feed] { feed->Notify(); });
    if (history) {
        m_pResults = &history->GetResults();
        m_nResultsListener = m_pResults->AddListener(
            [feed](const std::vector<CMatchResult>& ended) { feed->NotifyResults(ended); });
        feed->NotifyResults({});  // results read before the listener was there
    }
}

void FeedLink::DetachLocked() {
    if (m_nListener) m_engine.RemoveRefreshListener(m_nListener);
    m_nListener = 0;
    if (m_nResultsListener) m_pResults->RemoveListener(m_nResultsListener);
    m_nResultsListener = 0;
    m_pResults = nullptr;
}

CLiveFeed* FeedLink::GetFeed() {
    std::lock_guard lock(m_mutex);
    return m_pFeed.get();
}

CLiveFeedState FeedLink::GetState() const {
    std::lock_guard lock(m_mutex);
    return m_pFeed ? m_pFeed->GetState() : CLiveFeedState();
}

void FeedLink::Restart(const CLiveFeedSettings& settings) {
    std::unique_lock lock(m_mutex);
    // The old feed hears nothing more from here on.
    DetachLocked();
    if (m_pFeed) m_retiring.push_back(std::move(m_pFeed));
    m_settings = settings;
    m_bRestartDue = true;
    if (!m_restarter.joinable()) {
        try {
            m_restarter = std::thread([this] { Restarter(); });
        } catch (const std::system_error& e) {
            // A system that refuses the thread gets the restart on this one, waiting for the
            // old feed to say offline.
            m_sink(std::string("The live feed restarts without a thread of its own (") + e.what() +
                   ").");
            std::vector<std::unique_ptr<CLiveFeed>> retiring;
            retiring.swap(m_retiring);
            m_bRestartDue = false;
            lock.unlock();
            retiring.clear();
            lock.lock();
            if (!m_pFeed) StartLocked();
            return;
        }
    }
    m_wake.notify_all();
}

void FeedLink::Restarter() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_bStopping || m_bRestartDue; });
        std::vector<std::unique_ptr<CLiveFeed>> retiring;
        retiring.swap(m_retiring);
        m_bRestartDue = false;
        lock.unlock();
        // Each says offline and ends its threads; the link goes on answering meanwhile.
        retiring.clear();
        lock.lock();
        if (m_bStopping) return;
        // Newer settings that came meanwhile start instead, on the next turn.
        if (!m_bRestartDue && !m_pFeed) StartLocked();
    }
}
