// The engine program as an operator starts it: its command line, and start and stop without a
// window, a display or a session bus.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <regex>
#include <vector>

#include "child_process.h"
#include "config/configuration.h"
#include "support/pty_pair.h"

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
std::string ReadText(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// --no-window runs the venue in zeltennis-headless, which maps none of the window's libraries;
// where that program is missing, the venue runs all the same in zeltennis, and says why.
TEST(Program, WithoutAWindowTheVenueRunsInTheHeadlessProgramOrElseInItself) {
    QTemporaryDir dir, lone;
    // zeltennis alone in a folder: nothing beside it, nothing in ../libexec/zeltennis.
    const QString loneEngine = lone.filePath("zeltennis");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(kEngine), loneEngine));
    for (bool alone : {false, true}) {
        SCOPED_TRACE(alone ? "zeltennis alone" : "zeltennis of the build");
        ChildProcess engine;
        ASSERT_TRUE(engine.Start(alone ? loneEngine.toStdString() : kEngine, {"--no-window"},
                                 dir.path().toStdString()));
        ASSERT_TRUE(engine.WaitForOutput("Stop with Ctrl+C", 20s)) << engine.Out() << engine.Err();
        const std::string proc = "/proc/" + std::to_string(engine.ProcessId());
        std::error_code ec;
        const std::string exe = std::filesystem::read_symlink(proc + "/exe", ec).filename();
        const std::string maps = ReadText(proc + "/maps");
        ASSERT_FALSE(maps.empty());
        const bool windowLibraries = maps.find("libQt6Widgets") != std::string::npos ||
                                     maps.find("libQt6Gui") != std::string::npos;
        if (alone) {
            EXPECT_EQ(exe, "zeltennis");
            EXPECT_NE(engine.Err().find("zeltennis-headless cannot be started"), std::string::npos)
                << engine.Err();
        } else {
            EXPECT_EQ(exe, "zeltennis-headless");
            EXPECT_FALSE(windowLibraries) << maps;
            EXPECT_EQ(engine.Err().find("cannot be started"), std::string::npos) << engine.Err();
        }
        engine.Signal(SIGTERM);
        EXPECT_EQ(engine.WaitForExit(30s), 0) << engine.Out() << engine.Err();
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

// A venue of many ports under a low open-file limit. With a hard limit the program cannot
// raise, the ports it finds no descriptor for are reported as not open and the rest run; with
// only a low soft limit, the program raises it and every port opens.
TEST(Program, ALowOpenFileLimitCostsPortsNeverTheProgram) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers' own checks open descriptors (a pipe to test whether memory is readable),
    // and report false faults when none is left.
    GTEST_SKIP() << "not meaningful under the sanitizers, which need free descriptors themselves";
#endif
    constexpr int kInputs = 40;
    std::vector<std::unique_ptr<PtyPair>> lines;
    QTemporaryDir dir;
    {
        CZelTenConfiguration venue;
        venue.SetDataDirectory(dir.path().toStdString());
        for (int i = 0; i < kInputs; ++i) {
            lines.push_back(std::make_unique<PtyPair>());
            ASSERT_TRUE(lines.back()->Ok());
            // The program must not inherit the test's side of the lines.
            fcntl(lines.back()->Master(), F_SETFD, FD_CLOEXEC);
            fcntl(lines.back()->Slave(), F_SETFD, FD_CLOEXEC);
            CQxPortSettings s;
            s.nKind = kPortSerial;
            s.nPort = i + 1;
            s.strName = lines.back()->SlavePath();
            CZelTenPortInput input;
            input.SetSettings(s);
            venue.SetInput(-1, input);
        }
        ASSERT_TRUE(venue.SaveToFile());
    }
    const struct {
        const char* limit;
        bool allOpen;
    } cases[] = {{"--nofile=48:48", false}, {"--nofile=48:4096", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        ChildProcess engine;
        ASSERT_TRUE(engine.Start("prlimit", {c.limit, "--", kEngine, "--no-window"},
                                 dir.path().toStdString()));
        ASSERT_TRUE(engine.WaitForOutput("Stop with Ctrl+C", 30s)) << engine.Out() << engine.Err();
        const std::string opened = "inputs open " + std::to_string(kInputs) + " of ";
        if (c.allOpen) {
            EXPECT_NE(engine.Out().find(opened), std::string::npos) << engine.Out();
            EXPECT_EQ(engine.Err().find("did not open"), std::string::npos) << engine.Err();
        } else {
            EXPECT_EQ(engine.Out().find(opened), std::string::npos) << engine.Out();
            EXPECT_NE(engine.Err().find("did not open: no free file descriptor"), std::string::npos)
                << engine.Err();
        }
        engine.Signal(SIGTERM);
        EXPECT_EQ(engine.WaitForExit(30s), 0) << engine.Out() << engine.Err();
    }
}
}  // namespace
