#pragma once
// The live feed: publishes the venue to an MQTT broker (docs/live-feed.md) while the engine runs.
//
// Two threads of its own, so that a court message never waits for the network: the publisher
// thread takes a snapshot of the live configuration when told of a change (Notify), encodes the
// courts that changed and queues them, one waiting message per topic, the newest; the network
// thread runs the broker connection (libmosquitto), reconnects with a growing pause when the
// broker goes away, and hands back the acknowledgements. After every (re)connection the whole
// venue is published again, so a broker that lost its retained messages gets them back.
//
// Ownership: the owner of the live configuration (the program) owns the feed and destroys it
// before the configuration; the feed keeps a reference to the configuration and only reads it,
// under its lock.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "feed/feed_messages.h"
#include "feed/feed_queue.h"
#include "feed/feed_settings.h"
#include "history/match_results.h"

class CZelTenConfiguration;
class CMatchResultsLive;
struct mosquitto;
struct mosquitto_message;

struct CLiveFeedState {
    bool bRunning = false;           // started and not stopped
    bool bConnected = false;         // the broker accepted the connection
    std::uint64_t nSent = 0;         // messages the broker acknowledged
    std::uint64_t nAttempts = 0;     // connections tried
    std::uint64_t nConnections = 0;  // connections the broker accepted
    std::string strLastError;        // empty when nothing went wrong since the last connection
};

class CLiveFeed {
  public:
    // The state of the input and output lines, read on the publisher thread about once a
    // second and after every change.
    using LinesReader = std::function<CFeedLines()>;
    // Messages for the operator (connected, lost, refused); one whole sentence per call, from
    // the feed's threads. Never holds the password.
    using MessageSink = std::function<void(const std::string&)>;

    // nStarted: the program's start (Unix seconds) for the status message; 0: now.
    CLiveFeed(const CZelTenConfiguration& live, CLiveFeedSettings settings, LinesReader lines,
              MessageSink sink, std::string strVersion, std::int64_t nStarted = 0);
    ~CLiveFeed();
    CLiveFeed(const CLiveFeed&) = delete;
    CLiveFeed& operator=(const CLiveFeed&) = delete;

    // Starts both threads. False, with a message, when the settings cannot be used.
    bool Start();
    // Publishes "offline" on status (waiting at most about two seconds for the broker), closes
    // the connection and ends both threads. Nothing when not started.
    void Stop();
    // Something in the live configuration changed: returns at once, from any thread.
    void Notify();
    // The match results to publish on `results` (the day's finished matches) and
    // `results/ended`; set before Start. The feed only reads them; they outlive the feed.
    void SetMatchResults(const CMatchResultsLive* results) { m_pResults = results; }
    // The match results changed, and these matches ended: returns at once, from any thread.
    void NotifyResults(const std::vector<CMatchResult>& ended);

    CLiveFeedState GetState() const;
    const CLiveFeedSettings& GetSettings() const { return m_settings; }
    std::string GetPrefix() const { return m_strPrefix; }

  private:
    void PublishLoop();
    void NetworkLoop();
    mosquitto* MakeClient(std::string* error);
    // One connection from connect to teardown; returns whether it reached the broker.
    bool RunConnection(mosquitto* client);
    void Collect(bool bDirty, bool bLinesDue, CFeedVenue& last, bool& bHaveLast,
                 CFeedLines& lastLines, bool& bHaveLines);
    // The results topic and the messages of the matches that ended, with the names of `venue`.
    void CollectResults(bool bResults, const std::vector<CMatchResult>& ended,
                        const CFeedVenue& venue);
    void SendWaiting();
    void Failed(const std::string& reason);
    void Report(const std::string& message);
    std::string FullTopic(const std::string& topic) const;

    static void OnConnect(mosquitto*, void* self, int rc);
    static void OnDisconnect(mosquitto*, void* self, int rc);
    static void OnPublish(mosquitto*, void* self, int mid);

    const CZelTenConfiguration& m_live;
    const CLiveFeedSettings m_settings;
    const std::string m_strPrefix;
    const std::string m_strBroker;
    LinesReader m_linesReader;
    MessageSink m_sink;
    const CMatchResultsLive* m_pResults = nullptr;
    const std::string m_strOnline, m_strOffline;

    mutable std::mutex m_mutex;  // guards everything below up to m_client
    std::condition_variable m_wake;
    bool m_bStarted = false;
    bool m_bStopPublisher = false;
    bool m_bStopNetwork = false;
    bool m_bDirty = true;
    bool m_bRepublish = false;
    bool m_bConnected = false;
    bool m_bEverConnected = false;
    bool m_bLost = false;           // connected once and lost since: report the return
    std::string m_strReported;      // the failure last told to the operator
    std::string m_strAttemptError;  // why the current connection attempt failed
    int m_nInFlight = 0;
    int m_nOfflineMid = -1;
    bool m_bOfflineAcked = false;
    CLiveFeedState m_state;
    std::map<std::string, std::string> m_current;  // topic -> the venue's newest message
    CFeedQueue m_queue;
    bool m_bResultsDirty = true;
    std::vector<CMatchResult> m_ended;   // ended matches not yet encoded
    std::deque<CFeedMessage> m_endings;  // results/ended messages waiting, oldest first
    std::string m_strResultsDate;        // the publisher's: the local day results shows

    std::mutex m_clientMutex;  // the handle's life: publishing vs. destroying
    mosquitto* m_client = nullptr;

    std::thread m_publisher, m_network;
};
