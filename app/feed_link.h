#pragma once
// The live feed of a running venue: reads ZelTenFeed.json beside ZelTenCfg.dat, applies the
// command line's --feed, starts the feed when it is on and hears every change of the engine.
//
// Ownership: made by the program after the engine has started and destroyed before the engine
// (its destructor publishes "offline" and removes its listener). It owns the running feed and the
// thread that stops a feed being replaced (a restart), joined by the destructor.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "feed/live_feed.h"

class Engine;
class CZelTenConfiguration;
class TrafficMonitor;

class FeedLink {
  public:
    // broker: HOST and PORT from --feed; turns the feed on for this run, the other settings
    // coming from the file. A settings file that cannot be used is reported and the feed stays
    // off. Messages go to sink.
    FeedLink(Engine& engine, std::optional<std::pair<std::string, int>> broker,
             std::function<void(const std::string&)> sink);
    ~FeedLink();
    FeedLink(const FeedLink&) = delete;
    FeedLink& operator=(const FeedLink&) = delete;

    // Null while the feed is off (and while a restart waits for the old feed to stop).
    CLiveFeed* GetFeed();
    // The settings in use (the file's, with --feed applied); the defaults when the file was bad.
    const CLiveFeedSettings& GetSettings() const { return m_settings; }
    // The running feed's state; "not running" while it is off.
    CLiveFeedState GetState() const;
    // Stops the feed (status offline) and starts it again with these settings when they turn
    // it on: the operator's OK in the Live Feed dialog. Returns at once: the old feed stops on
    // the link's own thread (saying offline can take seconds, and its connection may be in a
    // name lookup), and the new one starts there once it has, so that two feeds never share the
    // broker's client name. From the thread that made the link.
    void Restart(const CLiveFeedSettings& settings);

  private:
    // Makes and starts the feed of m_settings when they turn it on; m_mutex held.
    void StartLocked();
    // The current feed hears no more changes or results; m_mutex held.
    void DetachLocked();
    void Restarter();

    Engine& m_engine;
    std::function<void(const std::string&)> m_sink;
    const std::int64_t m_nStarted;  // the program's start, for the status message
    mutable std::mutex m_mutex;     // guards the members below
    std::condition_variable m_wake;
    CLiveFeedSettings m_settings;
    std::unique_ptr<CLiveFeed> m_pFeed;
    int m_nListener = 0;
    CMatchResultsLive* m_pResults = nullptr;  // the history's, while the feed hears them
    int m_nResultsListener = 0;
    std::vector<std::unique_ptr<CLiveFeed>> m_retiring;  // to stop, then the feed of m_settings
    bool m_bRestartDue = false;
    bool m_bStopping = false;
    std::thread m_restarter;  // started by the first restart
};

// The input and output lines of the live configuration as the feed reports them. Keeps, per
// port, how far it has read the port's traffic record, so each call looks only at what is new;
// the configuration's lock is held only while the records are looked up, never while the traffic
// is read. One caller at a time (the feed's publisher thread).
class CFeedLineReader {
  public:
    explicit CFeedLineReader(CZelTenConfiguration& live) : m_live(live) {}
    CFeedLines Read();

  private:
    struct Seen {
        std::uint64_t nSequence = 0;
        std::string strError;
    };
    CZelTenConfiguration& m_live;
    std::map<std::shared_ptr<TrafficMonitor>, Seen> m_seen;
};
