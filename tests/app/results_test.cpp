// The match results of a running venue are worked out on the history's writer thread: a results
// listener that does not return holds up neither the court messages nor their saves, and once it
// returns the results have caught up with every press.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "engine_fixture.h"
#include "history/match_results_live.h"
#include "support/pty_pair.h"
#include "support/venue_support.h"

namespace {
using venue::OneCourtOnALine;
using venue::SwitchFrame;
using venue::WaitUntil;

class LiveResults : public EngineTest {};

// Keeps the thread that calls it until released.
class Gate {
  public:
    void Pass() {
        std::unique_lock lock(m_mutex);
        ++m_nWaiting;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_bOpen; });
    }
    bool WaitForCaller() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_nWaiting > 0; });
    }
    void Open() {
        std::lock_guard lock(m_mutex);
        m_bOpen = true;
        m_changed.notify_all();
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_nWaiting = 0;
    bool m_bOpen = false;
};

TEST_F(LiveResults, AListenerThatHoldsTheResultsHoldsUpNoCourtMessage) {
    PtyPair line;
    ASSERT_TRUE(line.Ok());
    WriteVenue([&](CZelTenConfiguration& c) { OneCourtOnALine(c, line.SlavePath()); });
    Engine& engine = MakeEngine();
    ASSERT_TRUE(engine.Start());
    CMatchResultsLive& results = engine.GetHistory()->GetResults();
    Gate gate;
    const int id = results.AddListener([&](const std::vector<CMatchResult>&) { gate.Pass(); });
    // Opened whatever happens, so that the engine can stop its history.
    struct Opener {
        Gate& gate;
        ~Opener() { gate.Open(); }
    } opener{gate};

    // Orvale controller 1, item set 1: switch 3 gives the home side a game. The first begins a
    // match, and the listener keeps the history's writer.
    ASSERT_TRUE(line.Send(SwitchFrame(3)));
    ASSERT_TRUE(gate.WaitForCaller());
    for (int n = 0; n < 5; ++n) ASSERT_TRUE(line.Send(SwitchFrame(3)));
    CZelTenConfiguration& live = engine.GetConfiguration();
    ASSERT_TRUE(WaitUntil([&] { return live.GetCourtMessagesCommitted() == 6; }));
    EXPECT_EQ(live.GetDsplyPosition(0).GetHomeSetScore(0), 5);
    CZelTenConfiguration saved;
    saved.SetDataDirectory(Dir());
    ASSERT_TRUE(saved.LoadFromFile());
    EXPECT_EQ(saved.GetDsplyPosition(0).GetHomeSetScore(0), 5);

    gate.Open();
    engine.GetHistory()->Flush();
    using namespace std::chrono;
    const std::vector<CMatchResult> today = results.Day(
        LocalDate(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count()));
    results.RemoveListener(id);
    ASSERT_EQ(today.size(), 1u);
    EXPECT_EQ(today[0].homeSets[0], 5);
    EXPECT_EQ(today[0].end, EMatchEnd::kPlaying);
    engine.Stop();
}
}  // namespace
