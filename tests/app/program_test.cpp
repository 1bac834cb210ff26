// The engine program as an operator starts it: its command line, and start and stop without a
// window, a display or a session bus.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include "platform/resource_limits.h"
#include "support/pty_pair.h"

using namespace std::chrono_literals;

namespace {
const std::string kEngine = ZELTEN_ENGINE_EXE;

// Root ignores permission bits and process limits, so as root the program runs as a user of the
// test's own: a user id that no account has, so that no other process counts against its process
// limit (setpriv of util-linux switches). Any other user runs it as itself.
class PlainUser {
  public:
    PlainUser()
        : m_bSwitch(::geteuid() == 0), m_uid(m_bSwitch ? 61000 + ::getpid() % 4000 : ::getuid()) {}
    uid_t Uid() const { return m_uid; }
    // The command line that runs `command` as this user.
    std::pair<std::string, std::vector<std::string>> Command(
        const std::vector<std::string>& command) const {
        if (!m_bSwitch) return {command.front(), {command.begin() + 1, command.end()}};
        const std::string id = std::to_string(m_uid);
        std::vector<std::string> args{"--reuid=" + id, "--regid=" + id, "--clear-groups", "--"};
        args.insert(args.end(), command.begin(), command.end());
        return {"setpriv", args};
    }
    // A folder of the test that this user may write in.
    bool Own(const QTemporaryDir& dir) const {
        return !m_bSwitch || ::chown(dir.path().toLocal8Bit().constData(), m_uid, m_uid) == 0;
    }
    bool Start(ChildProcess& child, const std::vector<std::string>& command,
               const std::string& folder) const {
        const auto [exe, args] = Command(command);
        return child.Start(exe, args, folder);
    }

  private:
    bool m_bSwitch;
    uid_t m_uid;
};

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
    PortSettings settings;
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
            PortSettings s;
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
// A runtime folder this user cannot enter (su without '-' from a desktop keeps the desktop's
// XDG_RUNTIME_DIR): no session bus, and the venue runs.
TEST(Program, StartsWhenItsRuntimeFolderCannotBeEntered) {
    const PlainUser user;
    QTemporaryDir dir, runtime;
    ASSERT_TRUE(user.Own(dir));
    // Root's own and closed to others; closed to its owner too when that is the test's user.
    ASSERT_EQ(::chmod(runtime.path().toLocal8Bit().constData(), ::geteuid() == 0 ? 0700 : 0), 0);
    ChildProcess engine;
    engine.SetEnvironment("XDG_RUNTIME_DIR", runtime.path());
    ASSERT_TRUE(user.Start(engine, {kEngine, "--no-window"}, dir.path().toStdString()));
    ASSERT_TRUE(engine.WaitForOutput("Stop with Ctrl+C", 20s)) << engine.Out() << engine.Err();
    EXPECT_TRUE(engine.WaitForError(
        "no session bus: " + runtime.path().toStdString() + "/bus: Permission denied", 10s))
        << engine.Err();
    engine.Signal(SIGTERM);
    EXPECT_EQ(engine.WaitForExit(30s), 0) << engine.Out() << engine.Err();
    ::chmod(runtime.path().toLocal8Bit().constData(), 0700);
}

// A process limit that leaves the program too few threads: a message before anything is
// touched, never an abort.
TEST(Program, AProcessLimitThatLeavesTooFewThreadsIsAMessageBeforeAnythingIsTouched) {
    const PlainUser user;
    for (const char* limit : {"--nproc=1", "--nproc=2"}) {
        SCOPED_TRACE(limit);
        QTemporaryDir dir;
        ASSERT_TRUE(user.Own(dir));
        ChildProcess engine;
#if defined(__SANITIZE_ADDRESS__)
        // The leak check at the end runs on a thread of its own, which the limit refuses too.
        engine.SetEnvironment("ASAN_OPTIONS",
                              qEnvironmentVariable("ASAN_OPTIONS") + ":detect_leaks=0");
#endif
        ASSERT_TRUE(user.Start(engine, {"prlimit", limit, "--", kEngine, "--no-window"},
                               dir.path().toStdString()));
        EXPECT_EQ(engine.WaitForExit(30s), 4) << engine.Out() << engine.Err();
        EXPECT_NE(engine.Err().find("zeltennis: the system refuses this program the threads a "
                                    "venue runs (only "),
                  std::string::npos)
            << engine.Err();
        std::string who = UserName(user.Uid());
        who[0] = 'U';
        EXPECT_NE(engine.Err().find(who + " may run at most " + std::string(limit + 8) +
                                    " processes and threads at once (ulimit -u, RLIMIT_NPROC)"),
                  std::string::npos)
            << engine.Err();
        EXPECT_NE(engine.Err().find("The venue is not started."), std::string::npos);
        EXPECT_FALSE(QFile::exists(dir.filePath("ZelTenCfg.dat")));
    }
}

// A file-size limit below the size of the venue's file is a full disk: the save error, and the
// venue runs and stops as always (no SIGXFSZ).
TEST(Program, AFileSizeLimitBelowTheFileIsAFailedSaveNotTheEnd) {
    QTemporaryDir dir;
    {
        CZelTenConfiguration venue;
        venue.SetDataDirectory(dir.path().toStdString());
        venue.SetNumDsplyPositions(40);  // 4 217 bytes
        ASSERT_TRUE(venue.SaveToFile());
    }
    const std::string file = dir.filePath("ZelTenCfg.dat").toStdString();
    ASSERT_GT(std::filesystem::file_size(file), 2048u);
    // The limit holds for standard output and error too: they stay well below it.
    ChildProcess engine;
    ASSERT_TRUE(engine.Start("prlimit", {"--fsize=2048", "--", kEngine, "--no-window"},
                             dir.path().toStdString()));
    ASSERT_TRUE(engine.WaitForOutput("Stop with Ctrl+C", 20s)) << engine.Out() << engine.Err();
    EXPECT_NE(engine.Out().find("(ZelTenCfg.dat loaded, cannot be saved)"), std::string::npos)
        << engine.Out();
    EXPECT_NE(engine.Err().find("Error writing the configuration file. Cannot write "),
              std::string::npos)
        << engine.Err();
    EXPECT_NE(engine.Err().find("File too large"), std::string::npos) << engine.Err();
    engine.Signal(SIGTERM);
    EXPECT_EQ(engine.WaitForExit(30s), 0) << engine.Out() << engine.Err();
    CZelTenConfiguration loaded;
    loaded.SetDataDirectory(dir.path().toStdString());
    EXPECT_TRUE(loaded.LoadFromFile());
    EXPECT_EQ(loaded.GetNumDsplyPositions(), 40);
}

// DISPLAY names an X server that is gone: a message that says what --no-window is for, never
// the platform plugin's abort.
TEST(Program, ALostXServerIsAMessageNamingNoWindow) {
    int display = 4700 + ::getpid() % 200;
    while (QFile::exists("/tmp/.X11-unix/X" + QString::number(display))) ++display;
    QTemporaryDir dir;
    ChildProcess engine;
    engine.SetEnvironment("DISPLAY", ":" + QString::number(display));
    ASSERT_TRUE(engine.Start(kEngine, {}, dir.path().toStdString()));
    EXPECT_EQ(engine.WaitForExit(30s), 2) << engine.Out() << engine.Err();
    EXPECT_NE(engine.Err().find("zeltennis: the X display :" + std::to_string(display) +
                                " cannot be reached"),
              std::string::npos)
        << engine.Err();
    EXPECT_NE(engine.Err().find("'zeltennis --no-window'"), std::string::npos) << engine.Err();
    EXPECT_EQ(engine.Err().find("Reinstalling"), std::string::npos) << engine.Err();
    EXPECT_FALSE(QFile::exists(dir.filePath("ZelTenCfg.dat")));
}

// A data folder this user may not write: the messages name the user, the folder and the right it
// lacks.
TEST(Program, AFolderItCannotWriteSaysWhichUserNeedsWhichRight) {
    const PlainUser user;
    QTemporaryDir dir;
    // As root the folder stays root's (drwxr-xr-x); a plain user loses its own write bit.
    ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), ::geteuid() == 0 ? 0755 : 0555), 0);
    ChildProcess engine;
    ASSERT_TRUE(user.Start(engine, {kEngine, "--no-window"}, dir.path().toStdString()));
    ASSERT_TRUE(engine.WaitForOutput("Stop with Ctrl+C", 20s)) << engine.Out() << engine.Err();
    EXPECT_NE(engine.Out().find("cannot be saved"), std::string::npos) << engine.Out();
    const std::string right =
        UserName(user.Uid()) + " needs write permission on the folder " + dir.path().toStdString();
    EXPECT_NE(engine.Err().find("Error writing the configuration file. "), std::string::npos)
        << engine.Err();
    EXPECT_NE(engine.Err().find(right), std::string::npos) << engine.Err();
    engine.Signal(SIGTERM);
    EXPECT_EQ(engine.WaitForExit(30s), 0) << engine.Out() << engine.Err();
    ::chmod(dir.path().toLocal8Bit().constData(), 0700);
}
}  // namespace
