// The engine when its data folder refuses writes: saves and the input log are reported, retried
// and recovered without anything lost.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "config/config_file.h"
#include "engine_fixture.h"
#include "inputs/input_log.h"
#include "support/pty_pair.h"
#include "support/read_only_folder.h"
#include "support/venue_support.h"

namespace {
using venue::OneCourtOnALine;
using venue::Serial;
using venue::SwitchFrame;
using venue::WaitUntil;

class EngineSaves : public EngineTest {
  protected:
    std::vector<std::string> Messages() {
        std::lock_guard<std::mutex> lock(m_messagesLock);
        return m_messages;
    }
    // The index of the first message holding text, or -1.
    int Find(const std::string& text) {
        const std::vector<std::string> messages = Messages();
        for (std::size_t i = 0; i < messages.size(); ++i)
            if (messages[i].find(text) != std::string::npos) return static_cast<int>(i);
        return -1;
    }
    std::string All() { return ::testing::PrintToString(Messages()); }
    int HomeSetScoreOnDisk() {
        CZelTenConfiguration onDisk;
        std::vector<std::uint8_t> bytes;
        std::ifstream in(Dir() / kConfigFileName, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
        if (DecodeConfigurationFile(bytes, onDisk).status != ConfigDecodeStatus::kLoaded) return -9;
        return onDisk.GetDsplyPosition(0).GetHomeSetScore(0);
    }
};

TEST_F(EngineSaves, AFolderMadeReadOnlyDuringARunIsReportedRepeatedlyAndRecovers) {
    PtyPair line;
    ASSERT_TRUE(line.Ok());
    WriteVenue([&](CZelTenConfiguration& c) { OneCourtOnALine(c, line.SlavePath()); });
    Engine& engine = MakeEngine();
    // The minute of the repeated reports, shortened.
    engine.GetConfiguration().SetSaveRetryTiming(std::chrono::milliseconds(20),
                                                 std::chrono::milliseconds(100));
    InputLogLimits logLimits;
    logLimits.repeat = std::chrono::milliseconds(0);
    InputLogOf(Dir()).SetLimits(logLimits);
    ASSERT_TRUE(engine.Start());
    ASSERT_EQ(engine.GetStartReport().nOpenInputs, 1) << All();
    ASSERT_TRUE(Messages().empty()) << All();

    ReadOnlyFolder readOnly;
    std::string how;
    if (!readOnly.Make(Dir(), &how)) GTEST_SKIP() << "cannot make a folder refuse writes: " << how;
    // Three home games in set 1 (the first makes the unplayed set 0).
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(line.Send(SwitchFrame(3)));
    ASSERT_TRUE(
        WaitUntil([&] { return engine.GetConfiguration().GetCourtMessagesCommitted() == 3; }));
    EXPECT_EQ(engine.GetConfiguration().GetDsplyPosition(0).GetHomeSetScore(0), 2);

    // At once, with the system's reason; then again with what is not on disk, while no court
    // sends anything.
    ASSERT_TRUE(WaitUntil([&] { return Find("3 changes are not yet on disk.") >= 0; })) << All();
    const int first = Find(kErrorWritingConfig);
    ASSERT_GE(first, 0) << All();
    const std::string reason = ::geteuid() == 0 ? "Operation not permitted" : "Permission denied";
    EXPECT_NE(
        Messages()[first].find("Cannot create " + (Dir() / kConfigFileName).string() + ".tmp-"),
        std::string::npos)
        << Messages()[first];
    EXPECT_NE(Messages()[first].find(reason), std::string::npos) << how << ": " << All();
    EXPECT_LT(first, Find("Saving the configuration still fails (")) << All();
    // The input log says so too (its own thread writes it).
    EXPECT_TRUE(WaitUntil([&] { return Find("cannot be written: " + reason) >= 0; })) << All();
    EXPECT_LT(HomeSetScoreOnDisk(), 0);  // the file still holds the start

    // Writable again: the newest state reaches the disk by itself.
    readOnly.Undo();
    ASSERT_TRUE(WaitUntil([&] { return Find(kConfigSavedAgain) >= 0; })) << All();
    EXPECT_EQ(HomeSetScoreOnDisk(), 2);
    EXPECT_EQ(engine.GetConfiguration().GetCourtMessagesCommitted(), 3u);
    ASSERT_TRUE(line.Send(SwitchFrame(3)));
    ASSERT_TRUE(WaitUntil([&] { return Find(kInputLogWrittenAgain) >= 0; })) << All();
    ASSERT_TRUE(WaitUntil([&] { return HomeSetScoreOnDisk() == 3; }));
}

TEST_F(EngineSaves, AFolderItCannotWriteToIsReportedBeforeAnyPortOpens) {
    WriteVenue([&](CZelTenConfiguration& c) {
        CZelTenPortInput missing;
        missing.SetSettings(Serial(1, "/dev/ttyZT-readonly-missing"));
        c.SetInput(-1, missing);
    });
    ReadOnlyFolder readOnly;
    std::string how;
    if (!readOnly.Make(Dir(), &how)) GTEST_SKIP() << "cannot make a folder refuse writes: " << how;
    Engine& engine = MakeEngine();
    ASSERT_TRUE(engine.Start());
    EXPECT_FALSE(engine.GetStartReport().bFileSaved);
    const int saveError = Find(kErrorWritingConfig);
    const int portError = Find("Input 1 (Switch, /dev/ttyZT-readonly-missing");
    ASSERT_GE(saveError, 0) << All();
    ASSERT_GE(portError, 0) << All();
    EXPECT_LT(saveError, portError) << All();
    engine.Stop();
}
// The next save's file is made ready ahead (on a memory file system with its room taken); a
// clean stop removes it, so that nothing of the run's saves is left in the folder.
TEST_F(EngineSaves, AStopRemovesTheFileMadeReadyForTheNextSave) {
    PtyPair line;
    ASSERT_TRUE(line.Ok());
    WriteVenue([&](CZelTenConfiguration& c) { OneCourtOnALine(c, line.SlavePath()); });
    Engine& engine = MakeEngine();
    ASSERT_TRUE(engine.Start());
    const auto temporaries = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Dir()))
            if (entry.path().filename().string().find(".tmp-") != std::string::npos)
                names.push_back(entry.path().filename().string());
        return names;
    };
    ASSERT_TRUE(line.Send(SwitchFrame(3)));
    ASSERT_TRUE(
        WaitUntil([&] { return engine.GetConfiguration().GetCourtMessagesCommitted() == 1; }));
    ASSERT_TRUE(WaitUntil([&] { return temporaries().size() == 1; })) << temporaries().size();
    engine.Stop();
    EXPECT_TRUE(temporaries().empty()) << ::testing::PrintToString(temporaries());
    EXPECT_EQ(HomeSetScoreOnDisk(), 0);
}
}  // namespace
