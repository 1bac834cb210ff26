// Inputs opened on pseudo-terminals: switch frames written on the far side, split at random and
// mixed with garbage, change the live configuration, save it and refresh once per chunk (the
// commit thread may take several chunks into one save); and the batches of one chunk.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>

#include "devices/console_frame.h"
#include "inputs/input_line.h"
#include "inputs/input_log.h"
#include "support/bounded_wait.h"

namespace {

class InputPort : public InputLineFixture {
  protected:
    static int Sw(int offset, int button) { return 4 * offset + button; }
    Bytes ReadLog() const {
        for (const auto& entry : std::filesystem::directory_iterator(m_dir)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("Input.") && name.ends_with(".LOG")) {
                std::ifstream in(entry.path(), std::ios::binary);
                return Bytes(std::istreambuf_iterator<char>(in), {});
            }
        }
        return {};
    }
};

TEST_F(InputPort, BrenmoorControllerPlaysOverTheLine) {
    m_config.SetControllerType(kControllerBrenmoor);
    // The first output drives the scoreboards directly in the standard layout (so the serve item
    // is offered); it has no line and stays closed, but is signalled.
    CZelTenPortOutput output;
    output.SetOutputType(kOutputMdpStandard);
    m_config.SetOutput(-1, output);
    AddDsplyPositions({{1, true}, {2, true}, {2, false}});
    PtyPair& line = AddInput(kInputSwitch, 1, 2);
    OpenAll();
    const int k = 1;  // controller 2

    const int points[] = {3, 3, 4, 3, 3};  // home 15, 30, visitor 15, home 40, game
    const int homeCodes[] = {15, 30, 30, 40, 0};
    const int visitorCodes[] = {0, 0, 15, 15, 15};
    for (int i = 0; i < 5; ++i) {
        Apply(line, SwitchFrame(Sw(k, points[i])));
        EXPECT_EQ(Dp(1).GetHomeGame(), homeCodes[i]) << i;
        EXPECT_EQ(Dp(1).GetVisitorGame(), visitorCodes[i]) << i;
        ExpectSaved();
    }

    Apply(line, SwitchFrame(Sw(k, 1)));  // item 2: set 1
    EXPECT_EQ(Dp(1).GetSelectedItem(), 2);
    EXPECT_EQ(Dp(1).GetFlashItem(), 2);
    Apply(line, SwitchFrame(Sw(k, 3)));  // the game is given
    EXPECT_EQ(Dp(1).GetHomeSetScore(0), 0);
    EXPECT_EQ(Dp(1).GetVisitorGame(), 0);
    ExpectSaved();

    for (int i = 0; i < 3; ++i) Apply(line, SwitchFrame(Sw(k, 1)));
    EXPECT_EQ(Dp(1).GetSelectedItem(), 5);  // the serve
    Apply(line, SwitchFrame(Sw(k, 4)));
    EXPECT_TRUE(Dp(1).GetVisitorServe());

    // A frame that fails its check, then page 2 and a team score.
    Bytes bad = SwitchFrame(Sw(k, 2));
    bad[6] = 0x16;
    Apply(line, Concat({bad, SwitchFrame(Sw(k, 2))}));
    EXPECT_EQ(Dp(1).GetControllerPage(), 2);
    EXPECT_EQ(Dp(1).GetFlashItem(), 6);
    Apply(line, SwitchFrame(Sw(k, 3)));
    EXPECT_EQ(m_config.GetHomeTeamScore(), 1);
    ExpectSaved();

    // The move to the next display position of controller 2.
    Apply(line, SwitchFrame(Sw(k, 1)));
    EXPECT_FALSE(Dp(1).GetEnabled());
    EXPECT_TRUE(Dp(2).GetEnabled());
    EXPECT_EQ(Dp(2).GetControllerPage(), 1);
    EXPECT_EQ(Dp(2).GetFlashItem(), 1);
    Apply(line, SwitchFrame(Sw(k, 3)));
    EXPECT_EQ(Dp(2).GetHomeGame(), 15);
    EXPECT_EQ(Dp(1).GetHomeGame(), 0);
    ExpectSaved();
    // Controller 1 was never touched.
    EXPECT_EQ(Dp(0).GetHomeGame(), 0);
    EXPECT_EQ(Dp(0).GetFlashItem(), 0);
}

TEST_F(InputPort, OrvaleControllerSetsSetScoresAndTheWinner) {
    AddDsplyPositions({{7, true}});
    PtyPair& line = AddInput(kInputSwitch, 7, 7);
    OpenAll();
    // Two games for home in set 1, one for visitor in set 2, then the winner.
    const int presses[] = {3, 3, 1, 4, 1, 1, 3};
    for (int sw : presses) {
        Apply(line, SwitchFrame(sw));
        ExpectSaved();
    }
    const CZelTenDsplyPosition dp = Dp(0);
    EXPECT_EQ(dp.GetHomeSetScores(), (std::vector<std::int32_t>{1, -1, -1}));
    EXPECT_EQ(dp.GetVisitorSetScores(), (std::vector<std::int32_t>{-1, 0, -1}));
    EXPECT_EQ(dp.GetSelectedItem(), 4);
    EXPECT_TRUE(dp.GetHomeWinner());
    EXPECT_FALSE(dp.GetVisitorWinner());
}

TEST_F(InputPort, FramesSentBackToBackAreAllApplied) {
    AddDsplyPositions({{1, true}});
    PtyPair& line = AddInput(kInputSwitch, 1, 1);
    m_config.SetMaxSetScore(9);
    OpenAll();
    Bytes stream;
    for (int i = 0; i < 8; ++i) stream = Concat({stream, Garbage(), SwitchFrame(3)});
    SendChunked(line, stream);
    CZelTenPortInput* input = m_config.GetInputPtr(0);
    ASSERT_TRUE(WaitFor([&] { return input->GetFramesAccepted() == 8; }));
    m_config.WaitForCommits();
    // One refresh per commit: as many as the chunks that completed a frame at most.
    EXPECT_GE(m_refreshes, 1);
    EXPECT_LE(m_refreshes, 8);
    EXPECT_EQ(Dp(0).GetHomeSetScore(0), 7);
    ExpectSaved();
}

TEST_F(InputPort, ClosingWaitsForTheChunkBeingDecoded) {
    AddDsplyPositions({{1, true}});
    PtyPair& line = AddInput(kInputSwitch, 1, 1);
    OpenAll();
    CZelTenPortInput* input = m_config.GetInputPtr(0);
    const Bytes first = SwitchFrame(3);

    std::unique_lock lock(m_config.GetLock());
    // The line's thread takes the frame and waits for the lock inside the decoder.
    ASSERT_TRUE(line.Send(first));
    ASSERT_TRUE(WaitFor([&] { return input->GetFramesAccepted() == 1u; }));
    auto closing = std::async(std::launch::async, [&] { return input->Close(); });
    // Close waits for the decode under way instead of leaving it behind.
    EXPECT_EQ(closing.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    lock.unlock();
    ASSERT_EQ(closing.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(closing.get());
    EXPECT_FALSE(input->IsOpen());
    // The frame was finished and handed over; nothing after the close is decoded.
    EXPECT_EQ(input->GetFramesAccepted(), 1u);
    line.Send(SwitchFrame(4));
    EXPECT_TRUE(StaysFalseFor(std::chrono::milliseconds(100),
                              [&] { return input->GetFramesAccepted() != 1u; }));
    m_config.WaitForCommits();
    EXPECT_EQ(m_refreshes, 1);
    EXPECT_EQ(Dp(0).GetHomeSetScore(0), 0);
    EXPECT_EQ(Dp(0).GetVisitorSetScore(0), -1);
    ExpectSaved();
    EXPECT_EQ(ReadLog(), first);  // logged after it was applied, before Close returned
}

TEST_F(InputPort, StopDuringTrafficLosesNoAppliedFrame) {
    // Four lines at full speed, the ports closed in the middle: once CloseAllPorts has returned
    // nothing is decoded any more, and the file holds everything that was applied.
    m_config.SetControllerType(kControllerBrenmoor);
    AddDsplyPositions({{1, true}, {2, true}, {3, true}, {4, true}});
    std::vector<PtyPair*> lines;
    for (int c = 1; c <= 4; ++c) lines.push_back(&AddInput(kInputSwitch, c, c));
    OpenAll();
    std::atomic<bool> sending{true};
    std::vector<std::thread> senders;
    for (PtyPair* line : lines)
        senders.emplace_back([&, line] {
            // Home and visitor points in turn: every frame changes the court.
            const Bytes burst = Concat({SwitchFrame(3), SwitchFrame(4), SwitchFrame(3)});
            while (sending && line->Send(burst)) {
            }
        });
    auto accepted = [&] {
        std::uint64_t n = 0;
        for (int i = 0; i < m_config.GetNumInputs(); ++i)
            n += m_config.GetInputPtr(i)->GetFramesAccepted();
        return n;
    };
    ASSERT_TRUE(WaitFor([&] { return accepted() >= 400; }));
    m_ports.CloseAll();
    const std::uint64_t atClose = accepted();
    EXPECT_TRUE(
        StaysFalseFor(std::chrono::milliseconds(100), [&] { return accepted() != atClose; }));
    sending = false;
    for (std::thread& t : senders) t.join();
    ExpectSaved();
    // A commit covers many frames: far fewer saves than frames.
    EXPECT_LT(m_config.GetSaveCount(), atClose);
}

TEST_F(InputPort, OneChunkIsOneSaveThenItsFlashesInOrder) {
    AddDsplyPositions({{1, true}, {2, true}});
    CZelTenPortOutput output;  // closed, but signalled
    m_config.SetOutput(-1, output);
    m_config.GetOutputPtr(0)->SetLiveConfiguration(&m_config);
    struct Seen {
        FlashSignal flash;
        std::uint64_t nSaves;
        CZelTenDsplyPosition onDisk;
    };
    std::vector<Seen> seen;
    m_config.SetFlashSink([&](const FlashSignal& flash) {
        seen.push_back(
            {flash, m_config.GetSaveCount(), Saved().GetDsplyPosition(flash.nDsplyPosition)});
    });
    CZelTenPortInput input;
    input.SetFirstController(1);
    input.SetLastController(2);
    input.SetLiveConfiguration(&m_config);
    input.SelectFrameHandlers();
    input.RebuildDsplyPosMap();

    // Controller 1: item 2, a home game in set 2, item 3; controller 2: item 2 between them.
    const Bytes chunk = Concat({Garbage(), SwitchFrame(1), SwitchFrame(3), Garbage(),
                                SwitchFrame(5), SwitchFrame(1), Garbage()});
    input.ApplyChunk(chunk.data(), chunk.size());
    m_config.WaitForCommits();
    EXPECT_EQ(input.GetFramesAccepted(), 4u);
    EXPECT_EQ(m_config.GetSaveCount(), 1u);
    EXPECT_EQ(m_refreshes, 1);
    EXPECT_EQ(Dp(0).GetSelectedItem(), 3);
    EXPECT_EQ(Dp(0).GetHomeSetScore(1), 0);
    EXPECT_EQ(Dp(1).GetSelectedItem(), 2);
    // Each flash came after the one save, which already held the whole chunk.
    const FlashSignal expected[] = {{0, 2}, {1, 2}, {0, 3}};
    ASSERT_EQ(seen.size(), std::size(expected));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE("flash " + std::to_string(i));
        EXPECT_EQ(seen[i].flash, expected[i]);
        EXPECT_EQ(seen[i].nSaves, 1u);
        // The flash itself is stored by the next save.
        CZelTenDsplyPosition live = Dp(seen[i].flash.nDsplyPosition);
        live.SetFlashItem(seen[i].onDisk.GetFlashItem());
        EXPECT_EQ(seen[i].onDisk, live);
    }
    EXPECT_EQ(Dp(0).GetFlashItem(), 3);  // the outputs were told in the same order
    EXPECT_EQ(Dp(1).GetFlashItem(), 2);

    // Chunks that come while a commit waits for the lock join one save: the commit thread takes
    // the first alone at most, then the rest together (a save per chunk would make three).
    seen.clear();
    {
        std::lock_guard lock(m_config.GetLock());
        for (int i = 0; i < 3; ++i) {
            const Bytes press = SwitchFrame(1);
            input.ApplyChunk(press.data(), press.size());
        }
    }
    m_config.WaitForCommits();
    EXPECT_LE(m_config.GetSaveCount(), 1u + 2u);
    EXPECT_LE(m_refreshes, 1 + 2);
    const FlashSignal later[] = {{0, 4}, {0, 1}, {0, 2}};
    ASSERT_EQ(seen.size(), std::size(later));
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].flash, later[i]) << i;
    EXPECT_EQ(seen.back().onDisk.GetSelectedItem(), 2);
}

TEST_F(InputPort, EveryChunkOfEveryInputGoesToTheDaysLog) {
    AddDsplyPositions({{1, true}, {2, true}});
    PtyPair& a = AddInput(kInputSwitch, 1, 1);
    PtyPair& b = AddInput(kInputSwitch, 2, 2);
    OpenAll();
    Bytes streamA, streamB;
    for (int i = 0; i < 40; ++i) {
        streamA = Concat({streamA, Garbage(), SwitchFrame(1)});
        streamB = Concat({streamB, Garbage(), SwitchFrame(2)});
    }
    std::thread other([&] {
        std::mt19937 rng(7);
        for (std::size_t at = 0; at < streamB.size();) {
            const std::size_t n = std::min<std::size_t>(1 + rng() % 13, streamB.size() - at);
            b.Send(Bytes(streamB.begin() + at, streamB.begin() + at + n));
            at += n;
        }
    });
    SendChunked(a, streamA);
    other.join();
    ASSERT_TRUE(WaitFor([&] {
        return m_config.GetInputPtr(0)->GetFramesAccepted() == 40 &&
               m_config.GetInputPtr(1)->GetFramesAccepted() == 40;
    }));
    // A chunk is logged after its frames were applied (and counted): the last one a moment later.
    const std::size_t sent = streamA.size() + streamB.size();
    WaitFor([&] { return ReadLog().size() >= sent; });
    const Bytes log = ReadLog();
    EXPECT_EQ(log.size(), sent);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    EXPECT_TRUE(std::filesystem::exists(m_dir / InputLogFileName(local)));
}

// The day's log cannot be written for now: a FIFO that nobody reads stands under its name, and
// the write waits as on a stalled disk. The presses are applied all the same, what the log cannot
// take is left out and reported, and once the FIFO is read the log catches up and says so.
TEST_F(InputPort, AStalledInputLogNeverHoldsUpThePresses) {
    std::mutex lock;
    std::vector<std::string> messages;
    m_config.SetErrorSink([&](const std::string& m) {
        std::lock_guard guard(lock);
        messages.push_back(m);
    });
    const auto said = [&](const std::string& text) {
        std::lock_guard guard(lock);
        return std::any_of(messages.begin(), messages.end(),
                           [&](const std::string& m) { return m.find(text) != std::string::npos; });
    };
    InputLogLimits limits;
    limits.nMaxQueuedBytes = 100;  // 4 MiB in the program: two presses wait, the third is left out
    limits.repeat = std::chrono::milliseconds(0);
    InputLogOf(m_dir).SetLimits(limits);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::filesystem::path fifo = m_dir / InputLogFileName(local);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Read at the end in any case, so that a write that waits in it returns.
    std::atomic<bool> reading{false};
    std::thread reader;
    const auto startReading = [&] {
        if (reading.exchange(true)) return;
        reader = std::thread([&] {
            const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
            std::uint8_t buffer[4096];
            while (fd >= 0 && reading) {
                if (::read(fd, buffer, sizeof buffer) <= 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            if (fd >= 0) ::close(fd);
        });
    };
    struct Unblock {
        std::function<void()> end;
        ~Unblock() { end(); }
    } unblock{[&] {
        startReading();
        m_ports.CloseAll();
        reading = false;
        if (reader.joinable()) reader.join();
    }};

    AddDsplyPositions({{1, true}});
    PtyPair& line = AddInput(kInputSwitch, 1, 1);
    OpenAll();
    CZelTenPortInput* input = m_config.GetInputPtr(0);
    constexpr int kPresses = 6;
    for (int i = 1; i <= kPresses; ++i) {
        ASSERT_TRUE(line.Send(SwitchFrame(3)));
        ASSERT_TRUE(WaitFor([&] {
            return input->GetFramesAccepted() == static_cast<std::uint64_t>(i);
        })) << "press "
            << i << " was not applied";
    }
    m_config.WaitForCommits();
    EXPECT_EQ(Dp(0).GetHomeSetScore(0), kPresses - 1);
    ExpectSaved();
    EXPECT_TRUE(WaitFor([&] {
        return said("The input log in " + m_dir.string() + " cannot keep up: writing it waits");
    }));
    EXPECT_GE(InputLogOf(m_dir).GetChunksDropped(), 1u);

    startReading();
    EXPECT_TRUE(WaitFor([&] { return said(kInputLogKeepsUpAgain); }));
    EXPECT_EQ(InputLogOf(m_dir).GetChunksDropped(), 0u);
    ASSERT_TRUE(line.Send(SwitchFrame(3)));
    ASSERT_TRUE(WaitFor([&] { return input->GetFramesAccepted() == kPresses + 1u; }));
    EXPECT_TRUE(InputLogOf(m_dir).Flush(std::chrono::seconds(5)));
}

TEST_F(InputPort, OpenNeedsTheLiveConfigurationAndALine) {
    PtyPair line;
    ASSERT_TRUE(line.Ok());
    CZelTenPortInput input;
    PortSettings s;
    s.nKind = kPortSerial;
    s.strName = line.SlavePath();
    input.SetSettings(s);
    EXPECT_FALSE(input.Open());  // no live configuration
    input.SetLiveConfiguration(&m_config);
    EXPECT_TRUE(input.Open());
    EXPECT_FALSE(input.Open());  // already running
    EXPECT_TRUE(input.Close());
    EXPECT_TRUE(input.Close());  // closing a closed input is harmless
    s.strName = (m_dir / "no-such-line").string();
    input.SetSettings(s);
    EXPECT_FALSE(input.Open());
    EXPECT_FALSE(input.IsOpen());
}

}  // namespace

namespace {

Bytes Frame(const std::optional<MdpFrameBytes>& frame) {
    EXPECT_TRUE(frame.has_value());
    return frame ? Bytes(frame->begin(), frame->end()) : Bytes{};
}

class ConsoleLines : public InputPort {};

TEST_F(ConsoleLines, SwitchAndConsoleInputsShareTheVenue) {
    m_config.SetControllerType(kControllerBrenmoor);
    // Controllers 1 and 2 on switches, 3 and 4 on a Kestrix console, team scores from an
    // HX 700 remote (which serves controller 5).
    AddDsplyPositions({{1, true}, {3, true}, {4, true}, {3, false}, {5, true}});
    PtyPair& switches = AddInput(kInputSwitch, 1, 2);
    PtyPair& kestrix = AddInput(kInputKestrix, 3, 4);
    PtyPair& remote = AddInput(kInputHx700, 5, 5);
    OpenAll();

    CConsoleCourtState court;  // court 1 of the console: controller 3
    court.court = 1;
    court.homeGame = "30";
    court.visitorGame = "AD";
    court.homeSets = {6, 2, -1};
    court.visitorSets = {4, 5, -1};
    court.serve = EConsoleServe::Visitor;
    Apply(kestrix, Frame(EncodeConsoleCourtFrame(court)));
    CZelTenDsplyPosition dp = Dp(1);
    EXPECT_EQ(dp.GetHomeGame(), 40);
    EXPECT_EQ(dp.GetVisitorGame(), 99);
    EXPECT_EQ(dp.GetHomeSetScores(), (std::vector<std::int32_t>{6, 2, -1}));
    EXPECT_EQ(dp.GetVisitorSetScores(), (std::vector<std::int32_t>{4, 5, -1}));
    EXPECT_FALSE(dp.GetHomeServe());
    EXPECT_TRUE(dp.GetVisitorServe());
    ExpectSaved();

    // The console repeats itself: no save, no refresh. The next switch frame shows that the
    // repeats were read and passed over.
    std::filesystem::remove(m_config.GetFilePath());
    const Bytes same = Frame(EncodeConsoleCourtFrame(court));
    SendChunked(kestrix, Concat({same, Garbage(), same, Garbage(), same}));
    const std::uint64_t framesBefore = m_config.GetInputPtr(1)->GetFramesAccepted();
    ASSERT_TRUE(WaitFor([&] { return m_config.GetInputPtr(1)->GetFramesAccepted() >= 3; }))
        << framesBefore;
    EXPECT_EQ(m_refreshes, 1);
    EXPECT_FALSE(std::filesystem::exists(m_config.GetFilePath()));

    // The visitor wins the set and the match; the console's winner mark is taken as it is.
    court.visitorGame = "6A";
    court.homeGame = "6A";
    court.visitorSets = {4, 7, -1};
    court.serve = EConsoleServe::None;
    court.visitorWinner = true;
    Apply(kestrix, Frame(EncodeConsoleCourtFrame(court)));
    EXPECT_EQ(Dp(1).GetHomeGame(), 0);
    EXPECT_EQ(Dp(1).GetVisitorGame(), 0);
    EXPECT_EQ(Dp(1).GetVisitorSetScore(1), 7);
    EXPECT_TRUE(Dp(1).GetVisitorWinner());
    EXPECT_FALSE(Dp(1).GetHomeWinner() || Dp(1).GetVisitorServe());
    ExpectSaved();

    // Next court: controller 3 moves on to display position 3, which the next frame fills.
    court.nextCourt = true;
    Apply(kestrix, Frame(EncodeConsoleCourtFrame(court)));
    EXPECT_FALSE(Dp(1).GetEnabled());
    EXPECT_TRUE(Dp(3).GetEnabled());
    ExpectSaved();
    CConsoleCourtState fresh;
    fresh.court = 1;
    fresh.homeGame = "15";
    Apply(kestrix, Frame(EncodeConsoleCourtFrame(fresh)));
    EXPECT_EQ(Dp(3).GetHomeGame(), 15);
    EXPECT_EQ(Dp(1).GetVisitorSetScore(1), 7);

    // Team scores from the remote; the same frame again is applied again.
    Apply(remote, Frame(EncodeConsoleTeamFrame(3, 2)));
    EXPECT_EQ(m_config.GetHomeTeamScore(), 3);
    EXPECT_EQ(m_config.GetVisitorTeamScore(), 2);
    ExpectSaved();
    Apply(remote, Frame(EncodeConsoleTeamFrame(3, 2)));

    // Meanwhile a switch controller keeps the team score on its own page 2.
    Apply(switches, SwitchFrame(2));
    Apply(switches, SwitchFrame(4));
    EXPECT_EQ(m_config.GetVisitorTeamScore(), 3);
    ExpectSaved();
}

}  // namespace
