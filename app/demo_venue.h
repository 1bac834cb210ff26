#pragma once
// A whole venue with no hardware, for trying the program: a folder of its own (never the user's
// data folder), eight courts driven by one switch box, and two scoreboard lines (the RTD text
// through a controller, and the standard layout of the drivers), all on pseudo-terminals. An
// umpire on every court plays points at a pace through the switch box, as a court controller
// would, and the scoreboard lines are read back into views that a window can draw.
//
// Ownership: the venue owns its folder (removed when the venue goes), the controller side of
// every pseudo-terminal, and its threads (the umpires and one reader per scoreboard line). The
// engine that runs the venue is the caller's; it must outlive StopPlay().
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QMargins>
#include <QRect>

#include "match/display_position.h"
#include "tools/board_picture.h"

class CZelTenConfiguration;
class Engine;
class CToolLine;

inline constexpr int kDemoCourts = 8;

// The courts' scores at one moment, and how many courts show other game or set scores now: the
// demo's own check, printed when it stops, that play went on.
using DemoCourtScores = std::array<CZelTenDsplyPosition, kDemoCourts>;
DemoCourtScores DemoScores(const CZelTenConfiguration& cfg);
int DemoCourtsChanged(const CZelTenConfiguration& cfg, const DemoCourtScores& start);

// Where the demo's two scoreboard monitor windows go (client areas; `frame` is what the window
// manager adds around a window): side by side below the operator window, as large as 640 x 400
// where the screen has room and smaller where it has not, or, where less than 200 pixels of
// height are left below it, one above the other beside it. The frames stay on the screen's
// available area and off the operator window.
std::array<QRect, 2> DemoBoardPlaces(const QRect& screen, const QRect& windowFrame,
                                     const QMargins& frame);

class DemoVenue;
// What both runs of the demo (with its windows and without) do at either end. The venue made
// (false, with the reason on standard error, when it cannot be); the engine's messages to
// standard error; the start line, naming the folder and how to stop; without windows, the
// scoreboard lines' devices with the command that watches each.
bool CreateDemoVenue(DemoVenue& venue);
void ReportDemoMessages(Engine& engine);
void PrintDemoStarted(const DemoVenue& venue, const char* howToStop);
void PrintDemoWatchLines(const DemoVenue& venue);
// Stops the umpires and the engine, and prints what was played since `start`.
void EndDemo(DemoVenue& venue, Engine& engine, const DemoCourtScores& start);

class DemoVenue {
  public:
    DemoVenue();
    ~DemoVenue();
    DemoVenue(const DemoVenue&) = delete;
    DemoVenue& operator=(const DemoVenue&) = delete;

    // Makes the folder (under the system's temporary folder) and the lines, and writes the
    // venue's ZelTenCfg.dat there. False with the reason in *error.
    bool Create(std::string* error);
    const std::filesystem::path& Folder() const { return m_folder; }

    // Called on a reader thread with each new picture of a scoreboard line (0: the direct
    // drivers, 1: the RTD text). Set before StartPlay.
    void SetViewSink(std::function<void(int line, const CBoardView& view)> sink);

    // Without windows to draw the boards in: each scoreboard line's bytes are passed on, as they
    // come, to a pseudo-terminal of its own that a scoreboard monitor (zeltennis-board --device)
    // can open at any time, instead of being drawn into views. Call before StartPlay. False with
    // the reason in *error.
    bool OpenWatchLines(std::string* error);
    // The device of scoreboard line `index` for zeltennis-board; empty without watch lines.
    std::string WatchDevice(int index) const;

    // Starts the scoreboard readers and the umpires. An umpire presses one button at a time and
    // waits until the engine has applied it before the next press on any court.
    void StartPlay(Engine& engine, std::chrono::milliseconds pace);
    void StopPlay();
    std::uint64_t Presses() const { return m_nPresses.load(); }

  private:
    struct Line;
    void Umpires(Engine& engine, std::chrono::milliseconds pace);
    void ReadBoards(int index);
    void PassOn(int index);

    std::filesystem::path m_folder;
    std::unique_ptr<Line> m_switchBox;
    std::vector<std::unique_ptr<Line>> m_boards;  // 0: direct drivers, 1: RTD controller
    std::vector<std::unique_ptr<Line>> m_watch;   // where each board line is passed on
    std::function<void(int, const CBoardView&)> m_sink;
    std::atomic<bool> m_bStop{false};
    std::atomic<std::uint64_t> m_nPresses{0};
    std::vector<std::thread> m_threads;
};
