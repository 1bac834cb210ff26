#include "feed/live_feed.h"

#include <mosquitto.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>
#include <utility>
#include <vector>

#include "config/configuration.h"
#include "feed/feed_results.h"
#include "feed/mqtt_client.h"
#include "history/match_results_live.h"

namespace {
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Messages handed to the library and not yet acknowledged; the rest wait in our own queue,
// where a newer state replaces an older one.
constexpr int kMaxInFlight = 20;
constexpr int kKeepAliveSeconds = 10;
// A connection that has not been answered by then is given up and tried again.
constexpr auto kConnectTimeout = 10s;
constexpr auto kFirstRetry = 500ms;
constexpr auto kLongestRetry = 10s;
constexpr auto kLinesEvery = 1s;
// Snapshots of a busy venue are at least this far apart: changes in between are taken together
// (the newest state wins anyway), so the feed's share of the lock and the processor stays small
// at any rate of court messages. A quiet venue's change is taken at once.
constexpr auto kSnapshotGap = 5ms;
// How long the end of a run waits for the broker to take the "offline" status.
constexpr auto kOfflineWait = 2s;
// results/ended messages kept while the broker is away; older ones are dropped (the retained
// results topic has every match of the day anyway).
constexpr std::size_t kMaxEndings = 100;

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// The prefix and broker texts are built from m_settings after the move, so m_settings has to be
// declared before them in the class. An nStarted of 0 means now.
CLiveFeed::CLiveFeed(const CZelTenConfiguration& live, CLiveFeedSettings settings,
                     LinesReader lines, MessageSink sink, std::string strVersion,
                     std::int64_t nStarted)
    : m_live(live),
      m_settings(std::move(settings)),
      m_strPrefix(FeedTopicPrefix(m_settings)),
      m_strBroker(FeedBrokerText(m_settings)),
      m_linesReader(std::move(lines)),
      m_sink(std::move(sink)),
      m_strOnline(EncodeFeedStatus(true, strVersion,
                                   FeedTimeText(nStarted ? nStarted : std::time(nullptr)))),
      m_strOffline(EncodeFeedStatus(false, strVersion,
                                    FeedTimeText(nStarted ? nStarted : std::time(nullptr)))) {
    // The status is not queued here: it goes out with the rest of m_current after each connection,
    // replacing the retained "offline" that the last will may have left.
    m_current[kFeedStatusTopic] = m_strOnline;
}

// A std::thread destroyed while still joinable ends the program, so both must be joined first.
CLiveFeed::~CLiveFeed() { Stop(); }

bool CLiveFeed::Start() {
    const std::string wrong = CheckFeedSettings(m_settings);
    if (!wrong.empty()) {
        Report("Live feed: the settings cannot be used: " + wrong + ". The feed stays off.");
        return false;
    }
    {
        std::lock_guard lock(m_mutex);
        if (m_bStarted) return false;
        m_bStarted = true;
        m_state.bRunning = true;
    }
    InitMqttLibrary();
    try {
        m_network = std::thread([this] { NetworkLoop(); });
        m_publisher = std::thread([this] { PublishLoop(); });
    } catch (const std::system_error& e) {
        // A process limit that leaves no thread costs the feed, never the venue.
        Stop();
        Report(std::string("Live feed: no thread could be started for it (") + e.what() +
               "). The feed stays off.");
        return false;
    }
    return true;
}

// Blocks until both threads have ended, with up to kOfflineWait for the last status. Neither
// thread may call it, and so neither may the message sink, as a thread cannot join itself.
void CLiveFeed::Stop() {
    {
        std::lock_guard lock(m_mutex);
        if (!m_bStarted) return;
        m_bStopPublisher = true;
    }
    m_wake.notify_all();
    // The publisher first: nothing is queued after the status says offline.
    if (m_publisher.joinable()) m_publisher.join();
    {
        // Set only now, so the network thread keeps the connection up while the publisher
        // finishes.
        std::lock_guard lock(m_mutex);
        m_bStopNetwork = true;
    }
    m_wake.notify_all();
    if (m_network.joinable()) m_network.join();
    std::lock_guard lock(m_mutex);
    m_bStarted = false;
    m_state.bRunning = false;
    m_state.bConnected = false;
}

// Call it after the change is in the live configuration, or the snapshot may miss it. It only sets
// a flag, so many calls in a row cost one snapshot.
void CLiveFeed::Notify() {
    {
        std::lock_guard lock(m_mutex);
        m_bDirty = true;
    }
    m_wake.notify_all();
}

void CLiveFeed::NotifyResults(const std::vector<CMatchResult>& ended) {
    {
        std::lock_guard lock(m_mutex);
        m_bResultsDirty = true;
        m_ended.insert(m_ended.end(), ended.begin(), ended.end());
    }
    m_wake.notify_all();
}

CLiveFeedState CLiveFeed::GetState() const {
    std::lock_guard lock(m_mutex);
    return m_state;
}

// Called without m_mutex, so a sink may ask for GetState. Apart from the message in Start it runs
// on the network thread.
void CLiveFeed::Report(const std::string& message) {
    if (m_sink) m_sink(message);
}

std::string CLiveFeed::FullTopic(const std::string& topic) const {
    return m_strPrefix + "/" + topic;
}

// --- publisher thread ----------------------------------------------------------------------------

void CLiveFeed::PublishLoop() {
    CFeedVenue last;
    bool bHaveLast = false;
    CFeedLines lastLines;
    bool bHaveLines = false;
    Clock::time_point nextLines = Clock::now();
    Clock::time_point lastSnapshot{};
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait_until(lock, nextLines, [&] {
            return m_bStopPublisher || m_bDirty || m_bRepublish || m_bResultsDirty ||
                   (m_bConnected && m_nInFlight < kMaxInFlight &&
                    (!m_queue.Empty() || !m_endings.empty()));
        });
        if (m_bStopPublisher) return;
        if (m_bDirty && Clock::now() < lastSnapshot + kSnapshotGap) {
            m_wake.wait_until(lock, lastSnapshot + kSnapshotGap, [&] { return m_bStopPublisher; });
            if (m_bStopPublisher) return;
        }
        const bool bDirty = std::exchange(m_bDirty, false);
        if (bDirty) lastSnapshot = Clock::now();
        const bool bLinesDue = Clock::now() >= nextLines;
        if (bLinesDue) nextLines = Clock::now() + kLinesEvery;
        bool bResults = std::exchange(m_bResultsDirty, false);
        std::vector<CMatchResult> ended = std::exchange(m_ended, {});
        if (bDirty || bLinesDue || bResults) {
            lock.unlock();
            Collect(bDirty, bLinesDue, last, bHaveLast, lastLines, bHaveLines);
            // A new local day empties the results topic, also at a quiet venue.
            bResults = bResults || (bLinesDue && LocalDate(NowMs()) != m_strResultsDate);
            if (bResults || !ended.empty()) {
                if (!bHaveLast) {
                    last = TakeFeedVenue(m_live);
                    bHaveLast = true;
                }
                CollectResults(bResults, ended, last);
            }
            lock.lock();
        }
        if (std::exchange(m_bRepublish, false))
            for (const auto& [topic, payload] : m_current) m_queue.Put(topic, payload);
        SendWaiting();  // unlocks and locks again around each publish
    }
}

// Runs without m_mutex; takes it only to hand over what changed.
void CLiveFeed::Collect(bool bDirty, bool bLinesDue, CFeedVenue& last, bool& bHaveLast,
                        CFeedLines& lastLines, bool& bHaveLines) {
    // Filled without m_mutex, so encoding does not hold up Notify or the callbacks. An empty
    // payload stands for a topic to be cleared.
    std::vector<std::pair<std::string, std::string>> changed;
    if (bDirty) {
        CFeedVenue venue = TakeFeedVenue(m_live);
        // Names and the scoring system appear in every court's message.
        const bool all = !bHaveLast || venue.players != last.players ||
                         venue.nScoringSystem != last.nScoringSystem;
        // A court is encoded when names or scoring changed, when it is new, or when SameFeedCourt
        // tells it from the last snapshot.
        for (std::size_t i = 0; i < venue.positions.size(); ++i) {
            if (!all && i < last.positions.size() &&
                SameFeedCourt(venue.positions[i], last.positions[i]))
                continue;
            changed.emplace_back(FeedCourtTopic(static_cast<int>(i)),
                                 EncodeFeedCourt(venue, static_cast<int>(i)));
        }
        // Courts the venue no longer has: their retained messages are cleared.
        for (std::size_t i = venue.positions.size(); bHaveLast && i < last.positions.size(); ++i)
            changed.emplace_back(FeedCourtTopic(static_cast<int>(i)), std::string());
        if (!bHaveLast || venue.strHomeTeamName != last.strHomeTeamName ||
            venue.strVisitorTeamName != last.strVisitorTeamName ||
            venue.strHomeIndicator != last.strHomeIndicator ||
            venue.strVisitorIndicator != last.strVisitorIndicator ||
            venue.nHomeTeamScore != last.nHomeTeamScore ||
            venue.nVisitorTeamScore != last.nVisitorTeamScore)
            changed.emplace_back(kFeedTeamsTopic, EncodeFeedTeams(venue));
        last = std::move(venue);
        bHaveLast = true;
    }
    // Without a reader the lines topic is never published. The reader runs on the publisher thread
    // with no lock of the feed held.
    if (bLinesDue && m_linesReader) {
        CFeedLines lines = m_linesReader();
        if (!bHaveLines || !(lines == lastLines)) {
            changed.emplace_back(kFeedLinesTopic, EncodeFeedLines(lines));
            lastLines = std::move(lines);
            bHaveLines = true;
        }
    }
    if (changed.empty()) return;
    std::lock_guard lock(m_mutex);
    for (auto& [topic, payload] : changed) {
        // If the venue goes from 4 positions to 2, "court/3" and "court/4" leave m_current here,
        // so a later reconnect does not bring them back.
        if (payload.empty()) m_current.erase(topic);
        // Put gets a copy; the payload is moved into m_current only afterwards.
        m_queue.Put(topic, payload);
        if (!payload.empty()) m_current[topic] = std::move(payload);
    }
}

// Runs without m_mutex; takes it only to hand over the messages.
void CLiveFeed::CollectResults(bool bResults, const std::vector<CMatchResult>& ended,
                               const CFeedVenue& venue) {
    // Nothing until the results are read: an empty list would replace the day's on the broker.
    if (!m_pResults || m_pResults->Changes() == 0) return;
    std::string payload;
    if (bResults) {
        m_strResultsDate = LocalDate(NowMs());
        payload =
            EncodeFeedResults(m_strResultsDate, m_pResults->Day(m_strResultsDate), venue.players);
    }
    std::vector<std::string> endings;
    for (const CMatchResult& m : ended) endings.push_back(EncodeFeedMatchEnded(m, venue.players));
    std::lock_guard lock(m_mutex);
    if (bResults) {
        m_queue.Put(kFeedResultsTopic, payload);
        m_current[kFeedResultsTopic] = std::move(payload);
    }
    for (std::string& e : endings) {
        m_endings.push_back({kFeedMatchEndedTopic, std::move(e)});
        if (m_endings.size() > kMaxEndings) m_endings.pop_front();
    }
}

// Called and returns with m_mutex held; the library is called without it (its callbacks take
// it on the network thread).
void CLiveFeed::SendWaiting() {
    std::unique_lock lock(m_mutex, std::adopt_lock);
    while (m_bConnected && m_nInFlight < kMaxInFlight && !m_bStopPublisher) {
        // The retained state first; then the messages of the matches that ended, in order.
        std::optional<CFeedMessage> message = m_queue.Take();
        const bool retain = message.has_value();
        if (!message && !m_endings.empty()) {
            message = std::move(m_endings.front());
            m_endings.pop_front();
        }
        if (!message) break;
        ++m_nInFlight;
        lock.unlock();
        const std::string topic = FullTopic(message->strTopic);
        int rc = MOSQ_ERR_NO_CONN;
        {
            std::lock_guard client(m_clientMutex);
            if (m_client)
                rc = mosquitto_publish(m_client, nullptr, topic.c_str(),
                                       static_cast<int>(message->strPayload.size()),
                                       message->strPayload.data(), 1, retain);
        }
        lock.lock();
        // A message the library did not take is sent again with the whole venue after the
        // next connection.
        if (rc != MOSQ_ERR_SUCCESS && m_nInFlight > 0) --m_nInFlight;
    }
    lock.release();
}

// --- network thread ------------------------------------------------------------------------------

mosquitto* CLiveFeed::MakeClient(std::string* error) {
    mosquitto* m = MakeMqttClient(m_settings, this, error);
    if (!m) return nullptr;
    // Our own thread runs the library's loop; publish is called from the publisher thread.
    mosquitto_threaded_set(m, true);
    // The library's own limit matches ours, so what we hand over is not held back there while
    // newer states arrive.
    mosquitto_max_inflight_messages_set(m, kMaxInFlight);
    mosquitto_connect_callback_set(m, &CLiveFeed::OnConnect);
    mosquitto_disconnect_callback_set(m, &CLiveFeed::OnDisconnect);
    mosquitto_publish_callback_set(m, &CLiveFeed::OnPublish);
    const std::string status = FullTopic(kFeedStatusTopic);
    // The will travels in the connect request, so it must be set before connecting.
    const int rc = mosquitto_will_set(m, status.c_str(), static_cast<int>(m_strOffline.size()),
                                      m_strOffline.data(), 1, true);
    if (rc != MOSQ_ERR_SUCCESS) {
        *error =
            std::string("the MQTT library refused the last will (") + mosquitto_strerror(rc) + ")";
        // On failure the client is freed here; on success it belongs to the caller, and
        // RunConnection destroys it on every path.
        mosquitto_destroy(m);
        return nullptr;
    }
    return m;
}

void CLiveFeed::NetworkLoop() {
    auto retry = kFirstRetry;
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_bStopNetwork) return;
            // A reason from the previous attempt must not be reported for this one.
            m_strAttemptError.clear();
            ++m_state.nAttempts;
        }
        std::string error;
        mosquitto* client = MakeClient(&error);
        bool reached = false;
        if (client) {
            reached = RunConnection(client);
            std::lock_guard lock(m_mutex);
            error = m_strAttemptError;
        }
        // An attempt that got through starts the waits again at the shortest.
        if (reached) retry = kFirstRetry;
        std::unique_lock lock(m_mutex);
        if (m_bStopNetwork) return;
        // Failed takes m_mutex itself and calls the sink, so the lock is opened around it.
        lock.unlock();
        Failed(error.empty() ? "the connection ended" : error);
        lock.lock();
        // The predicate looks only at the stop flag, so a Notify does not shorten the wait.
        m_wake.wait_for(lock, retry, [&] { return m_bStopNetwork; });
        retry = std::min<std::chrono::milliseconds>(retry * 2, kLongestRetry);
    }
}

// Drives one client from connect to destruction and returns whether the broker ever accepted it.
// The caller must not use the client afterwards.
bool CLiveFeed::RunConnection(mosquitto* client) {
    bool reached = false;
    // This only begins the connection; the broker's answer comes later through OnConnect, called
    // from mosquitto_loop.
    int rc = mosquitto_connect_async(client, m_settings.strHost.c_str(), m_settings.nPort,
                                     kKeepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS) {
        // Copied at once, before other calls can change errno.
        const int err = errno;
        std::lock_guard lock(m_mutex);
        m_strAttemptError = MqttErrorText(rc, err);
        mosquitto_destroy(client);
        return false;
    }
    {
        std::lock_guard lock(m_clientMutex);
        m_client = client;
    }
    const Clock::time_point started = Clock::now();
    Clock::time_point offlineDeadline{};
    bool offlineSent = false, disconnecting = false;
    for (;;) {
        // Waits up to 100 ms, which is how soon a stop is noticed. The callbacks run inside this
        // call and lock m_mutex, so it must not be held here.
        rc = mosquitto_loop(client, 100, 1);
        const int err = errno;
        std::unique_lock lock(m_mutex);
        reached = reached || m_bConnected;
        if (rc != MOSQ_ERR_SUCCESS) {
            // A refusal noted by OnConnect says more than the loop's error code and is kept. After
            // our own disconnect the error is the expected end.
            if (!disconnecting && m_strAttemptError.empty())
                m_strAttemptError = MqttErrorText(rc, err);
            break;
        }
        // Applies only until this client has been connected once; after that the library's
        // keep-alive finds a dead line.
        if (!m_bConnected && !reached && Clock::now() - started > kConnectTimeout) {
            m_strAttemptError = "the broker did not answer";
            break;
        }
        if (m_bStopNetwork && !disconnecting) {
            if (!offlineSent && m_bConnected) {
                // A clean end: the broker drops the last will, so say it ourselves.
                offlineSent = true;
                m_bOfflineAcked = false;
                offlineDeadline = Clock::now() + kOfflineWait;
                lock.unlock();
                int mid = -1;
                const std::string status = FullTopic(kFeedStatusTopic);
                mosquitto_publish(client, &mid, status.c_str(),
                                  static_cast<int>(m_strOffline.size()), m_strOffline.data(), 1,
                                  true);
                lock.lock();
                // In time although set after the publish: acknowledgements are handled in
                // mosquitto_loop, on this same thread.
                m_nOfflineMid = mid;
            }
            // Without a connection there is nothing to say, so it disconnects at once; otherwise
            // after the acknowledgement or when kOfflineWait is over. The error check above then
            // ends the loop.
            if (!offlineSent || m_bOfflineAcked || Clock::now() >= offlineDeadline) {
                disconnecting = true;
                lock.unlock();
                mosquitto_disconnect(client);
            }
        }
    }
    {
        std::lock_guard lock(m_clientMutex);
        // Waits for a publish in progress and keeps later ones off the client, so it has to come
        // before the destroy.
        m_client = nullptr;
    }
    mosquitto_destroy(client);
    std::lock_guard lock(m_mutex);
    m_bConnected = false;
    m_state.bConnected = false;
    // Acknowledgements still owed by this client will not come; left counted, they would block
    // slots on the next connection.
    m_nInFlight = 0;
    m_nOfflineMid = -1;
    if (reached) m_bLost = true;
    return reached;
}

void CLiveFeed::Failed(const std::string& reason) {
    std::string message;
    {
        std::lock_guard lock(m_mutex);
        // Kept up to date even when the message below is held back.
        m_state.strLastError = reason;
        // One message per outage: after a loss the operator has been told that the feed
        // reconnects; before the first connection each new reason is told once (a refused
        // password is told once, not at every retry).
        if (!m_strReported.empty() && (m_bLost || reason == m_strReported)) return;
        m_strReported = reason;
        message = m_bLost ? "Live feed: lost the connection to the broker at " + m_strBroker +
                                " (" + reason + "); reconnecting, the venue runs on."
                          : "Live feed: cannot connect to the broker at " + m_strBroker + ": " +
                                reason + ". Trying again; the venue runs on.";
    }
    Report(message);
}

// On a refusal only the reason is stored; the network thread reports it once the attempt has
// ended.
void CLiveFeed::OnConnect(mosquitto*, void* self, int rc) {
    auto* feed = static_cast<CLiveFeed*>(self);
    std::string message;
    {
        std::lock_guard lock(feed->m_mutex);
        if (rc != 0) {
            feed->m_strAttemptError = MqttRefusedText(rc);
            return;
        }
        feed->m_bConnected = true;
        // The publisher queues all of m_current on its next round, which also covers messages lost
        // with the old connection.
        feed->m_bRepublish = true;
        feed->m_nInFlight = 0;
        feed->m_state.bConnected = true;
        feed->m_state.strLastError.clear();
        ++feed->m_state.nConnections;
        message = feed->m_bEverConnected
                      ? "Live feed: connected to the broker at " + feed->m_strBroker + " again."
                      : "Live feed: connected to the broker at " + feed->m_strBroker +
                            ", publishing under " + feed->m_strPrefix + "/.";
        feed->m_bEverConnected = true;
        feed->m_bLost = false;
        // The next outage is then reported even if its reason is the same as before.
        feed->m_strReported.clear();
    }
    feed->m_wake.notify_all();
    feed->Report(message);
}

// Stops further publishing; the count and the client are cleaned up by RunConnection when its loop
// ends.
void CLiveFeed::OnDisconnect(mosquitto*, void* self, int) {
    auto* feed = static_cast<CLiveFeed*>(self);
    std::lock_guard lock(feed->m_mutex);
    feed->m_bConnected = false;
    feed->m_state.bConnected = false;
}

// With QoS 1 this comes when the broker has acknowledged the message.
void CLiveFeed::OnPublish(mosquitto*, void* self, int mid) {
    auto* feed = static_cast<CLiveFeed*>(self);
    {
        std::lock_guard lock(feed->m_mutex);
        // The final status was never counted in m_nInFlight, so it must not free a slot.
        if (mid == feed->m_nOfflineMid) {
            feed->m_bOfflineAcked = true;
        } else if (feed->m_nInFlight > 0) {
            --feed->m_nInFlight;
        }
        ++feed->m_state.nSent;
    }
    // A slot may be free now, and the publisher could be waiting for one.
    feed->m_wake.notify_all();
}
