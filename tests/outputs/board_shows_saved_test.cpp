// A board shows only what is on disk: a change appears on an RTD board once its save has made it
// durable, while the flash of a selection (run state) comes from the live configuration.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "config/configuration.h"
#include "devices/rtd_frame.h"
#include "support/pty_pair.h"

using namespace std::chrono_literals;

namespace {
constexpr std::size_t kSet1 = 100 + 67;  // set 1 of court record 0 in the RTD text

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
        CQxPortSettings s;
        s.nKind = kPortSerial;
        s.nPort = 7;
        s.strName = m_board.SlavePath();
        output.SetSettings(s);
        m_config.SetOutput(-1, output);
        m_config.OpenAllPorts();
        ASSERT_TRUE(m_config.GetOutputPtr(0)->IsRunning());
    }
    void TearDown() override {
        m_config.CloseAllPorts();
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
