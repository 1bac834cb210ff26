// What the scoreboards draw: the newest state a save made durable, or the live state while saves
// fail (and before the first save).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "config/configuration.h"
#include "config/decode_handover.h"

namespace {
class ShownState : public ::testing::Test {
  protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("zelten-shown-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        m_config.SetDataDirectory(m_dir);
        m_config.SetErrorSink([](const std::string&) {});
        m_config.AddDsplyPosition();
        m_config.SetNumDsplyPositions(1);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    void SetGame(int code) {
        CZelTenDsplyPosition dp = m_config.GetDsplyPosition(0);
        dp.SetHomeGame(code);
        m_config.SetDsplyPosition(0, dp);
    }
    int ShownGame() { return m_config.GetShownState()->GetDsplyPosition(0).GetHomeGame(); }

    std::filesystem::path m_dir;
    CZelTenConfiguration m_config;
};

TEST_F(ShownState, NewestDurableStateOnly) {
    SetGame(15);
    EXPECT_EQ(ShownGame(), 15);  // nothing saved yet: the live state
    ASSERT_TRUE(m_config.SaveToFile());
    EXPECT_EQ(ShownGame(), 15);
    const auto first = m_config.GetShownState();

    SetGame(30);  // not saved: a crash now would take it back
    EXPECT_EQ(ShownGame(), 15);
    EXPECT_EQ(m_config.GetShownState(), first);  // one decoded state per save, shared
    ASSERT_TRUE(m_config.SaveToFile());
    EXPECT_EQ(ShownGame(), 30);
    m_config.SetHomeTeamName("Westfield");
    EXPECT_EQ(m_config.GetShownState()->GetHomeTeamName(), "Home");
}

TEST_F(ShownState, LiveWhileSavesFail) {
    SetGame(15);
    ASSERT_TRUE(m_config.SaveToFile());
    // The folder goes away: every save fails, and the boards follow the live state.
    const std::filesystem::path gone = m_dir / "gone";
    m_config.SetDataDirectory(gone);
    SetGame(30);
    EXPECT_FALSE(m_config.SaveToFile());
    EXPECT_EQ(ShownGame(), 30);
    SetGame(40);  // while failing, even a change no save has tried yet
    EXPECT_EQ(ShownGame(), 40);

    // Saving works again: back to what is on disk.
    std::filesystem::create_directories(gone);
    ASSERT_TRUE(m_config.SaveToFile());
    SetGame(99);
    EXPECT_EQ(ShownGame(), 40);
}
}  // namespace

// The decode of a state being saved goes to the output thread only while saves outlast that
// thread's start, with a probe every so often while they do not.
TEST(DecodeHandover, HandsOverWhileSavesOutlastTheJobsStart) {
    CDecodeHandover h;
    EXPECT_TRUE(h.HandOver());  // nothing measured yet
    EXPECT_TRUE(h.HandOver());
    h.JobStarted(150'000);
    h.SaveTook(2'000'000);  // a disk: the job starts well within the save
    EXPECT_TRUE(h.HandOver());
    h.SaveTook(150'000);  // as long as the start: still worth it
    EXPECT_TRUE(h.HandOver());

    h.SaveTook(80'000);  // a memory file system: over before the job would start
    int handedOver = 0;
    for (unsigned i = 1; i <= 2 * CDecodeHandover::kProbeEvery; ++i) {
        const bool handOver = h.HandOver();
        handedOver += handOver;
        EXPECT_EQ(handOver, i % CDecodeHandover::kProbeEvery == 0) << i;
    }
    EXPECT_EQ(handedOver, 2);

    // The probe finds the start quicker now (another processor is awake): handed over again.
    h.JobStarted(20'000);
    EXPECT_TRUE(h.HandOver());
    EXPECT_TRUE(h.HandOver());
    h.JobStarted(0);  // kept as the shortest start there is, not as "nothing measured"
    h.SaveTook(0);
    EXPECT_FALSE(h.HandOver());
}
