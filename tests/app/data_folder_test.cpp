// One engine per data folder, as the programs see it: a second engine and a configuration write
// are refused while an engine runs, and nothing of the running one is touched.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "child_process.h"

using namespace std::chrono_literals;

namespace {
// Runs the real engine and configuration tool as child processes whose working directory is the
// data folder under test. A test starts an engine, waits until it reports that it is up, and then
// reads ZelTenCfg.dat as the state to compare with. It next tries a second engine or a write, and
// checks the exit code, the text on standard error and the file's bytes. Signals end the engines,
// after which the folder must be usable again.
const std::string kEngine = ZELTEN_ENGINE_EXE;
const std::string kCfgTool = ZELTEN_CFG_EXE;
constexpr auto kDeadline = 30s;

// Binary, so that comparisons see the exact bytes. A file that cannot be opened reads as an empty
// string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A venue of two display positions with team scores, as JSON for zeltennis-cfg write.
const std::string kVenue =
    R"({"homeTeamName": "Lakeside", "homeTeamScore": 3, "numDsplyPositions": 2,
        "dsplyPositions": [{"controller": 1, "enabled": 1}, {"controller": 2, "enabled": 1}]})";

// Returns the tool's exit code, or -1 when it did not start, crashed or ran out of time. The JSON
// goes in on standard input, and closing that input tells the tool that the text is complete. err
// stays untouched when the start fails.
int WriteVenue(const std::string& dir, const std::string& json, std::string* err) {
    ChildProcess cfg;
    if (!cfg.Start(kCfgTool, {"write", "ZelTenCfg.dat"}, dir)) return -1;
    cfg.Write(json);
    cfg.CloseInput();
    const int code = cfg.WaitForExit(kDeadline);
    *err = cfg.Err();
    return code;
}

// A failed ASSERT leaves just this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to end
// the test too. The awaited line marks the engine as up; reading the file or sending a signal
// earlier would race with its start.
void StartEngine(ChildProcess& engine, const std::string& dir) {
    ASSERT_TRUE(engine.Start(kEngine, {"--no-window"}, dir));
    ASSERT_TRUE(engine.WaitForOutput("Stop with Ctrl+C", kDeadline))
        << engine.Out() << engine.Err();
}

TEST(DataFolder, ASecondEngineIsRefusedAndTheFirstRunsOnUntouched) {
    // Declared before the child processes and so destroyed after them: the folder is removed once
    // their destructors have ended what still runs.
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    std::string err;
    ASSERT_EQ(WriteVenue(folder, kVenue, &err), 0) << err;
    ChildProcess first;
    ASSERT_NO_FATAL_FAILURE(StartEngine(first, folder));
    const std::string file = folder + "/ZelTenCfg.dat";
    const std::string before = ReadAll(file);

    const RunResult second = RunProgram(kEngine, {"--no-window"}, folder);
    EXPECT_EQ(second.nExitCode, 3) << second.strOut << second.strErr;
    const std::string pid = std::to_string(first.ProcessId());
    EXPECT_NE(second.strErr.find("zeltennis: Another ZelTennis (process " + pid +
                                 ") is running in " + folder + "; stop it first."),
              std::string::npos)
        << second.strErr;
    // It neither started nor saved: the first engine's file is the same, and the first still
    // runs, holding the folder.
    EXPECT_EQ(second.strOut.find("running in"), std::string::npos) << second.strOut;
    EXPECT_EQ(ReadAll(file), before);
    // Gives a stop that the second engine might have set off 200 ms to show in the output. The
    // exit code 0 after SIGTERM below then confirms that the first engine was still there to end
    // in order.
    EXPECT_FALSE(first.WaitForOutput("stopping", 200ms));
    EXPECT_EQ(ReadAll(folder + "/ZelTenCfg.lock"), pid + "\n");

    first.Signal(SIGTERM);
    ASSERT_EQ(first.WaitForExit(kDeadline), 0) << first.Err();
    // Stopped, the folder is free again.
    ChildProcess third;
    ASSERT_NO_FATAL_FAILURE(StartEngine(third, folder));
    third.Signal(SIGTERM);
    EXPECT_EQ(third.WaitForExit(kDeadline), 0) << third.Err();
}

// SIGKILL cannot be handled, so the engine has no chance to tidy its folder, and the next start
// must cope with whatever is left. WaitForExit gives -1 because a process ended by a signal has no
// normal exit.
TEST(DataFolder, AKilledEngineDoesNotBlockTheNextStart) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    ChildProcess killed;
    ASSERT_NO_FATAL_FAILURE(StartEngine(killed, folder));
    killed.Signal(SIGKILL);
    EXPECT_EQ(killed.WaitForExit(kDeadline), -1);
    ChildProcess next;
    ASSERT_NO_FATAL_FAILURE(StartEngine(next, folder));
    next.Signal(SIGTERM);
    EXPECT_EQ(next.WaitForExit(kDeadline), 0) << next.Err();
}

TEST(DataFolder, WriteIsRefusedWhileAnEngineRunsAndAcceptedAfterItStops) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    ChildProcess engine;
    ASSERT_NO_FATAL_FAILURE(StartEngine(engine, folder));
    const std::string file = folder + "/ZelTenCfg.dat";
    const std::string before = ReadAll(file);

    std::string err;
    EXPECT_EQ(WriteVenue(folder, kVenue, &err), 1);
    EXPECT_NE(err.find("zeltennis-cfg: ZelTennis is running in " + folder + " (process " +
                       std::to_string(engine.ProcessId()) + "); the file was not written."),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("stop ZelTennis, write the file, then start ZelTennis again"),
              std::string::npos)
        << err;
    EXPECT_EQ(ReadAll(file), before);
    // Another file in the same folder is no engine's business.
    ChildProcess other;
    ASSERT_TRUE(other.Start(kCfgTool, {"write", "venue-copy.dat"}, folder));
    other.Write(kVenue);
    other.CloseInput();
    EXPECT_EQ(other.WaitForExit(kDeadline), 0) << other.Err();

    engine.Signal(SIGTERM);
    ASSERT_EQ(engine.WaitForExit(kDeadline), 0) << engine.Err();
    ASSERT_EQ(WriteVenue(folder, kVenue, &err), 0) << err;
    // The same JSON went into both files, so equal bytes show that the write now took effect in
    // full.
    EXPECT_EQ(ReadAll(file), ReadAll(folder + "/venue-copy.dat"));
    EXPECT_NE(ReadAll(file), before);
}

// A link of another name that leads to a running venue's file is that file: the engine would
// write its own state over it at the next court message.
TEST(DataFolder, WriteThroughALinkOfAnotherNameIsRefusedAsForTheFileItself) {
    QTemporaryDir dir, elsewhere;
    const std::string folder = dir.path().toStdString();
    const std::string links = elsewhere.path().toStdString();
    ChildProcess engine;
    ASSERT_NO_FATAL_FAILURE(StartEngine(engine, folder));
    const std::string file = folder + "/ZelTenCfg.dat";
    const std::string before = ReadAll(file);
    std::filesystem::create_symlink(file, links + "/venue.dat");
    // A relative target is resolved from the link's own folder: season.dat leads to venue.dat
    // beside it, and that to the engine's file, which the refusal names for both links.
    std::filesystem::create_symlink("venue.dat", links + "/season.dat");  // a chain, relative
    for (const char* name : {"venue.dat", "season.dat"}) {
        SCOPED_TRACE(name);
        ChildProcess cfg;
        ASSERT_TRUE(cfg.Start(kCfgTool, {"write", name}, links));
        cfg.Write(kVenue);
        cfg.CloseInput();
        EXPECT_EQ(cfg.WaitForExit(kDeadline), 1);
        EXPECT_NE(cfg.Err().find("zeltennis-cfg: ZelTennis is running in " + folder + " (process " +
                                 std::to_string(engine.ProcessId()) + ") (" + name + " leads to " +
                                 file + "); the file was not written."),
                  std::string::npos)
            << cfg.Err();
        EXPECT_EQ(ReadAll(file), before);
        // Comparing the file's bytes would miss a tool that puts a new regular file in place of
        // the link; this check catches it.
        EXPECT_TRUE(std::filesystem::is_symlink(links + "/" + name));
    }
    engine.Signal(SIGTERM);
    ASSERT_EQ(engine.WaitForExit(kDeadline), 0) << engine.Err();
}
}  // namespace
