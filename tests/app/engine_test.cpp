// The engine brought up and down in-process, on a temporary folder and pseudo-terminal lines.
#include "app/engine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine_fixture.h"

namespace {
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A court in the middle of a doubles match, with the run state of a controller that was busy.
CZelTenDsplyPosition CourtInPlay() {
    CZelTenDsplyPosition dp;
    dp.SetController(3);
    dp.SetEnabled(TRUE);
    dp.SetHomePlayer(0, 1);
    dp.SetHomePlayer(1, 2);
    dp.SetVisitorPlayer(0, 3);
    dp.SetHomeSetScore(0, 6);
    dp.SetVisitorSetScore(0, 4);
    dp.SetHomeSetScore(1, 2);
    dp.SetVisitorSetScore(1, 3);
    dp.SetHomeGame(30);
    dp.SetVisitorGame(40);
    dp.SetVisitorServe(TRUE);
    dp.SetHomeWinner(TRUE);
    dp.SetSelectedItem(4);
    dp.SetControllerPage(2);
    dp.SetFlashItem(5);
    dp.SetFlashCount(2);
    return dp;
}

TEST_F(EngineTest, StartsWithTheDefaultsWhenThereIsNoFileAndCreatesIt) {
    Engine& engine = MakeEngine();
    ASSERT_TRUE(engine.Start());
    EXPECT_FALSE(engine.Start());  // once only
    const StartReport& r = engine.GetStartReport();
    EXPECT_FALSE(r.bFileFound);
    EXPECT_TRUE(r.bFileSaved);
    EXPECT_EQ(r.nNumDsplyPositions, 0);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_TRUE(std::filesystem::exists(Dir() / kConfigFileName));
    engine.Stop();
    engine.Stop();  // a second stop does nothing
}

TEST_F(EngineTest, KeepsAMatchAndResetsOnlyTheRunState) {
    WriteVenue([](CZelTenConfiguration& c) {
        c.SetHomeTeamName("Lakeside");
        c.SetHomeTeamScore(3);
        c.SetVisitorTeamScore(2);
        c.SetNumDsplyPositions(2);
        c.AddDsplyPosition();
        c.AddDsplyPosition();
        c.SetDsplyPosition(1, CourtInPlay());
    });
    Engine& engine = MakeEngine();
    ASSERT_TRUE(engine.Start());
    EXPECT_TRUE(engine.GetStartReport().bFileLoaded);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();

    // What start-up resets, in memory and in the file it saved.
    CZelTenDsplyPosition expected = CourtInPlay();
    expected.SetSelectedItem(1);
    expected.SetControllerPage(1);
    expected.SetFlashItem(0);
    expected.SetFlashCount(0);
    CZelTenConfiguration saved;
    saved.SetDataDirectory(Dir());
    ASSERT_TRUE(saved.LoadFromFile());
    for (const CZelTenConfiguration* c : {&engine.GetConfiguration(), &saved}) {
        EXPECT_EQ(c->GetHomeTeamName(), "Lakeside");
        EXPECT_EQ(c->GetHomeTeamScore(), 3);
        EXPECT_EQ(c->GetVisitorTeamScore(), 2);
        ASSERT_EQ(c->GetNumDsplyPositions(), 2);
        EXPECT_EQ(c->GetDsplyPosition(1), expected);
        EXPECT_EQ(c->GetDsplyPosition(0).GetSelectedItem(), 1);
        EXPECT_EQ(c->GetDsplyPosition(0).GetControllerPage(), 1);
    }
}

TEST_F(EngineTest, KeepsAnUnreadableFileAsideBeforeTheStartUpSave) {
    const std::string damaged("\x06\x00\x00\x00\x07\x00\x00", 7);  // cut off after a few bytes
    std::ofstream(Dir() / kConfigFileName, std::ios::binary) << damaged;
    Engine& engine = MakeEngine();
    ASSERT_TRUE(engine.Start());
    const StartReport& r = engine.GetStartReport();
    EXPECT_TRUE(r.bFileFound);
    EXPECT_FALSE(r.bFileLoaded);
    EXPECT_TRUE(r.bFileSaved);
    // Wherever it was kept, the damaged bytes still exist beside the new file.
    bool kept = false;
    for (const auto& entry : std::filesystem::directory_iterator(Dir()))
        if (entry.is_regular_file() && entry.path().filename() != kConfigFileName &&
            ReadAll(entry.path()) == damaged)
            kept = true;
    EXPECT_TRUE(kept);
    EXPECT_NE(ReadAll(Dir() / kConfigFileName), damaged);
    ASSERT_FALSE(m_messages.empty());
    EXPECT_NE(m_messages.front().find("Error reading configuration file."), std::string::npos)
        << m_messages.front();
}

}  // namespace
