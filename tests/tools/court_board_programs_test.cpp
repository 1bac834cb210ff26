// zeltennis-court and zeltennis-board as programs: what the court sends, the board shows.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/pty_pair.h"

namespace {
using namespace std::chrono_literals;

// A child program with its standard output and error on pipes.
class Program {
  public:
    // The text is the program's standard input (which then ends).
    explicit Program(std::vector<std::string> args, const std::string& input = "") {
        // In each pair index 0 is the reading end and index 1 the writing end.
        int in[2], out[2], err[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return;
        std::vector<char*> argv;  // built before the fork: the child only calls exec
        // The pointers lead into the strings of args, which live until the constructor returns.
        // The child has its own copy of that memory after the fork.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        m_pid = ::fork();
        // The child puts the pipe ends on descriptors 0, 1 and 2 and then becomes the program. A
        // return from execv means it failed; _exit then leaves without running the test program's
        // own exit handlers, and Wait gives 127.
        if (m_pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::dup2(err[1], 2);
            ::close(in[1]);
            ::close(out[0]);
            ::close(err[0]);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        // The text is written in one go before any output is read, so it should stay small enough
        // for the pipe's buffer.
        if (!input.empty() && ::write(in[1], input.data(), input.size()) < 0) ADD_FAILURE();
        ::close(in[1]);
        m_out = out[0];
        m_err = err[0];
    }
    ~Program() {
        // After Wait has collected the child, the system may give its number to another process,
        // so m_bDone keeps the signal from being sent again.
        if (m_pid > 0 && !m_bDone) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) ::close(m_out);
        if (m_err >= 0) ::close(m_err);
    }

    // Reads the error output until it holds `text` (or the time-out passed).
    std::string ErrUntil(const std::string& text, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (m_errText.find(text) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            if (!ReadSome(m_err, m_errText, 100ms)) break;
        return m_errText;
    }
    // Waits for the end (at most 10 s; then it is killed) and returns its exit status.
    int Wait() {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        int status = 0;
        // With WNOHANG the call returns 0 while the child is running. Both pipes are emptied
        // meanwhile, since a child that fills one would block and never end. The 20 ms wait on the
        // output keeps the loop from spinning.
        while (::waitpid(m_pid, &status, WNOHANG) == 0) {
            ReadSome(m_out, m_outText, 20ms);
            ReadSome(m_err, m_errText, 0ms);
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
                // The child has been collected above, so the destructor must leave it alone.
                m_bDone = true;
                return -1;
            }
        }
        m_bDone = true;
        // The child may have written more between the last read and its end. That text is still in
        // the pipes and is fetched here without waiting.
        while (ReadSome(m_out, m_outText, 0ms)) {
        }
        while (ReadSome(m_err, m_errText, 0ms)) {
        }
        // A program ended by a signal has no exit status and gives -1, which no expected status
        // equals.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string& Out() const { return m_outText; }
    const std::string& Err() const { return m_errText; }

  private:
    // Makes at most one read and appends what came. False stands for a time-out, an error and the
    // end of the stream alike; at the end poll reports the closed pipe and read returns 0.
    static bool ReadSome(int fd, std::string& into, std::chrono::milliseconds timeout) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return false;
        char buf[4096];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        into.append(buf, static_cast<std::size_t>(n));
        return true;
    }
    pid_t m_pid = -1;
    int m_out = -1, m_err = -1;
    bool m_bDone = false;
    std::string m_outText, m_errText;
};

// Two pseudo-terminals joined by a relay, so that two programs can each open a device path:
// what is written on Left() comes out on Right().
class PtyCable {
  public:
    // Members are built in the order of their declaration. m_relay comes last, so both terminals
    // and m_stop exist before the thread uses them.
    PtyCable() : m_relay([this] { Relay(); }) {}
    ~PtyCable() {
        // The flag has to be set before the join, or the thread would never leave its loop. The
        // join in turn must come before the terminals are destroyed.
        m_stop = true;
        m_relay.join();
    }
    bool Ok() const { return m_left.Ok() && m_right.Ok(); }
    std::string Left() const { return m_left.SlavePath(); }
    std::string Right() const { return m_right.SlavePath(); }

  private:
    void Relay() {
        while (!m_stop) {
            // The 20 ms limit brings the loop back to m_stop even when nothing is sent. Bytes go
            // from left to right only.
            const auto bytes = m_left.Receive(4096, 20ms);
            if (!bytes.empty()) m_right.Send(bytes);
        }
    }
    PtyPair m_left, m_right;
    // Written by the destructor's thread and read by the relay, hence atomic.
    std::atomic<bool> m_stop{false};
    std::thread m_relay;
};

// execv does not search PATH, so the macros must give paths and not bare program names.
const std::string kCourt = ZELTEN_COURT_TOOL;
const std::string kBoard = ZELTEN_BOARD_TOOL;

TEST(CourtAndBoard, ConsoleFramesOverAPseudoTerminalCable) {
    PtyCable cable;
    ASSERT_TRUE(cable.Ok());
    Program board({kBoard, "--device", cable.Right(), "--once", "--timeout", "8000"});
    // Scores are given in pairs of home and visitor: 40 and 15 are the game, 6-4 and 2-3 the sets.
    // The board prints them by side, so home shows 6 2 and visitor 4 3, with _ for the third set.
    Program court({kCourt, "--device", cable.Left(), "court", "3", "40", "15", "6-4", "2-3",
                   "serve", "home", "winner", "home", "next", "team", "12", "7"});
    EXPECT_EQ(court.Wait(), 0) << court.Err();
    ASSERT_EQ(board.Wait(), 0) << board.Err();
    EXPECT_EQ(board.Out(),
              "scoreboards (standard):\n"
              "court 3: home game 40 sets 6 2 _ | visitor game 15 sets 4 3 _ | serve home | home "
              "won | next court\n"
              "console team scores 12 -  7\n\n");
}

TEST(CourtAndBoard, SwitchFramesAndCommandsFromStandardInputOverTcp) {
    // Port 0 lets the system choose a free port, so the test cannot clash with another program.
    // The real address is known only from the board's error output and must be read before the
    // court program starts.
    Program board({kBoard, "--listen", "127.0.0.1:0", "--once", "--timeout", "8000"});
    const std::string err = board.ErrUntil("\n", 5s);
    const std::size_t at = err.find("listening on ");
    ASSERT_NE(at, std::string::npos) << err;
    // "listening on " is 13 characters long. The address runs from there to the end of the line.
    const std::string address = err.substr(at + 13, err.find('\n', at) - at - 13);
    // A line with a mistake is reported and skipped; the next line is sent.
    Program court({kCourt, "--connect", address}, "switch 1000\nswitch 5 # button 1\n");
    EXPECT_EQ(court.Wait(), 0) << court.Err();
    EXPECT_NE(court.Err().find("switch: expected one switch number"), std::string::npos)
        << court.Err();
    ASSERT_EQ(board.Wait(), 0) << board.Err();
    // The refused 1000 leaves no trace on the board, and the text after # is not sent as part of
    // the command.
    EXPECT_EQ(board.Out(), "switch 5\n\n");
}

TEST(CourtAndBoard, BadCommandsAreRefusedBeforeAnythingIsSent) {
    // The first command is correct and only the second is bad, yet the call as a whole ends with
    // status 2.
    Program court({kCourt, "--device", "/dev/null", "switch", "5", "court", "9", "0", "0"});
    EXPECT_EQ(court.Wait(), 2);
    EXPECT_NE(court.Err().find("court"), std::string::npos) << court.Err();
    Program help({kCourt, "--help"});
    EXPECT_EQ(help.Wait(), 0);
    for (const char* word : {"--device", "--listen", "--connect", "--baud", "--pace", "switch",
                             "court", "team", "replay", "raw", "sleep"})
        EXPECT_NE(help.Out().find(word), std::string::npos) << word;
    Program boardHelp({kBoard, "--help"});
    EXPECT_EQ(boardHelp.Wait(), 0);
    for (const char* word : {"--device", "--listen", "--connect", "--baud", "--layout", "--quiet",
                             "--once", "--timeout", "--frames"})
        EXPECT_NE(boardHelp.Out().find(word), std::string::npos) << word;

    // A bad option is named, also before a line is given, and nothing is opened.
    struct Case {
        // The cases also cover places where an option is easily missed: "-v" after the words of a
        // command is still taken for an option, and "--once=1" does not pass for --once.
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{kCourt, "--frob"}, "zeltennis-court: unknown option --frob (see --help)\n"},
        {{kCourt, "--device", "/dev/null", "switch", "3", "-v"},
         "zeltennis-court: unknown option -v (see --help)\n"},
        {{kCourt, "--pace"}, "zeltennis-court: --pace needs milliseconds\n"},
        {{kCourt, "--listen", "nowhere"},
         "zeltennis-court: --listen: not a HOST:PORT address: nowhere\n"},
        {{kBoard, "-x"}, "zeltennis-board: unknown option -x (see --help)\n"},
        {{kBoard, "--device", "/dev/null", "--once=1"},
         "zeltennis-board: unknown option --once=1 (see --help)\n"},
        {{kBoard, "--device", "/dev/null", "--layout", "round"},
         "zeltennis-board: unknown layout round (standard, brenmoor, zorrin or drivers)\n"},
        {{kBoard, "--device", "/dev/null", "extra"},
         "zeltennis-board: unexpected extra (see --help)\n"},
        {{kBoard}, "zeltennis-board: name a line: --device, --listen or --connect (see --help)\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.args.back());
        Program p(k.args);
        // Wait has to come before Err, because it collects the text that is compared next.
        EXPECT_EQ(p.Wait(), 2);
        EXPECT_EQ(p.Err(), k.error);
    }
}
}  // namespace
