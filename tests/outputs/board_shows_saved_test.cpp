// A board shows only what is on disk: a change appears on an RTD board once its save has made it
// durable, while the flash of a selection (run state) comes from the live configuration.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "config/configuration.h"
#include "devices/rtd_frame.h"
#include "platform/event.h"
#include "ports/port_output_clock.h"
#include "ports/port_supervisor.h"
#include "support/pty_pair.h"

using namespace std::chrono_literals;

namespace {
constexpr std::size_t kSet1 = 100 + 67;  // set 1 of court record 0 in the RTD text
constexpr std::size_t kSet2 = kSet1 + 2;

// The decodes of a configuration's durable states, counted for the life of the object.
class DecodesSeen : public IShownDecodeWatch {
  public:
    explicit DecodesSeen(CZelTenConfiguration& config) : m_config(config) {
        config.SetShownDecodeWatch(this);
    }
    ~DecodesSeen() override { m_config.SetShownDecodeWatch(nullptr); }
    void Decoded(bool bPrepared) override { ++(bPrepared ? nPrepared : nOnDemand); }

    std::atomic<std::uint64_t> nPrepared{0}, nOnDemand{0};

  private:
    CZelTenConfiguration& m_config;
};

class BoardShowsSaved : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_board.Ok());
        m_dir = std::filesystem::temp_directory_path() /
                ("zelten-board-saved-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        m_config.SetDataDirectory(m_dir);
        m_config.SetErrorSink([](const std::string&) {});
        m_config.AddDsplyPosition();
        m_config.SetNumDsplyPositions(1);
        CZelTenDsplyPosition dp;
        dp.SetController(1);
        dp.SetEnabled(TRUE);
        dp.SetHomeSetScore(0, 3);
        m_config.SetDsplyPosition(0, dp);
        ASSERT_TRUE(m_config.SaveToFile());

        CZelTenPortOutput output;
        PortSettings s;
        s.nKind = kPortSerial;
        s.nPort = 7;
        s.strName = m_board.SlavePath();
        output.SetSettings(s);
        m_config.SetOutput(-1, output);
        m_ports.OpenAll();
        ASSERT_TRUE(m_config.GetOutputPtr(0)->IsRunning());
    }
    void TearDown() override {
        m_ports.CloseAll();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    // The set-1 field (home, visitor) of the next picture; empty when none came in 5 s.
    std::string NextSet1() {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < deadline) {
            for (const auto& frame : m_reader.Feed(m_board.Receive(65536, 50ms)))
                if (frame.text.size() > kSet1 + 1)
                    return std::string(frame.text.begin() + kSet1, frame.text.begin() + kSet1 + 2);
        }
        return {};
    }
    void SetHomeSet1(int score) {
        CZelTenDsplyPosition dp = m_config.GetDsplyPosition(0);
        dp.SetHomeSetScore(0, score);
        m_config.SetDsplyPosition(0, dp);
    }

    PtyPair m_board;
    CRtdFrameReader m_reader;
    std::filesystem::path m_dir;
    CZelTenConfiguration m_config;
    PortSupervisor m_ports{m_config};
};

TEST_F(BoardShowsSaved, AChangeAppearsOnceSaved) {
    EXPECT_EQ(NextSet1(), "3 ");
    SetHomeSet1(4);  // not saved yet
    EXPECT_EQ(NextSet1(), "3 ");
    EXPECT_EQ(NextSet1(), "3 ");
    ASSERT_TRUE(m_config.SaveToFile());
    std::string shown;
    for (int i = 0; i < 2 && shown != "4 "; ++i) shown = NextSet1();  // one pass may be under way
    EXPECT_EQ(shown, "4 ");
}

// The state a save writes is decoded ahead on the output thread while the write runs; the pass
// after the save draws it without decoding again.
TEST_F(BoardShowsSaved, ASavedStateIsDecodedOnceAheadOfItsPass) {
    EXPECT_EQ(NextSet1(), "3 ");
    DecodesSeen decodes(m_config);
    SetHomeSet1(4);
    ASSERT_TRUE(m_config.SaveToFile());
    // The output is idle between its once-a-second redraws, so the decode job runs at once.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (decodes.nPrepared == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    std::string shown;
    for (int i = 0; i < 2 && shown != "4 "; ++i) shown = NextSet1();
    EXPECT_EQ(shown, "4 ");
    EXPECT_EQ(decodes.nPrepared, 1u);
    EXPECT_EQ(decodes.nOnDemand, 0u);
}

// A save that fails had its state handed to the output thread for the decode all the same (the
// decode may have run or been dropped with the failure); that state is never drawn: the boards
// follow the live state while saves fail, and the file's state once a save works again.
TEST_F(BoardShowsSaved, AFailedSaveIsNeverDrawnFromItsDecode) {
    EXPECT_EQ(NextSet1(), "3 ");
    m_config.SetSaveRetryTiming(std::chrono::hours(1), std::chrono::hours(1));
    const std::filesystem::path gone = m_dir / "gone";
    m_config.SetDataDirectory(gone);
    SetHomeSet1(4);
    EXPECT_FALSE(m_config.SaveToFile());
    SetHomeSet1(5);  // live, not saved: the failed save's 4 must not come back
    std::string shown;
    for (int i = 0; i < 2 && shown != "5 "; ++i) shown = NextSet1();
    EXPECT_EQ(shown, "5 ");
    EXPECT_EQ(m_config.GetShownState()->GetDsplyPosition(0).GetHomeSetScore(0), 5);

    std::filesystem::create_directories(gone);
    SetHomeSet1(6);
    ASSERT_TRUE(m_config.SaveToFile());
    SetHomeSet1(7);  // not saved
    shown.clear();
    for (int i = 0; i < 2 && shown != "6 "; ++i) shown = NextSet1();
    EXPECT_EQ(shown, "6 ");
    EXPECT_EQ(m_config.GetShownState()->GetDsplyPosition(0).GetHomeSetScore(0), 6);
}

// A press's flash picture is drawn by the commit thread itself when the output thread has not
// drawn it by the end of the save: here the output thread is held in a job throughout, and the
// picture still reaches the board, showing the saved change, with the file already holding it.
TEST_F(BoardShowsSaved, AFlashReachesTheBoardWhileTheOutputThreadIsBusy) {
    EXPECT_EQ(NextSet1(), "3 ");
    CEvent release(true);
    CEvent held(true);
    ASSERT_TRUE(OutputClock::Instance().Post([&] {
        held.SetEvent();
        release.Wait(std::chrono::milliseconds(10000));
    }));
    struct Release {
        CEvent& e;
        ~Release() { e.SetEvent(); }
    } releaseAtEnd{release};
    ASSERT_TRUE(held.Wait(std::chrono::milliseconds(5000)));
    m_reader.Feed(m_board.Receive(65536, 50ms));  // whatever came before

    SetHomeSet1(4);
    m_config.RequestCommit({FlashSignal{0, 2}}, 1);  // item 2: set 2, blank, flashes as "88"
    std::string set1, set2;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (set2 != "88" && std::chrono::steady_clock::now() < deadline) {
        for (const auto& frame : m_reader.Feed(m_board.Receive(65536, 50ms))) {
            if (frame.text.size() <= kSet2 + 1) continue;
            set1 = std::string(frame.text.begin() + kSet1, frame.text.begin() + kSet1 + 2);
            set2 = std::string(frame.text.begin() + kSet2, frame.text.begin() + kSet2 + 2);
        }
    }
    EXPECT_EQ(set2, "88") << "no flash picture while the output thread was busy";
    EXPECT_EQ(set1, "4 ");
    CZelTenConfiguration onDisk;
    onDisk.SetDataDirectory(m_dir);
    onDisk.SetErrorSink([](const std::string&) {});
    ASSERT_TRUE(onDisk.LoadFromFile());
    EXPECT_EQ(onDisk.GetDsplyPosition(0).GetHomeSetScore(0), 4);

    release.SetEvent();
    m_config.WaitForCommits();
    // The flash loop runs on once the output thread is free, and ends.
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (m_config.GetDsplyPosition(0).GetFlashItem() != 0 &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(m_config.GetDsplyPosition(0).GetFlashItem(), 0);
}

TEST_F(BoardShowsSaved, TheFlashComesFromTheLiveState) {
    // Orvale item 1 flashes set 1; the flash item is never saved, yet the board flashes it, and
    // after three flash passes of the one output it ends.
    EXPECT_EQ(NextSet1(), "3 ");
    m_config.SignalOutputs(0, 1);
    bool dark = false;
    for (int i = 0; i < 6 && !dark; ++i) dark = NextSet1() == "  ";
    EXPECT_TRUE(dark) << "no flash-phase picture";
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (m_config.GetDsplyPosition(0).GetFlashItem() != 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(m_config.GetDsplyPosition(0).GetFlashItem(), 0);
    EXPECT_EQ(NextSet1(), "3 ");
}
}  // namespace
