// The engine program as an operator starts it: its command line, and start and stop without a
// window, a display or a session bus.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <regex>

#include "child_process.h"
#include "config/configuration.h"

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

TEST(Program, RunsUntilSigtermSigintOrSighupAndEndsCleanly) {
    for (int signo : {SIGTERM, SIGINT, SIGHUP}) {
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
TEST(Program, EveryLineIsStampedUnlessTheJournalStampsIt) {
    QTemporaryDir dir;
    // An input whose device is missing: one message on standard error.
    CZelTenConfiguration venue;
    venue.SetDataDirectory(dir.path().toStdString());
    CZelTenPortInput input;
    CQxPortSettings settings;
    settings.nKind = kPortSerial;
    settings.strName = "/dev/ttyZT-stamp-missing";
    input.SetSettings(settings);
    venue.SetInput(-1, input);
    ASSERT_TRUE(venue.SaveToFile());

    const std::string stamp = "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} ";
    for (bool journal : {false, true}) {
        ChildProcess engine;
        if (journal) engine.SetEnvironment("JOURNAL_STREAM", "8:12345");
        ASSERT_TRUE(engine.Start(kEngine, {"--no-window"}, dir.path().toStdString()));
        ASSERT_TRUE(engine.WaitForOutput("Stop with Ctrl+C", 20s)) << engine.Out() << engine.Err();
        engine.Signal(SIGTERM);
        ASSERT_EQ(engine.WaitForExit(30s), 0) << engine.Err();
        const std::string prefix = journal ? "" : stamp;
        const std::regex out("(" + prefix + "ZelTennis [^\n]*\n)+");
        const std::regex err("(" + prefix + "zeltennis: [^\n]*\n)+");
        EXPECT_TRUE(std::regex_match(engine.Out(), out)) << journal << "\n" << engine.Out();
        EXPECT_TRUE(std::regex_match(engine.Err(), err)) << journal << "\n" << engine.Err();
        EXPECT_NE(engine.Err().find("zeltennis: Input 1 "), std::string::npos) << engine.Err();
        EXPECT_EQ(std::regex_search(engine.Out(), std::regex("^" + stamp)), !journal);
    }
}
}  // namespace
