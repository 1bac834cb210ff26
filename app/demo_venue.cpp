/*
 * Builds a small venue out of pseudo-terminals and plays matches on it. Create writes a
 * configuration file that names the slave ends as serial ports, for an engine started on that
 * folder. One umpire thread writes switch frames into the switch box line and reads the courts
 * back from the engine's configuration to choose its next press. One thread for each scoreboard
 * line reads what arrives there, and either turns it into views for the sink or passes the bytes
 * on to a watch line. Create comes first, then SetViewSink or OpenWatchLines, then StartPlay;
 * StopPlay must come before the engine goes.
 */
#include "app/demo_venue.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>

#include "app/engine.h"
#include "config/configuration.h"
#include "inputs/switch_frame.h"
#include "tools/board_monitor.h"
#include "tools/tool_line.h"

DemoCourtScores DemoScores(const CZelTenConfiguration& cfg) {
    DemoCourtScores scores;
    for (int c = 0; c < kDemoCourts; ++c)
        scores[static_cast<std::size_t>(c)] = cfg.GetDsplyPosition(c);
    return scores;
}

// Compares only the end points: a court whose scores have come back to their starting values
// counts as unchanged, however much was played on it.
int DemoCourtsChanged(const CZelTenConfiguration& cfg, const DemoCourtScores& start) {
    int changed = 0;
    for (int c = 0; c < kDemoCourts; ++c) {
        const CZelTenDsplyPosition now = cfg.GetDsplyPosition(c);
        const CZelTenDsplyPosition& was = start[static_cast<std::size_t>(c)];
        bool differs =
            now.GetHomeGame() != was.GetHomeGame() || now.GetVisitorGame() != was.GetVisitorGame();
        for (int s = 0; s < 3; ++s)
            differs = differs || now.GetHomeSetScore(s) != was.GetHomeSetScore(s) ||
                      now.GetVisitorSetScore(s) != was.GetVisitorSetScore(s);
        changed += differs;
    }
    return changed;
}

std::array<QRect, 2> DemoBoardPlaces(const QRect& screen, const QRect& windowFrame,
                                     const QMargins& frame) {
    constexpr int kGap = 10, kWidth = 640, kHeight = 400, kLeast = 200;
    const int frameW = frame.left() + frame.right();
    const int frameH = frame.top() + frame.bottom();
    std::array<QRect, 2> places;
    // QRect's right() and bottom() name the last pixel inside, hence the + 1 here and below.
    // Example: a 1920 x 1080 screen, a window frame of 800 x 600 at the top left, and margins of 2
    // with 30 on top. Then below is 599 + 1 + 10 = 610 and heightBelow is 1080 - 610 - 32 = 438,
    // so both boards get the full 640 x 400, with their client areas at x 2 and 656 and y 640.
    const int below = windowFrame.bottom() + 1 + kGap;
    const int heightBelow = screen.bottom() + 1 - below - frameH;
    if (heightBelow >= kLeast) {
        const int width = std::min(kWidth, (screen.width() - kGap) / 2 - frameW);
        const int height = std::min(kHeight, heightBelow);
        for (int i = 0; i < 2; ++i)
            places[static_cast<std::size_t>(i)] =
                QRect(screen.left() + i * (width + frameW + kGap) + frame.left(),
                      below + frame.top(), width, height);
        return places;
    }
    // Beside the window, one above the other.
    const int left = std::min(windowFrame.right() + 1 + kGap, screen.right() + 1 - kLeast - frameW);
    // The cap on left keeps at least 200 pixels of client width on the screen. Example: a 1366 x
    // 768 screen, a 900 x 700 window frame at the top left and the same margins give left 910,
    // width 1366 - 910 - 4 = 452 and height 379 - 32 = 347; the second frame then ends exactly at
    // the bottom of the screen.
    const int width = std::min(kWidth, screen.right() + 1 - left - frameW);
    const int height = std::min(kHeight, (screen.height() - kGap) / 2 - frameH);
    for (int i = 0; i < 2; ++i)
        places[static_cast<std::size_t>(i)] =
            QRect(left + frame.left(), screen.top() + i * (height + frameH + kGap) + frame.top(),
                  width, height);
    return places;
}

bool CreateDemoVenue(DemoVenue& venue) {
    std::string error;
    if (venue.Create(&error)) return true;
    std::cerr << "zeltennis: the demo venue cannot be set up: " << error << "\n";
    return false;
}

// Engine::Report calls the sink with its sink lock held, so messages from several threads come out
// one at a time. For the same reason a sink must not report through the engine itself: it would
// wait for its own lock.
void ReportDemoMessages(Engine& engine) {
    engine.SetMessageSink(
        [](const std::string& m) { std::cerr << "zeltennis: " << m << std::endl; });
}

void PrintDemoStarted(const DemoVenue& venue, const char* howToStop) {
    std::cout << "ZelTennis demo venue in " << venue.Folder().string()
              << ": eight courts play by themselves; stop with " << howToStop << "." << std::endl;
}

void PrintDemoWatchLines(const DemoVenue& venue) {
    // The monitor beside this program (the build's bin/), else the one on the path.
    std::error_code ec;
    // If the link cannot be read, ec is set, the loop below accepts no folder, and the bare
    // program name is printed for the shell to find.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::string board = "zeltennis-board";
    for (const std::filesystem::path& folder :
         {self.parent_path(), self.parent_path() / "../../bin"})
        if (!ec && std::filesystem::exists(folder / board, ec)) {
            // Resolves the ".." of the second folder, so that the printed command holds a plain
            // path.
            board = std::filesystem::weakly_canonical(folder / board, ec).string();
            break;
        }
    const char* const what[2] = {"the court drivers (standard layout)",
                                 "the RTD text through the controller"};
    for (int i = 0; i < 2; ++i) {
        const std::string device = venue.WatchDevice(i);
        if (device.empty()) continue;
        std::cout << "Scoreboard line " << i + 1 << ", " << what[i] << ", on " << device
                  << "; watch it in another terminal with:\n    " << board << " --device " << device
                  << std::endl;
    }
}

// Play stops first: once its threads are joined the press count is final and no umpire uses the
// engine while it closes its ports.
void EndDemo(DemoVenue& venue, Engine& engine, const DemoCourtScores& start) {
    venue.StopPlay();
    const int changed = DemoCourtsChanged(engine.GetConfiguration(), start);
    engine.Stop();
    std::cout << "ZelTennis demo stopped: " << venue.Presses() << " presses; scores changed on "
              << changed << " of " << kDemoCourts << " courts." << std::endl;
}

namespace {
using namespace std::chrono_literals;

constexpr int kSwitchPort = 1, kDirectPort = 2, kRtdPort = 3;
// The Brenmoor controller's items on page 1: point, the three set scores, serve (offered because
// the first output drives the boards directly).
constexpr int kItemPoint = 1, kItemServe = 5;

// Court c takes entries 2c and 2c + 1, which Create numbers from 1: court 3 has players 7 and 8.
const char* const kPlayers[2 * kDemoCourts] = {
    "Ada Alder", "Bo Birch",    "Cy Cedar", "Di Dogwood", "Ed Elm",    "Fay Fir",
    "Gus Gorse", "Hal Hazel",   "Ivy Ilex", "Jo Juniper", "Kit Larch", "Lu Linden",
    "Mo Maple",  "Nell Nettle", "Otto Oak", "Pia Poplar"};

PortSettings SerialPort(int number, const std::string& path) {
    PortSettings s;
    s.nKind = kPortSerial;
    s.nPort = number;
    s.strName = path;
    return s;
}

// A set is over at 6 games with a lead of two, or at 7.
bool SetOver(int home, int visitor) {
    // 6-4 and 7-5 are over by the lead, 7-6 by the seventh game; 6-5 plays on.
    return (home >= 6 || visitor >= 6) &&
           (std::abs(home - visitor) >= 2 || home == 7 || visitor == 7);
}
}  // namespace

// The controller side of a pseudo-terminal; the program opens the other side by its path.
struct DemoVenue::Line {
    int master = -1;
    // On Linux, reading a master fails with EIO once the last open slave has been closed. PassOn
    // also uses this end to flush unread bytes.
    int keepSlave = -1;  // keeps the line up between the program's opens
    std::string path;
    std::unique_ptr<CToolLine> reader;  // scoreboard lines: the master, read back

    bool Open(std::string* error) {
        char name[128] = {};
        if (openpty(&master, &keepSlave, name, nullptr, nullptr) != 0) {
            *error = "no pseudo-terminal for the demo venue";
            return false;
        }
        termios tio{};
        // Raw mode lets the bytes through unchanged. In the default mode the terminal would echo
        // frames back to their sender and treat some byte values as control characters or line
        // ends.
        for (int fd : {master, keepSlave}) {
            tcgetattr(fd, &tio);
            cfmakeraw(&tio);
            tcsetattr(fd, TCSANOW, &tio);
        }
        path = name;
        return true;
    }
    // Only one of the two may close the master: a second close could hit a descriptor that has
    // since been given to something else.
    ~Line() {
        if (reader)
            reader.reset();  // it owns the master
        else if (master >= 0)
            ::close(master);
        if (keepSlave >= 0) ::close(keepSlave);
    }
};

DemoVenue::DemoVenue() = default;

// The threads use the lines through plain references, so they are joined before any line is
// closed. m_folder is set only after mkdtemp has made the folder, so nothing else is ever removed
// here, and a venue that Create left half made is cleared up as well.
DemoVenue::~DemoVenue() {
    StopPlay();
    m_boards.clear();
    m_switchBox.reset();
    if (!m_folder.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
}

bool DemoVenue::Create(std::string* error) {
    // TMPDIR may name no folder: then the reason, not the end of the program.
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec) {
        *error = "no folder for temporary files (" + ec.message() + ")";
        return false;
    }
    // mkdtemp writes the folder's real name over the X characters, so it needs a string it can
    // change.
    std::string pattern = (temp / "zeltennis-demo-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        *error =
            "no folder for the demo venue in " + temp.string() + " (" + std::strerror(errno) + ")";
        return false;
    }
    m_folder = pattern;
    m_switchBox = std::make_unique<Line>();
    if (!m_switchBox->Open(error)) return false;
    for (int i = 0; i < 2; ++i) {
        m_boards.push_back(std::make_unique<Line>());
        if (!m_boards.back()->Open(error)) return false;
        // From here the reader owns the master.
        m_boards.back()->reader = CToolLine::Adopt(m_boards.back()->master);
    }

    // This configuration only serves to write the file; the engine has its own. The lines are
    // opened before it is filled because their device paths go into the port records.
    CZelTenConfiguration cfg;
    cfg.SetDataDirectory(m_folder);
    cfg.SetHomeTeamName("Riverside");
    cfg.SetVisitorTeamName("Hilltop");
    cfg.SetControllerType(kControllerBrenmoor);
    cfg.SetHomeIndicator("H");
    cfg.SetVisitorIndicator("V");
    for (int i = 0; i < 2 * kDemoCourts; ++i)
        cfg.InsertPlayer(-1, CZelTenPlayer(i + 1, kPlayers[i]));
    cfg.SetNumDsplyPositions(kDemoCourts);
    for (int c = 0; c < kDemoCourts; ++c) {
        cfg.AddDsplyPosition();
        CZelTenDsplyPosition dp;
        dp.SetController(c + 1);
        dp.SetEnabled(TRUE);
        dp.SetHomePlayer(0, 2 * c + 1);
        dp.SetVisitorPlayer(0, 2 * c + 2);
        dp.SetHomeServe(TRUE);
        // dp is a separate object, so the court has its settings only once it is stored here.
        cfg.SetDsplyPosition(c, dp);
    }
    CZelTenPortInput input;
    input.SetSettings(SerialPort(kSwitchPort, m_switchBox->path));
    input.SetFirstController(1);
    input.SetLastController(kDemoCourts);
    std::vector<std::int32_t> map;
    // The map is simply 0 to 7. Umpires depends on it: it presses the switches of court c and then
    // looks for the result at display position c.
    for (int c = 0; c < kDemoCourts; ++c) map.push_back(c);
    input.SetDsplyPosMap(map);
    cfg.SetInput(-1, input);
    CZelTenPortOutput direct;
    direct.SetSettings(SerialPort(kDirectPort, m_boards[0]->path));
    direct.SetOutputType(kOutputMdpStandard);
    cfg.SetOutput(-1, direct);
    CZelTenPortOutput rtd;
    rtd.SetSettings(SerialPort(kRtdPort, m_boards[1]->path));
    rtd.SetOutputType(kOutputRtd);
    cfg.SetOutput(-1, rtd);
    cfg.SetErrorSink([error](const std::string& message) { *error = message; });
    return cfg.SaveToFile();
}

// m_sink has no lock. Starting the threads afterwards is what makes it visible to the readers, so
// it must not be replaced during play.
void DemoVenue::SetViewSink(std::function<void(int, const CBoardView&)> sink) {
    m_sink = std::move(sink);
}

bool DemoVenue::OpenWatchLines(std::string* error) {
    m_watch.clear();
    for (std::size_t i = 0; i < m_boards.size(); ++i) {
        auto line = std::make_unique<Line>();
        if (!line->Open(error)) return false;
        // Passing on never waits for a monitor that is not reading.
        ::fcntl(line->master, F_SETFL, ::fcntl(line->master, F_GETFL) | O_NONBLOCK);
        m_watch.push_back(std::move(line));
    }
    return true;
}

std::string DemoVenue::WatchDevice(int index) const {
    if (index < 0 || index >= static_cast<int>(m_watch.size())) return {};
    return m_watch[static_cast<std::size_t>(index)]->path;
}

void DemoVenue::StartPlay(Engine& engine, std::chrono::milliseconds pace) {
    m_bStop = false;
    // A line has one reader thread at most, since a byte read from the master is gone for any
    // other. Whether a watch line exists decides between passing on and drawing.
    for (int i = 0; i < static_cast<int>(m_boards.size()); ++i) {
        if (i < static_cast<int>(m_watch.size()))
            m_threads.emplace_back([this, i] { PassOn(i); });
        else
            m_threads.emplace_back([this, i] { ReadBoards(i); });
    }
    m_threads.emplace_back([this, &engine, pace] { Umpires(engine, pace); });
}

// May be called again, as the destructor does after EndDemo: with no threads left it only sets the
// flag. It must not run on one of the play threads, which would then join itself.
void DemoVenue::StopPlay() {
    m_bStop = true;
    for (std::thread& t : m_threads) t.join();
    m_threads.clear();
}

void DemoVenue::ReadBoards(int index) {
    CBoardMonitorSettings settings;
    settings.stop = [this] { return m_bStop.load(); };
    CBoardMonitorEvents events;
    events.onDrivers = [this, index](const CMdpLinePicture& d) {
        // The layout has to match the output type that Create gives the direct line, or the
        // drivers would be drawn in the wrong places.
        if (m_sink) m_sink(index, ViewMdpBoard(d, EBoardLayout::Standard));
        return false;
    };
    events.onRtd = [this, index](const CBoardRtdPicture& p) {
        if (m_sink) m_sink(index, ViewRtdPicture(p));
        return false;
    };
    std::string error;
    RunBoardMonitor(*m_boards[static_cast<std::size_t>(index)]->reader, settings, events, &error);
}

void DemoVenue::PassOn(int index) {
    CToolLine& from = *m_boards[static_cast<std::size_t>(index)]->reader;
    const Line& to = *m_watch[static_cast<std::size_t>(index)];
    std::uint8_t buffer[4096];
    while (!m_bStop) {
        // The time limit lets the loop look at m_bStop even when the line is silent.
        const int n = from.Read(buffer, sizeof buffer, 100ms);
        // Keeps a failing line from turning this loop into a busy one.
        if (n < 0) std::this_thread::sleep_for(50ms);
        if (n <= 0) continue;
        std::size_t done = 0;
        // Two failed writes in a row drop the rest of the buffer; progress starts the count again.
        // Example: of 3000 bytes 1000 go in, the next write gives EAGAIN, the flush makes room,
        // and the last 2000 go in at the second attempt.
        for (int attempt = 0; attempt < 2 && done < static_cast<std::size_t>(n); ++attempt) {
            const ssize_t w = ::write(to.master, buffer + done, static_cast<std::size_t>(n) - done);
            if (w > 0) {
                done += static_cast<std::size_t>(w);
                attempt = -1;  // progress: keep going
            } else if (errno == EAGAIN) {
                // Nobody reads the line (no monitor yet): what waits is old, the newest goes in.
                ::tcflush(to.keepSlave, TCIFLUSH);
            } else {
                break;
            }
        }
    }
}

// One thread plays all the umpires in turn. On its turn a court gets at most one press, so a
// longer action, such as moving to an item and then giving a game, is spread over several turns,
// and gameFor and serveFor remember what is still owed.
void DemoVenue::Umpires(Engine& engine, std::chrono::milliseconds pace) {
    // The fixed seed makes every run draw from the same random sequence.
    std::mt19937 rng(20261218);
    // What each umpire still has to do after a game: give it (0 none, 1 home, 2 visitor), then
    // hand the serve over.
    std::array<int, kDemoCourts> gameFor{}, serveFor{};
    CZelTenConfiguration& cfg = engine.GetConfiguration();
    auto press = [&](int court, int button) {
        // Read before the write: the engine may apply the press at once, and a count taken
        // afterwards would already include it.
        const std::uint64_t before = engine.GetRefreshCount();
        // Each court has four switch numbers: button 3 on court 2 is 4 * 2 + 3 = 11. As used
        // below, button 1 moves to the next item, 3 scores for home and 4 for the visitor.
        const auto frame = EncodeSwitchFrame(4 * court + button);
        if (::write(m_switchBox->master, frame->data(), frame->size()) !=
            static_cast<ssize_t>(frame->size()))
            return;
        // A frame that was not written whole is neither counted nor waited for. The wait itself
        // ends after 200 * 5 ms, one second, so a press that causes no refresh cannot hold up
        // play.
        ++m_nPresses;
        // The next press waits until this one is applied, so every umpire sees the court as
        // the boards show it.
        for (int i = 0; i < 200 && engine.GetRefreshCount() == before && !m_bStop; ++i)
            std::this_thread::sleep_for(5ms);
    };
    for (int court = 0; !m_bStop; court = (court + 1) % kDemoCourts) {
        // At a pace of 600 ms this is 75 ms, so each court's turn comes round about every 600 ms,
        // plus the waits in press.
        std::this_thread::sleep_for(pace / kDemoCourts);
        // Read afresh on every turn, so a change the operator makes is taken into account at the
        // next one.
        const CZelTenDsplyPosition dp = cfg.GetDsplyPosition(court);
        const int item = dp.GetSelectedItem();
        // The set being played: the first that is not over.
        int set = 0, homeSets = 0, visitorSets = 0;
        // The reset below leaves unplayed sets at -1, which count as 0 here. Example: 6-4, 3-6,
        // 2-1 stops at set 2 with one set each.
        while (set < 3 && SetOver(std::max(0, dp.GetHomeSetScore(set)),
                                  std::max(0, dp.GetVisitorSetScore(set)))) {
            (dp.GetHomeSetScore(set) > dp.GetVisitorSetScore(set) ? homeSets : visitorSets)++;
            ++set;
        }
        // The test for set 3 also covers scores entered by hand, such as three sets to one side,
        // where neither count equals 2; it keeps set within the three there are.
        if (homeSets == 2 || visitorSets == 2 || set == 3) {
            // Match over: the umpire starts the next one on that court, as the operator would,
            // through the change service.
            VenueChange next;
            next.strSource = "demo umpire";
            for (ECourtField f :
                 {ECourtField::kHomeSet1, ECourtField::kHomeSet2, ECourtField::kHomeSet3,
                  ECourtField::kVisitorSet1, ECourtField::kVisitorSet2, ECourtField::kVisitorSet3})
                next.courts.push_back({court, f, -1, {}});
            next.courts.push_back({court, ECourtField::kHomeGame, 0, {}});
            next.courts.push_back({court, ECourtField::kVisitorGame, 0, {}});
            // A hand-over of serve still owed from the last game stays in serveFor and is carried
            // out at the start of the new match.
            engine.GetChanges().Submit(next);
            continue;
        }
        // The game comes before the serve, and both before the next point.
        if (gameFor[court] != 0) {
            // Select the set and give the game.
            if (item != set + 2) {
                // Items 2 to 4 are the sets, so set index 0 is item 2.
                press(court, 1);
            } else {
                press(court, gameFor[court] == 1 ? 3 : 4);
                gameFor[court] = 0;
            }
        } else if (serveFor[court] != 0) {
            if (item != kItemServe) {
                press(court, 1);
            } else {
                press(court, serveFor[court] == 1 ? 3 : 4);
                serveFor[court] = 0;
            }
        } else if (item != kItemPoint) {
            press(court, 1);
        } else {
            // A point: the server wins a little more often.
            const bool homeServes = dp.GetHomeServe();
            // Either way the server wins with a chance of 0.58; the draw is for home, hence 0.42
            // when the visitor serves.
            const bool home = std::bernoulli_distribution(homeServes ? 0.58 : 0.42)(rng);
            // The point is tried on a copy with the venue's scoring system, to learn whether it
            // wins the game; the real score changes only through the press.
            CZelTenDsplyPosition after = dp;
            home ? after.HomePoint(cfg.GetScoringSystem())
                 : after.VisitorPoint(cfg.GetScoringSystem());
            // A game score that falls from above 0 back to 0 means the game is won. The set score
            // is then given by a press of its own.
            const bool won = home ? dp.GetHomeGame() != 0 && after.GetHomeGame() == 0
                                  : dp.GetVisitorGame() != 0 && after.GetVisitorGame() == 0;
            press(court, home ? 3 : 4);
            if (won) {
                gameFor[court] = home ? 1 : 2;
                // The serve goes to the side that did not serve this game, whoever won it.
                serveFor[court] = homeServes ? 2 : 1;
            }
        }
    }
}
