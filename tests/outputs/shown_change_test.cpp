// A save that changes what the boards show is drawn at once on every output, not at the next
// redraw: here the redraw tick is held back (or the time stands still), so every picture after
// the save is the save's. A change that no save has made durable is never drawn.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fcntl.h>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "config/configuration.h"
#include "devices/rtd_frame.h"
#include "platform/event.h"
#include "ports/port_output_clock.h"
#include "ports/port_supervisor.h"
#include "recording_mdp.h"
#include "support/bounded_wait.h"
#include "support/output_time.h"
#include "support/pty_pair.h"
#include "support/tcp_peer.h"

using namespace std::chrono_literals;

namespace {
constexpr std::size_t kSet1 = 100 + 67;  // set 1 of court record 0 in the RTD text

template <typename Pred>
bool WaitUntil(Pred pred, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// A venue saved in a folder of its own: court 1 (Brenmoor controllers) with home set 1 at 3, a
// game of 30-15; the outputs a test adds, on the recording library or on lines.
class ShownChange : public ::testing::Test {
  protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("zelten-shown-change-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        m_clock.now = CLocalTime{2026, 12, 18, 12, 5, 9};
        m_config.SetDataDirectory(m_dir);
        m_config.SetErrorSink([](const std::string&) {});
        m_config.SetDriverLibrary(&m_lib);
        m_config.SetClock(&m_clock);
        m_config.SetControllerType(kControllerBrenmoor);
        m_config.AddDsplyPosition();
        m_config.SetNumDsplyPositions(1);
        CZelTenDsplyPosition dp;
        dp.SetController(1);
        dp.SetEnabled(TRUE);
        dp.SetHomeSetScore(0, 3);
        dp.SetHomeGame(30);
        dp.SetVisitorGame(15);
        m_config.SetDsplyPosition(0, dp);
        ASSERT_TRUE(m_config.SaveToFile());
    }
    void TearDown() override {
        m_ports.CloseAll();
        // Only once no output is on the clock: its thread reads the time until then.
        m_time.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    // The output clock's time for this test, installed before any output opens.
    template <typename Time>
    Time& Install() {
        auto time = std::make_unique<Time>();
        Time& installed = *time;
        m_time = std::move(time);
        return installed;
    }

    void AddOutput(int type, int port, int kind = kPortSerial, const std::string& name = {}) {
        CZelTenPortOutput out;
        PortSettings s;
        s.nKind = kind;
        s.nPort = port;
        s.strName = name;
        out.SetSettings(s);
        out.SetOutputType(type);
        m_config.SetOutput(-1, out);
    }
    void OpenOutputs() {
        for (int i = 0; i < m_config.GetNumOutputs(); ++i) {
            m_config.GetOutputPtr(i)->SetLiveConfiguration(&m_config);
            ASSERT_TRUE(m_config.GetOutputPtr(i)->Open()) << i;
        }
    }
    void SetHomeSet1(int score) {
        CZelTenDsplyPosition dp = m_config.GetDsplyPosition(0);
        dp.SetHomeSetScore(0, score);
        m_config.SetDsplyPosition(0, dp);
    }
    // Court 1's home set 1 in the digit texts written to a direct output: the digit of every
    // text in order (digit 2 of the court's field: at 2 on the standard and Brenmoor outdoor
    // layouts, at 18 on Zorrin).
    std::string DirectSet1(int port, std::size_t digit) const {
        std::string shown;
        for (const std::string& t : m_lib.DigitTexts(port, 11)) shown += t.at(digit);
        return shown;
    }
    // Waits until the output thread has run everything that was due when this was called: a job
    // runs only between passes, once no pass is due.
    void WaitForTheOutputThread() {
        CEvent ran(true);
        ASSERT_TRUE(OutputClock::Instance().Post([&] { ran.SetEvent(); }));
        ASSERT_TRUE(ran.Wait(std::chrono::milliseconds(20000)));
    }

    // The far ends of the lines, closed after the ports (TearDown).
    PtyPair m_line;
    TcpPeer m_server;
    std::unique_ptr<IOutputTime> m_time;
    std::filesystem::path m_dir;
    RecordingMdp m_lib;
    FixedClock m_clock;
    CZelTenConfiguration m_config;
    // Closes what the tests opened (TearDown), inputs first, as in the program.
    PortSupervisor m_ports{m_config};
};

// The set-1 fields of the RTD pictures that came within the time-out, until `done`.
template <typename Pred>
std::vector<std::string> RtdSet1(PtyPair& board, CRtdFrameReader& reader,
                                 std::chrono::milliseconds timeout, Pred done) {
    std::vector<std::string> shown;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done(shown) && std::chrono::steady_clock::now() < deadline)
        for (const auto& frame : reader.Feed(board.Receive(65536, 20ms)))
            shown.emplace_back(frame.text.begin() + kSet1, frame.text.begin() + kSet1 + 2);
    return shown;
}
bool EndsWith(const std::vector<std::string>& shown, const std::string& last) {
    return !shown.empty() && shown.back() == last;
}
}  // namespace

// Every output type, the RTD text over a serial and over a network line included: with the tick
// held back no picture would come again after open, yet a saved score reaches every board. The
// outdoor layouts are not redrawn on a timer at all, and the network line only every 5 s.
TEST_F(ShownChange, ASavedScoreIsDrawnAtOnceOnEveryOutputType) {
    Install<HeldTickTime>();
    PtyPair& rtdLine = m_line;
    TcpPeer& server = m_server;
    ASSERT_TRUE(rtdLine.Ok() && server.Ok());
    AddOutput(kOutputRtd, 7, kPortSerial, rtdLine.SlavePath());
    AddOutput(kOutputRtd, 8, kPortNetwork, server.Name());
    AddOutput(kOutputMdpStandard, 9);
    AddOutput(kOutputMdpBrenmoor, 10);
    AddOutput(kOutputMdpZorrin, 11);
    OpenOutputs();
    ASSERT_TRUE(server.Accept(5s));
    CRtdFrameReader reader;
    // The network line's pictures are bare texts, one after another.
    auto networkSet1 = [&](std::chrono::milliseconds timeout) {
        const std::vector<std::uint8_t> text = server.Receive(4100, timeout);
        return text.size() == 4100u ? std::string(text.begin() + kSet1, text.begin() + kSet1 + 2)
                                    : std::string();
    };
    // What came before the change shows 3; then the first picture that shows 4.
    auto onlyThen = [](const std::string& digits, char last) {
        return !digits.empty() && digits.back() == last &&
               digits.find_first_not_of('3') == digits.size() - 1;
    };
    // The pictures drawn at open.
    EXPECT_TRUE(EndsWith(RtdSet1(rtdLine, reader, 10s, [](auto& s) { return !s.empty(); }), "3 "));
    EXPECT_EQ(networkSet1(10s), "3 ");
    ASSERT_TRUE(WaitUntil(
        [&] {
            return !DirectSet1(9, 2).empty() && !DirectSet1(10, 2).empty() &&
                   !DirectSet1(11, 18).empty();
        },
        10s));

    // Applied, not saved: no board shows it.
    SetHomeSet1(4);
    for (const std::string& s : RtdSet1(rtdLine, reader, 600ms, [](auto&) { return false; }))
        EXPECT_EQ(s, "3 ");
    for (std::string s; !(s = networkSet1(100ms)).empty();) EXPECT_EQ(s, "3 ");
    EXPECT_EQ(
        DirectSet1(9, 2).find('4') + DirectSet1(10, 2).find('4') + DirectSet1(11, 18).find('4'),
        3 * std::string::npos);

    // Committed as the inputs commit: every board shows it.
    m_config.RequestCommit({}, 1);
    m_config.WaitForCommits();
    EXPECT_TRUE(
        EndsWith(RtdSet1(rtdLine, reader, 10s, [](auto& s) { return EndsWith(s, "4 "); }), "4 "));
    std::string network;
    for (int i = 0; i < 4 && network != "4 "; ++i) network = networkSet1(10s);
    EXPECT_EQ(network, "4 ");
    EXPECT_TRUE(WaitUntil(
        [&] {
            return onlyThen(DirectSet1(9, 2), '4') && onlyThen(DirectSet1(10, 2), '4') &&
                   onlyThen(DirectSet1(11, 18), '4');
        },
        10s))
        << DirectSet1(9, 2) << " " << DirectSet1(10, 2) << " " << DirectSet1(11, 18);

    // A save that changes nothing any board shows draws nothing again.
    const std::string direct = DirectSet1(9, 2) + DirectSet1(10, 2) + DirectSet1(11, 18);
    m_config.RequestCommit({}, 1);
    m_config.WaitForCommits();
    WaitForTheOutputThread();
    EXPECT_TRUE(RtdSet1(rtdLine, reader, 300ms, [](auto&) { return false; }).empty());
    EXPECT_TRUE(server.Receive(1, 100ms).empty());
    EXPECT_EQ(DirectSet1(9, 2) + DirectSet1(10, 2) + DirectSet1(11, 18), direct);
}

// A save during a flash loop: the phase on the board is drawn again with the new state at once,
// and the flash keeps its steps and its count. The time stands still, so the loop's next step
// never comes by itself.
TEST_F(ShownChange, ASaveDuringAFlashRedrawsThePhaseOnTheBoard) {
    ManualTime& time = Install<ManualTime>();
    AddOutput(kOutputMdpZorrin, 11);
    OpenOutputs();
    ASSERT_TRUE(WaitUntil([&] { return m_lib.DigitTexts(11, 11).size() == 1; }, 10s));
    m_config.SignalOutputs(0, 1);  // the game: digits 16 and 17 of the Zorrin text go dark
    ASSERT_TRUE(WaitUntil([&] { return m_lib.DigitTexts(11, 11).size() == 2; }, 10s));
    EXPECT_EQ(m_config.GetDsplyPosition(0).GetFlashCount(), 1);

    SetHomeSet1(5);
    ASSERT_TRUE(m_config.SaveToFile());
    ASSERT_TRUE(WaitUntil([&] { return m_lib.DigitTexts(11, 11).size() == 3; }, 10s));
    const std::string again = m_lib.DigitTexts(11, 11).back();
    EXPECT_EQ(again.substr(16, 2), "  ") << "still the flash phase";
    EXPECT_EQ(again.substr(18, 1), "5");
    EXPECT_EQ(m_config.GetDsplyPosition(0).GetFlashCount(), 1) << "a redraw is not a flash pass";

    time.Advance(333ms);  // the loop's next step: the normal picture
    ASSERT_TRUE(WaitUntil([&] { return m_lib.DigitTexts(11, 11).size() == 4; }, 10s));
    EXPECT_EQ(m_lib.DigitTexts(11, 11).back().substr(16, 3), "305");
}

// A burst of saves on a line that takes nothing (its scoreboard's buffer full, as a slow line
// behind with its picture on the wire): each save's picture replaces the one still waiting, and
// once the line moves again it gets the newest picture alone.
TEST_F(ShownChange, ABurstOfSavesOnAHeldLineLeavesTheNewestPictureAlone) {
    Install<HeldTickTime>();
    PtyPair& held = m_line;
    ASSERT_TRUE(held.Ok());
    const int fd = held.Slave();
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    const std::vector<char> junk(4096, 'x');
    std::size_t filled = 0;
    for (ssize_t n; (n = ::write(fd, junk.data(), junk.size())) > 0;) filled += n;
    ASSERT_GT(filled, 0u);
    AddOutput(kOutputRtd, 7, kPortSerial, held.SlavePath());
    OpenOutputs();
    WaitForTheOutputThread();
    for (int k = 0; k < 20; ++k) {
        SetHomeSet1((k + 4) % 8);
        ASSERT_TRUE(m_config.SaveToFile());
        if (k % 5 == 0) WaitForTheOutputThread();  // some saves drawn one by one
    }
    WaitForTheOutputThread();
    EXPECT_GE(m_config.GetOutputPtr(0)->GetReplacedBytes(), 4 * 4108u);

    // The line takes again: what it had begun to take before it was held (the picture drawn at
    // open, if its first bytes went through), then the newest picture, and nothing else.
    ASSERT_EQ(held.Receive(filled, 10s).size(), filled);
    CRtdFrameReader reader;
    const std::vector<std::string> shown =
        RtdSet1(held, reader, 10s, [](auto& s) { return EndsWith(s, "7 "); });
    EXPECT_TRUE(shown == std::vector<std::string>{"7 "} ||
                shown == (std::vector<std::string>{"3 ", "7 "}))
        << ::testing::PrintToString(shown);
    EXPECT_TRUE(RtdSet1(held, reader, 500ms, [](auto&) { return false; }).empty());
    EXPECT_EQ(reader.Skipped(), 0u);
}
