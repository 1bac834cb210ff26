// zeltennis --demo as a newcomer starts it: the courts play by themselves within seconds, in a
// folder of the demo's own, and the user's folder (with its ZelTenCfg.dat) stays as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "app/demo_venue.h"
#include "child_process.h"
#include "config/configuration.h"

using namespace std::chrono_literals;

namespace {
const std::string kEngine = ZELTEN_ENGINE_EXE;

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Courts of the file in folder whose game or set scores are no longer those of a new match.
int CourtsScored(const std::filesystem::path& folder) {
    CZelTenConfiguration cfg;
    cfg.SetDataDirectory(folder);
    cfg.SetErrorSink([](const std::string&) {});  // a file caught in its rename is read again
    if (!cfg.LoadFromFile()) return 0;
    int scored = 0;
    for (int c = 0; c < cfg.GetNumDsplyPositions(); ++c) {
        const CZelTenDsplyPosition dp = cfg.GetDsplyPosition(c);
        scored += dp.GetHomeGame() != 0 || dp.GetVisitorGame() != 0 ||
                  dp.GetHomeSetScore(0) != -1 || dp.GetVisitorSetScore(0) != -1;
    }
    return scored;
}

TEST(Demo, CourtsPlayOffscreenInAFolderOfTheirOwnAndTheUsersFileStaysAsItWas) {
    QTemporaryDir user, temp;
    const std::filesystem::path userDir = user.path().toStdString();
    const std::string userFile = "a venue's own file, never to be touched by the demo";
    std::ofstream(userDir / kConfigFileName, std::ios::binary) << userFile;

    ChildProcess demo;
    demo.SetEnvironment("QT_QPA_PLATFORM", "offscreen");
    demo.SetEnvironment("TMPDIR", temp.path());
    demo.SetEnvironment("HOME", user.path());
    ASSERT_TRUE(demo.Start(kEngine, {"--demo"}, userDir.string()));
    ASSERT_TRUE(demo.WaitForOutput("play by themselves", 20s)) << demo.Out() << demo.Err();
    const std::string out = demo.Out();
    const std::size_t at = out.find(" in ") + 4;
    const std::filesystem::path demoDir = out.substr(at, out.find(": eight") - at);
    EXPECT_EQ(demoDir.parent_path(), std::filesystem::path(temp.path().toStdString()));

    // Within ten seconds at least four courts have scored, as the saved file shows.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    int scored = 0;
    while ((scored = CourtsScored(demoDir)) < 4 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    EXPECT_GE(scored, 4);

    demo.Signal(SIGTERM);
    EXPECT_EQ(demo.WaitForExit(30s), 0) << demo.Err();
    EXPECT_NE(demo.Out().find("of 8 courts."), std::string::npos) << demo.Out();
    // The demo's folder goes with it; the user's folder holds its file and nothing else.
    EXPECT_FALSE(std::filesystem::exists(demoDir));
    EXPECT_EQ(ReadAll(userDir / kConfigFileName), userFile);
    EXPECT_EQ(QDir(user.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 1);
}
}  // namespace

namespace {
// Without windows the demo names each scoreboard line's device and the command that watches it;
// that command, run as printed, shows the boards: the drivers' layout on line 1, the RTD text on
// line 2.
TEST(DemoHeadless, EachBoardLineCanBeWatchedByThePrintedCommand) {
    QTemporaryDir user, temp;
    ChildProcess demo;
    demo.SetEnvironment("TMPDIR", temp.path());
    ASSERT_TRUE(demo.Start(kEngine, {"--demo", "--no-window"}, user.path().toStdString()));
    ASSERT_TRUE(demo.WaitForOutput("Scoreboard line 2", 20s)) << demo.Out() << demo.Err();
    // Both lines are written at once; the second's command may still be on its way.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    auto whole = [&] {
        const std::string out = demo.Out();
        const std::size_t command = out.find("--device", out.find("Scoreboard line 2"));
        return command != std::string::npos && out.find('\n', command) != std::string::npos;
    };
    while (!whole() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(whole()) << demo.Out();
    const std::string out = demo.Out();
    const char* const shows[2] = {"scoreboards (standard):", "RTD picture:"};
    std::size_t at = 0;
    for (int line = 0; line < 2; ++line) {
        // "    /path/to/zeltennis-board --device /dev/pts/N"
        const std::size_t command = out.find("    ", out.find("Scoreboard line", at));
        const std::string text = out.substr(command + 4, out.find('\n', command) - command - 4);
        at = command + 4;
        const std::size_t space = text.find(' ');
        const std::string board = text.substr(0, space);
        EXPECT_EQ(std::filesystem::path(board).filename(), "zeltennis-board");
        ASSERT_EQ(text.substr(space + 1, 9), "--device ") << text;
        const std::string device = text.substr(space + 10);
        ChildProcess watch;
        ASSERT_TRUE(watch.Start(board, {"--device", device, "--once", "--timeout", "10000"},
                                user.path().toStdString()));
        EXPECT_EQ(watch.WaitForExit(20s), 0) << watch.Err();
        EXPECT_NE(watch.Out().find(shows[line]), std::string::npos) << watch.Out();
    }
    demo.Signal(SIGTERM);
    EXPECT_EQ(demo.WaitForExit(30s), 0) << demo.Err();
}

// The monitor windows of the demo on the screens venue PCs have: whole on the screen, off the
// operator window and off each other, 640 x 400 where there is room.
TEST(Demo, TheMonitorWindowsFitOnTheScreen) {
    const QMargins frame(1, 36, 1, 1);   // a title bar and thin borders
    const QRect window(0, 0, 938, 536);  // the operator window with its frame
    struct Case {
        QRect screen;
        bool bFullSize;
    };
    const Case cases[] = {{QRect(0, 0, 1600, 1000), true},
                          {QRect(0, 0, 1920, 1040), true},
                          {QRect(0, 0, 1366, 768), false},
                          {QRect(0, 0, 1280, 720), false}};
    for (const Case& c : cases) {
        const QRect placedWindow = window.intersected(c.screen);
        const std::array<QRect, 2> places = DemoBoardPlaces(c.screen, placedWindow, frame);
        for (const QRect& p : places) {
            const QRect outer = p.marginsAdded(frame);
            SCOPED_TRACE(std::to_string(c.screen.width()) + "x" +
                         std::to_string(c.screen.height()));
            EXPECT_TRUE(c.screen.contains(outer))
                << outer.x() << "," << outer.y() << " " << outer.width() << "x" << outer.height();
            EXPECT_FALSE(outer.intersects(placedWindow));
            EXPECT_GE(p.height(), 200);
            if (c.bFullSize) {
                EXPECT_EQ(p.size(), QSize(640, 400));
            }
        }
        EXPECT_FALSE(places[0].marginsAdded(frame).intersects(places[1].marginsAdded(frame)));
    }
}
}  // namespace
