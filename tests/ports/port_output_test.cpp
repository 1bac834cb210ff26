// A running output against a recording driver library: opening and closing, the redraw timers,
// the flash loop and its end, and Close in the middle of a flash.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "config/configuration.h"
#include "outputs/output_types.h"
#include "outputs/recording_mdp.h"
#include "outputs/venue.h"
#include "platform/thread.h"
#include "ports/port_output_clock.h"
#include "support/bounded_wait.h"
#include "support/output_time.h"

using namespace std::chrono_literals;

namespace {
template <typename Pred>
bool WaitUntil(Pred pred, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

CZelTenPortOutput MakeOutput(int type, int port, int teamSize = 0, int playerSize = 0) {
    CZelTenPortOutput out;
    PortSettings s;
    s.nKind = kPortSerial;
    s.nPort = port;
    s.strName = "/dev/null-" + std::to_string(port);
    out.SetSettings(s);
    out.SetOutputType(type);
    out.SetTeamTNMCSize(teamSize);
    out.SetPlayerTNMCSize(playerSize);
    return out;
}

// A venue with court 1 at 30-15 on position 0 (Brenmoor controllers: item 1 flashes the game),
// the recording library and a clock at 12:05:09.
struct OutputVenue : TestVenue {
    RecordingMdp lib;
    FixedClock clock;
    OutputVenue() {
        clock.now = CLocalTime{2026, 12, 18, 12, 5, 9};
        cfg.SetDriverLibrary(&lib);
        cfg.SetClock(&clock);
        cfg.SetControllerType(kControllerBrenmoor);
        Positions(2);
        Court(0, 1).SetHomeGame(30);
        At(0).SetVisitorGame(15);
    }
    ~OutputVenue() { ports.CloseAll(); }
    // Adds the outputs first (the list must not grow under running ports), then opens them.
    std::vector<CZelTenPortOutput*> Open(const std::vector<CZelTenPortOutput>& outputs) {
        for (const CZelTenPortOutput& o : outputs) cfg.SetOutput(-1, o);
        std::vector<CZelTenPortOutput*> open;
        for (int i = 0; i < cfg.GetNumOutputs(); ++i) {
            CZelTenPortOutput* p = cfg.GetOutputPtr(i);
            p->SetLiveConfiguration(&cfg);
            EXPECT_TRUE(p->Open()) << i;
            open.push_back(p);
        }
        return open;
    }
    // Pictures with court 1's home game digits dark (at digit 0 on Brenmoor outdoor, 16 on
    // Zorrin): what a flash-phase pass of item 1 writes.
    int DarkGamePictures(int port, std::size_t digit) const {
        int n = 0;
        for (const std::string& t : lib.DigitTexts(port, 11))
            if (t.substr(digit, 2) == "  ") ++n;
        return n;
    }
};

std::vector<std::string> Heads(const std::vector<MdpCall>& calls) {
    std::vector<std::string> heads;
    for (const MdpCall& c : calls) heads.push_back(c.Head());
    return heads;
}
}  // namespace

TEST(PortOutput, OpenNeedsTheLiveConfiguration) {
    CZelTenPortOutput out = MakeOutput(kOutputMdpBrenmoor, 4);
    EXPECT_FALSE(out.Open());
    EXPECT_FALSE(out.Signal(0, 1));
}

TEST(PortOutput, AnRtdOutputWhoseLineDoesNotOpenStaysClosed) {
    OutputVenue v;
    v.cfg.SetOutput(-1, MakeOutput(kOutputRtd, 4));  // no such device
    CZelTenPortOutput* out = v.cfg.GetOutputPtr(0);
    out->SetLiveConfiguration(&v.cfg);
    EXPECT_FALSE(out->Open());
    EXPECT_FALSE(out->IsOpen());
    EXPECT_FALSE(out->Close());
    EXPECT_TRUE(v.lib.Calls().empty());
}

TEST(PortOutput, OpenDeclaresTheDriversOfEachLayoutAndCloseEndsTheConnection) {
    struct Case {
        int type, teamSize, playerSize;
        std::vector<std::string> opened;
    } cases[] = {
        {kOutputMdpStandard,
         0,
         1,
         {"DefinePort", "OpenComm", "AddDrivers 11 8 16 0", "AddDrivers 20 1 16 1",
          "AddDrivers 221 8 64 1", "AddDrivers 230 1 96 1", "AddDrivers 254 1 16 1",
          "SetTOD 20 1 1 12 5 9"}},
        // A size other than 0 and 1 declares no message centre.
        {kOutputMdpStandard,
         2,
         0,
         {"DefinePort", "OpenComm", "AddDrivers 11 8 16 0", "AddDrivers 20 1 16 1",
          "AddDrivers 221 8 96 1", "AddDrivers 254 1 16 1", "SetTOD 20 1 1 12 5 9"}},
        {kOutputMdpBrenmoor, 0, 0, {"DefinePort", "OpenComm", "AddDrivers 11 6 16 0"}},
        {kOutputMdpZorrin, 0, 0, {"DefinePort", "OpenComm", "AddDrivers 11 5 16 0"}},
    };
    for (const Case& c : cases) {
        OutputVenue v;
        CZelTenPortOutput* out = v.Open({MakeOutput(c.type, 9, c.teamSize, c.playerSize)})[0];
        std::vector<MdpCall> calls = v.lib.Calls();
        calls.resize(std::min(calls.size(), c.opened.size()));
        EXPECT_EQ(Heads(calls), c.opened) << c.type;
        for (const MdpCall& call : calls) EXPECT_EQ(call.port, 9);
        EXPECT_FALSE(out->Open()) << "a running output does not open twice";
        EXPECT_TRUE(out->Close()) << c.type;
        EXPECT_EQ(v.lib.Calls().back().Head(), "CloseComm");
        const std::size_t after = v.lib.Calls().size();
        EXPECT_FALSE(out->Close()) << "nothing left to close";
        EXPECT_EQ(v.lib.Calls().size(), after);
    }
}

TEST(PortOutput, AFailedOpenClosesWhatItOpenedAndStartsNoThread) {
    struct Case {
        const char* failing;
        bool opens;
        bool closes;
    } cases[] = {
        {"DefinePort", false, false},
        {"OpenComm", false, false},
        {"AddDrivers 20 1 16 1", false, true},
        {"AddDrivers 221 8 96 1", false, true},
        {"SetTOD 20 1 1 12 5 9", false, true},
        {"AddDrivers 254 1 16 1", true, false},  // this driver is optional
    };
    // All cases side by side, so that one wait shows that none of them started a worker.
    std::vector<std::unique_ptr<OutputVenue>> venues;
    std::vector<std::size_t> callsAfterOpen;
    for (const Case& c : cases) {
        OutputVenue& v = *venues.emplace_back(std::make_unique<OutputVenue>());
        const std::string failing = c.failing;
        v.lib.fail = [failing](const MdpCall& call) { return call.Head() == failing; };
        v.cfg.SetOutput(-1, MakeOutput(kOutputMdpStandard, 3));
        CZelTenPortOutput* out = v.cfg.GetOutputPtr(0);
        out->SetLiveConfiguration(&v.cfg);
        EXPECT_EQ(out->Open(), c.opens ? TRUE : FALSE) << c.failing;
        const std::vector<MdpCall> calls = v.lib.Calls();
        int closes = 0;
        for (const MdpCall& call : calls) closes += call.fn == "CloseComm";
        EXPECT_EQ(closes, c.closes ? 1 : 0) << c.failing;
        callsAfterOpen.push_back(calls.size());
    }
    // The outputs that opened redraw within a second; by then a worker of one that did not open
    // would have drawn too.
    for (std::size_t i = 0; i < venues.size(); ++i) {
        if (cases[i].opens) {
            EXPECT_TRUE(
                WaitUntil([&] { return venues[i]->lib.Calls().size() > callsAfterOpen[i]; }, 20s))
                << cases[i].failing;
        }
    }
    for (std::size_t i = 0; i < venues.size(); ++i) {
        if (!cases[i].opens) {
            EXPECT_EQ(venues[i]->lib.Calls().size(), callsAfterOpen[i]) << cases[i].failing;
        }
    }
}

TEST(PortOutput, AWorkerThatCannotBeStartedIsAFailedOpenWithItsReason) {
    OutputVenue v;
    v.cfg.SetOutput(-1, MakeOutput(kOutputMdpZorrin, 5));
    CZelTenPortOutput* out = v.cfg.GetOutputPtr(0);
    out->SetLiveConfiguration(&v.cfg);
    const std::size_t stack = EngineThreadStack();
    SetEngineThreadStack(1024);  // below the least stack the system gives a thread
    const BOOL opened = out->Open();
    SetEngineThreadStack(stack);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(out->IsRunning());
    EXPECT_EQ(out->GetLastOpenError().rfind("no thread could be started: ", 0), 0u)
        << out->GetLastOpenError();
    // The driver connection it had opened is closed again.
    EXPECT_EQ(Heads(v.lib.Calls()).back(), "CloseComm");
    EXPECT_TRUE(out->Open());
}

TEST(PortOutput, StandardLayoutRedrawsEverySecondOutdoorLayoutsOnlyWhenSignalled) {
    OutputVenue v;
    v.Open({MakeOutput(kOutputMdpStandard, 1), MakeOutput(kOutputMdpBrenmoor, 2),
            MakeOutput(kOutputMdpZorrin, 3)});
    EXPECT_TRUE(WaitUntil([&] { return v.lib.DigitTexts(1, 11).size() >= 3; }, 20s));
    // The outdoor layouts are drawn once when they open (declaring blanked the drivers), and
    // then not on the timer.
    EXPECT_EQ(v.lib.DigitTexts(2, 11).size(), 1u);
    EXPECT_EQ(v.lib.DigitTexts(3, 11).size(), 1u);
    // Passes work on snapshots: the copies they drop never close the live connection.
    for (const MdpCall& c : v.lib.Calls()) EXPECT_NE(c.fn, "CloseComm");

    v.cfg.SignalOutputs(0, 2);
    EXPECT_TRUE(WaitUntil([&] { return v.lib.DigitTexts(3, 11).size() > 1; }, 20s));
    EXPECT_TRUE(WaitUntil([&] { return v.lib.DigitTexts(2, 11).size() > 1; }, 20s));
}

TEST(PortOutput, ASignalledItemFlashesThreeTimesOnEachOutputAndStops) {
    OutputVenue v;
    v.Open({MakeOutput(kOutputMdpBrenmoor, 1), MakeOutput(kOutputMdpZorrin, 2)});
    v.cfg.SignalOutputs(0, 1);
    EXPECT_EQ(v.cfg.GetDsplyPosition(0).GetFlashItem(), 1);
    ASSERT_TRUE(WaitUntil([&] { return v.cfg.GetDsplyPosition(0).GetFlashItem() == 0; }, 10s));
    EXPECT_EQ(v.cfg.GetDsplyPosition(0).GetFlashCount(), 0);
    // The picture drawn at open, then every flash-phase picture followed by a normal one: both
    // loops end after their normal pass.
    EXPECT_TRUE(WaitUntil(
        [&] { return v.lib.DigitTexts(1, 11).size() >= 7 && v.lib.DigitTexts(2, 11).size() >= 7; },
        20s));
    // The outdoor layouts are then not drawn again.
    const std::size_t calls = v.lib.Calls().size();
    EXPECT_TRUE(StaysFalseFor(1500ms, [&] { return v.lib.Calls().size() != calls; }));
    EXPECT_EQ(v.DarkGamePictures(1, 0), 3);
    EXPECT_EQ(v.DarkGamePictures(2, 16), 3);
    EXPECT_EQ(v.lib.DigitTexts(1, 11).size(), 7u);
    EXPECT_EQ(v.lib.DigitTexts(2, 11).size(), 7u);
}

TEST(PortOutput, FlashItemZeroRunsOneTurnOfTheLoop) {
    OutputVenue v;
    v.Open({MakeOutput(kOutputMdpZorrin, 5)});
    EXPECT_TRUE(v.cfg.GetOutputPtr(0)->Signal(1, 0));
    // The picture drawn at open, then one turn: a flash-phase and a normal picture.
    EXPECT_TRUE(WaitUntil([&] { return v.lib.DigitTexts(5, 11).size() >= 3; }, 20s));
    EXPECT_TRUE(StaysFalseFor(1500ms, [&] { return v.lib.DigitTexts(5, 11).size() != 3; }));
}

TEST(PortOutput, SignalOutsideTheListChangesNothing) {
    OutputVenue v;
    v.Open({MakeOutput(kOutputMdpZorrin, 5)});
    CZelTenPortOutput* out = v.cfg.GetOutputPtr(0);
    EXPECT_FALSE(out->Signal(2, 3));
    EXPECT_FALSE(out->Signal(-1, 3));
    EXPECT_EQ(CZelTenConfiguration::DefaultDsplyPosition().GetFlashItem(), 0);
    // Only the picture drawn at open.
    EXPECT_TRUE(WaitUntil([&] { return !v.lib.DigitTexts(5, 11).empty(); }, 20s));
    EXPECT_TRUE(StaysFalseFor(1200ms, [&] { return v.lib.DigitTexts(5, 11).size() != 1; }));
}

TEST(PortOutput, CloseCutsAFlashLoopShort) {
    // The flash's steps wait for a time that stands still: Close comes in the middle of the
    // loop, after its first flash-phase picture.
    ManualTime time;
    OutputVenue v;
    CZelTenPortOutput* out = v.Open({MakeOutput(kOutputMdpBrenmoor, 1)})[0];
    ASSERT_TRUE(WaitUntil([&] { return v.lib.DigitTexts(1, 11).size() == 1; }, 20s));
    out->Signal(0, 1);
    ASSERT_TRUE(WaitUntil([&] { return v.DarkGamePictures(1, 0) == 1; }, 20s));
    BOOL closed = FALSE;
    EXPECT_TRUE(FinishesWithin(kCompletesBound, [&] { closed = out->Close(); }));
    EXPECT_TRUE(closed);
    EXPECT_EQ(v.cfg.GetDsplyPosition(0).GetFlashItem(), 1);  // the loop was cut short
    const std::size_t calls = v.lib.Calls().size();
    time.Advance(1000ms);
    EXPECT_TRUE(StaysFalseFor(800ms, [&] { return v.lib.Calls().size() != calls; }));
}

// A flash ends after three flash-phase passes of every output that draws: outputs in the list
// that never run (one whose open failed or was refused, one of a type without a layout, one
// closed again) count nothing, and the flash lasts as long as with the drawing output alone.
TEST(PortOutput, AFlashEndsAfterThreePassesOfEachOutputThatDraws) {
    enum class Other { kNeverOpened, kUnknownType, kClosed };
    for (const Other other : {Other::kNeverOpened, Other::kUnknownType, Other::kClosed}) {
        SCOPED_TRACE("case " + std::to_string(static_cast<int>(other)));
        ManualTime time;
        OutputVenue v;
        v.cfg.SetOutput(-1, MakeOutput(kOutputMdpZorrin, 1));
        v.cfg.SetOutput(-1, MakeOutput(other == Other::kUnknownType ? 9 : kOutputMdpZorrin, 2));
        for (int i = 0; i < 2; ++i) v.cfg.GetOutputPtr(i)->SetLiveConfiguration(&v.cfg);
        ASSERT_TRUE(v.cfg.GetOutputPtr(0)->Open());
        if (other != Other::kNeverOpened) {
            ASSERT_TRUE(v.cfg.GetOutputPtr(1)->Open());
        }
        if (other == Other::kClosed) {
            ASSERT_TRUE(WaitUntil([&] { return v.lib.DigitTexts(2, 11).size() == 1; }, 20s));
            v.cfg.GetOutputPtr(1)->Close();
        }
        EXPECT_FALSE(v.cfg.GetOutputPtr(1)->DrawsPictures());
        EXPECT_TRUE(v.cfg.GetOutputPtr(0)->DrawsPictures());
        ASSERT_TRUE(WaitUntil([&] { return v.lib.DigitTexts(1, 11).size() == 1; }, 20s));
        v.cfg.SignalOutputs(0, 1);
        ASSERT_TRUE(WaitUntil([&] { return v.lib.DigitTexts(1, 11).size() == 2; }, 20s));
        // Step by step: each step of the loop draws one picture, until the item has ended.
        for (int step = 0; step < 20 && v.cfg.GetDsplyPosition(0).GetFlashItem() != 0; ++step) {
            const std::size_t drawn = v.lib.DigitTexts(1, 11).size();
            time.Advance(333ms);
            ASSERT_TRUE(WaitUntil([&] { return v.lib.DigitTexts(1, 11).size() > drawn; }, 20s));
        }
        EXPECT_EQ(v.cfg.GetDsplyPosition(0).GetFlashItem(), 0);
        EXPECT_EQ(v.DarkGamePictures(1, 16), 3);
        v.ports.CloseAll();
    }
}

// The standard layout's drivers want 1 ms between the time text and the segment writes: the
// rest of the pass waits on the schedule, not on the clock's thread, so that another output's
// pass comes in between. Here the time stands still until the test moves it: both outputs have
// written their digits and time texts before either writes a segment. A flash signalled while the
// rests still wait is drawn at once all the same, and its own rest replaces the older one.
TEST(PortOutput, TheStandardLayoutsPauseHoldsUpNoOtherOutput) {
    ManualTime time;
    OutputVenue v;
    v.Open({MakeOutput(kOutputMdpStandard, 1), MakeOutput(kOutputMdpStandard, 2)});
    auto count = [&](const std::string& head, int port) {
        int n = 0;
        for (const MdpCall& c : v.lib.Calls()) n += c.port == port && c.Head() == head;
        return n;
    };
    auto both = [&](const std::string& head, int n) {
        return count(head, 1) == n && count(head, 2) == n;
    };
    // The pictures drawn at open: digits and time texts, no segment yet.
    ASSERT_TRUE(WaitUntil([&] { return both("SetDigitString 20 1", 1); }, 20s));
    EXPECT_TRUE(both("SetSegment 20 3 7 1", 0));

    v.cfg.SignalOutputs(0, 1);
    ASSERT_TRUE(WaitUntil([&] { return both("SetDigitString 20 1", 2); }, 20s));
    EXPECT_TRUE(both("SetSegment 20 3 7 1", 0))
        << "a pass slept between its time text and its segments";
    time.Advance(1ms);
    ASSERT_TRUE(WaitUntil([&] { return both("SetDigitString 254 1", 1); }, 20s));
    // Each output: the picture at open, then the flash picture with its rest, in the drivers'
    // order; the rest of the picture at open was not written after the flash.
    for (int port : {1, 2}) {
        std::vector<std::string> heads;
        for (const MdpCall& c : v.lib.Calls())
            if (c.port == port && c.fn != "SetMatrixString" && c.fn.rfind("Set", 0) == 0 &&
                c.fn != "SetTOD")
                heads.push_back(c.Head());
        EXPECT_EQ(heads, (std::vector<std::string>{"SetDigitString 11 1", "SetDigitString 20 1",
                                                   "SetDigitString 11 1", "SetDigitString 20 1",
                                                   "SetSegment 20 3 7 1", "SetSegment 20 4 7 1",
                                                   "SetDigitString 254 1"}))
            << port;
    }
    EXPECT_EQ(v.lib.DigitTexts(1, 11).back().substr(0, 2), "  ");  // the flash phase
}

TEST(PortOutput, NothingIsDrawnAfterTheSwitchOffOfARunningOutput) {
    OutputVenue v;
    const std::vector<CZelTenPortOutput*> out = v.Open({MakeOutput(kOutputMdpStandard, 6)});
    ASSERT_TRUE(WaitUntil([&] { return v.lib.DigitTexts(6, 11).size() >= 1; }, 20s));
    out[0]->Signal(0, 1);  // a flash going on when the program ends
    v.ports.ShutDownDirectOutputs();
    // The redraws every second and the flash loop would otherwise go on until Close.
    auto drawnAfterOff = [&] {
        const std::vector<MdpCall> calls = v.lib.Calls();
        std::size_t off = calls.size();
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i].fn == "SetAllDriversOff") off = i;
        if (off == calls.size()) return true;  // no switch-off at all
        for (std::size_t i = off + 1; i < calls.size(); ++i)
            if (calls[i].fn != "CreateLog") return true;
        return false;
    };
    EXPECT_TRUE(StaysFalseFor(1500ms, drawnAfterOff));
    EXPECT_TRUE(out[0]->IsRunning());  // still open until Close
    EXPECT_TRUE(out[0]->Close());
    EXPECT_FALSE(out[0]->IsRunning());
}

// The outputs that drew in each round of the clock's thread, as the clock tells its watch; set
// for the life of the object.
class RoundsSeen : public IOutputRoundWatch {
  public:
    RoundsSeen() { OutputClock::Instance().SetRoundWatch(this); }
    ~RoundsSeen() override { OutputClock::Instance().SetRoundWatch(nullptr); }
    void RoundDrawn(int nOutputs) override {
        std::lock_guard lock(m_mutex);
        m_rounds.push_back(nOutputs);
    }
    std::vector<int> Rounds() const {
        std::lock_guard lock(m_mutex);
        return m_rounds;
    }
    std::size_t Count() const { return Rounds().size(); }

  private:
    mutable std::mutex m_mutex;
    std::vector<int> m_rounds;
};

// Every output redraws on the same tick and flashes on the same steps: once the outputs have
// drawn their first second, each round of the output thread draws all of them, one wake a second
// (and one a flash step) for the whole venue instead of one per output.
TEST(PortOutput, AllOutputsDrawInOneRoundPerTickAndPerFlashStep) {
    RoundsSeen seen;
    OutputVenue v;
    v.Open({MakeOutput(kOutputMdpStandard, 1), MakeOutput(kOutputMdpStandard, 2),
            MakeOutput(kOutputMdpStandard, 3), MakeOutput(kOutputMdpStandard, 4)});
    // Outputs opened on both sides of a tick fall in step after their first redraw: once a round
    // has drawn all four, every round after it does. (How the opens group into rounds, and
    // whether they straddle a tick, is the machine's timing.)
    auto firstWhole = [](const std::vector<int>& r) { return std::find(r.begin(), r.end(), 4); };
    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::vector<int> r = seen.Rounds();
            return r.size() >= 5 && r.end() - firstWhole(r) >= 3;
        },
        30s));
    std::vector<int> rounds = seen.Rounds();
    const std::vector<int> inStep(firstWhole(rounds), rounds.cend());
    EXPECT_EQ(inStep, std::vector<int>(inStep.size(), 4));
    for (int port = 1; port <= 4; ++port) EXPECT_GE(v.lib.DigitTexts(port, 11).size(), 4u);

    // Signalled together right after a tick's round: three turns of a flash-phase and a normal
    // round, then the tick's rounds again, each with all four outputs.
    const std::size_t before = seen.Count();
    ASSERT_TRUE(WaitUntil([&] { return seen.Count() > before; }, 10s));
    const std::size_t signalled = seen.Count();
    v.cfg.SignalOutputs(0, 1);
    ASSERT_TRUE(WaitUntil([&] { return seen.Count() >= signalled + 7; }, 30s));
    EXPECT_EQ(v.cfg.GetDsplyPosition(0).GetFlashItem(), 0);
    rounds = seen.Rounds();
    EXPECT_EQ(std::vector<int>(rounds.end() - 7, rounds.end()), std::vector<int>(7, 4));
}

TEST(PortOutput, AllDriversOffSwitchesThePortsDriversOff) {
    OutputVenue v;
    v.cfg.SetOutput(-1, MakeOutput(kOutputMdpStandard, 6));
    v.cfg.GetOutputPtr(0)->SetLiveConfiguration(&v.cfg);
    v.ports.ShutDownDirectOutputs();
    const std::vector<std::string> heads = Heads(v.lib.Calls());
    EXPECT_EQ(heads, (std::vector<std::string>{"SetAllDriversOff", "CreateLog 0"}));
    EXPECT_EQ(v.lib.Calls()[0].port, 6);
}
