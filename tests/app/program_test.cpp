// The engine program as an operator starts it: its command line, and start and stop without a
// window, a display or a session bus.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <csignal>

#include "child_process.h"

using namespace std::chrono_literals;

namespace {
const std::string kEngine = ZELTEN_ENGINE_EXE;

TEST(Program, AnswersHelpAndVersionAndRefusesWhatItDoesNotKnow) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    struct Case {
        std::vector<std::string> args;
        int nExitCode;
        std::string strOut;
        std::string strErr;
    };
    const Case cases[] = {
        {{"--version"}, 0, "2.49.3\n", ""},
        {{"--help"}, 0, "--no-window", ""},
        {{"--no-window", "--help"}, 0, "Usage: zeltennis", ""},
        {{"--frobnicate"}, 2, "", "unknown argument '--frobnicate'"},
        {{"--no-window", "-x"}, 2, "", "unknown argument '-x'"},
        {{}, 2, "", "--no-window"},
    };
    for (const Case& c : cases) {
        const RunResult r = RunProgram(kEngine, c.args, folder);
        const std::string what = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(r.nExitCode, c.nExitCode) << what;
        EXPECT_NE(r.strOut.find(c.strOut), std::string::npos) << what << ": " << r.strOut;
        EXPECT_NE(r.strErr.find(c.strErr), std::string::npos) << what << ": " << r.strErr;
    }
    // Nothing but the run writes the configuration file.
    EXPECT_FALSE(QFile::exists(dir.filePath("ZelTenCfg.dat")));
}

TEST(Program, RunsUntilSigtermOrSigintAndEndsCleanly) {
    for (int signo : {SIGTERM, SIGINT}) {
        QTemporaryDir dir;
        ChildProcess engine;
        ASSERT_TRUE(engine.Start(kEngine, {"--no-window"}, dir.path().toStdString()));
        ASSERT_TRUE(engine.WaitForOutput("Stop with Ctrl+C", 20s)) << engine.Out() << engine.Err();
        // Still running a while later: the program waits for its signal, not for input.
        EXPECT_FALSE(engine.WaitForOutput("stopped", 300ms));
        engine.Signal(signo);
        EXPECT_EQ(engine.WaitForExit(30s), 0) << signo << engine.Out() << engine.Err();
        EXPECT_NE(engine.Out().find("ZelTennis stopped."), std::string::npos) << engine.Out();
    }
}
}  // namespace
