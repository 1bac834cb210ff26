// Outputs end to end: the real driver library (or the port's picture framing) over a
// pseudo-terminal line, decoded on the scoreboard side.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "config/configuration.h"
#include "devices/rtd_frame.h"
#include "line_reader.h"
#include "outputs/char_width.h"
#include "outputs/mdp_outdoor.h"
#include "outputs/mdp_standard.h"
#include "outputs/rtd_text.h"
#include "recording_mdp.h"
#include "support/bounded_wait.h"
#include "support/tcp_peer.h"
#include "venue.h"

using namespace std::chrono_literals;

namespace {
CZelTenPortOutput LineOutput(int type, int port, const PtyPair& pty) {
    CZelTenPortOutput out;
    PortSettings s;
    s.nKind = kPortSerial;
    s.nPort = port;
    s.strName = pty.SlavePath();
    out.SetSettings(s);
    out.SetOutputType(type);
    return out;
}

struct LineVenue : TestVenue {
    FixedClock clock;
    LineVenue() {
        clock.now = CLocalTime{2026, 12, 18, 12, 5, 9};
        cfg.SetClock(&clock);
    }
    ~LineVenue() { ports.CloseAll(); }
    void OpenAll(const std::vector<CZelTenPortOutput>& outputs) {
        for (const CZelTenPortOutput& o : outputs) cfg.SetOutput(-1, o);
        for (int i = 0; i < cfg.GetNumOutputs(); ++i) {
            cfg.GetOutputPtr(i)->SetLiveConfiguration(&cfg);
            EXPECT_TRUE(cfg.GetOutputPtr(i)->Open()) << i;
        }
    }
    std::string Digits(const MdpLineReader& r, int address) const {
        const CMdpDriverPicture* d = r.Picture().Find(address);
        return d ? d->digits : "(no driver)";
    }
};
}  // namespace

TEST(OutputLine, StandardLayoutReachesTheDrivers) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    LineVenue v;
    v.Positions(2);
    CZelTenDsplyPosition& c3 = v.Court(0, 3);
    c3.SetHomeGame(40);
    c3.SetVisitorGame(15);
    c3.SetHomeSetScore(0, 6);
    c3.SetVisitorSetScore(0, 4);
    c3.SetHomeSetScore(1, 2);
    c3.SetVisitorSetScore(1, 3);
    c3.SetHomeServe(1);
    c3.SetHomePlayer(0, 1);
    c3.SetVisitorPlayer(0, -1);
    v.Court(1, 1).SetVisitorPlayer(0, 2);
    v.OpenAll({LineOutput(kOutputMdpStandard, 41, pty)});

    MdpLineReader reader(pty);
    reader.ReadFor(1600ms);
    EXPECT_EQ(reader.Garbage(), 0u);
    const CMdpLinePicture& pic = reader.Picture();
    for (int a = 11; a <= 18; ++a) {
        const CMdpDriverPicture* d = pic.Find(a);
        ASSERT_NE(d, nullptr) << a;
        EXPECT_EQ(d->size, 16) << a;
        EXPECT_EQ(d->option, 0) << a;
    }
    EXPECT_EQ(v.Digits(reader, 11), " 0" + Spaces(6) + " 0" + Spaces(6));
    EXPECT_EQ(v.Digits(reader, 12), Spaces(16));
    EXPECT_EQ(v.Digits(reader, 13), "4062   61543    ");
    EXPECT_EQ(v.Digits(reader, 18), Spaces(16));

    const CMdpDriverPicture* time = pic.Find(20);
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->digits, "1205 312" + Spaces(8));
    EXPECT_TRUE(time->clockSet);
    EXPECT_EQ(time->hour, 12);
    EXPECT_EQ(time->minute, 5);
    EXPECT_EQ(time->second, 9);
    EXPECT_EQ(time->points[3] & 0x80, 0x80);
    EXPECT_EQ(time->points[4] & 0x80, 0x80);

    const CMdpDriverPicture* court3 = pic.Find(223);
    ASSERT_NE(court3, nullptr);
    EXPECT_EQ(court3->size, 96);
    EXPECT_EQ(court3->areas.at(48), "Anna Adams" + Spaces(6));
    EXPECT_EQ(court3->areas.at(96), Spaces(48));
    const CMdpDriverPicture* court1 = pic.Find(221);
    ASSERT_NE(court1, nullptr);
    EXPECT_EQ(court1->areas.count(48), 0u);  // player 0: left as it was
    EXPECT_EQ(court1->areas.at(96), "Bea Brown" + Spaces(10));
    const CMdpDriverPicture* teams = pic.Find(230);
    ASSERT_NE(teams, nullptr);
    EXPECT_EQ(teams->areas.at(48), FitToColumns("Westfield", 48));
    EXPECT_EQ(teams->areas.at(96), FitToColumns("Eastbrook", 48));
    EXPECT_EQ(v.Digits(reader, 254), "0220zelt000" + Spaces(5));

    // At exit the drivers are switched off.
    v.ports.ShutDownDirectOutputs();
    reader.ReadFor(300ms);
    v.ports.CloseAll();
    reader.ReadFor(300ms);
    EXPECT_TRUE(pic.Find(13)->IsBlank());
    EXPECT_TRUE(pic.Find(223)->IsBlank());
}

TEST(OutputLine, OutdoorLayoutsFlashThreeTimesOnTheirLines) {
    PtyPair brenmoorLine, zorrinLine;
    ASSERT_TRUE(brenmoorLine.Ok() && zorrinLine.Ok());
    LineVenue v;
    v.cfg.SetControllerType(kControllerBrenmoor);  // item 1: the game
    v.cfg.SetHomeTeamScore(12);
    v.cfg.SetVisitorTeamScore(7);
    v.Positions(1);
    v.Court(0, 1).SetHomeGame(30);
    v.At(0).SetVisitorGame(15);
    v.OpenAll({LineOutput(kOutputMdpBrenmoor, 51, brenmoorLine),
               LineOutput(kOutputMdpZorrin, 52, zorrinLine)});
    MdpLineReader brenmoor(brenmoorLine), zorrin(zorrinLine);
    brenmoor.ReadFor(300ms);
    zorrin.ReadFor(300ms);
    const std::string brenmoorText = BuildBrenmoorOutdoorDigits(v.cfg, false);
    const std::string zorrinText = BuildZorrinDigits(v.cfg, false);
    // Declaring blanked the drivers; the scores are drawn once at open.
    EXPECT_EQ(v.Digits(brenmoor, 11), brenmoorText.substr(0, 16));
    EXPECT_EQ(v.Digits(zorrin, 12), zorrinText.substr(16, 16));

    v.cfg.SignalOutputs(0, 1);
    // Read both lines while the flash runs (about 2 s for three turns).
    std::vector<CMdpFrame> bFrames, zFrames;
    for (int i = 0; i < 12; ++i) {
        auto b = brenmoor.ReadFor(150ms);
        auto z = zorrin.ReadFor(150ms);
        bFrames.insert(bFrames.end(), b.begin(), b.end());
        zFrames.insert(zFrames.end(), z.begin(), z.end());
    }
    EXPECT_EQ(v.cfg.GetDsplyPosition(0).GetFlashItem(), 0);
    // Digit frames that show court 1's home game dark: flash-phase pictures.
    auto darkGames = [](const std::vector<CMdpFrame>& frames, int address) {
        int n = 0;
        for (const CMdpFrame& f : frames)
            if (f.command == kMdpDigits && f.address == address && f.data[0] == ' ' &&
                f.data[1] == ' ')
                ++n;
        return n;
    };
    EXPECT_EQ(darkGames(bFrames, 11), 3);
    // On the Zorrin layout court 1's home game is on driver 12 (digits 16 and 17).
    EXPECT_EQ(darkGames(zFrames, 12), 3);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(v.Digits(brenmoor, 11 + k), brenmoorText.substr(16 * k, 16)) << k;
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(v.Digits(zorrin, 11 + k), zorrinText.substr(16 * k, 16)) << k;
    EXPECT_NE(brenmoor.Picture().Find(16), nullptr);
    EXPECT_EQ(zorrin.Picture().Find(16), nullptr);  // five drivers only
}

namespace {
// The controller side of an RTD line: framed pictures, read for a given time. One reader per
// line, so that a frame split between two reads is still whole.
class RtdLineReader {
  public:
    explicit RtdLineReader(PtyPair& pty) : m_pty(pty) {}
    ~RtdLineReader() { EXPECT_EQ(m_reader.Skipped(), 0u); }
    std::vector<std::string> ReadFor(std::chrono::milliseconds duration) {
        return ReadUntil(duration, [](const std::vector<std::string>&) { return false; });
    }
    // Reads until done(pictures so far) or the time-out.
    template <typename Pred>
    std::vector<std::string> ReadUntil(std::chrono::milliseconds timeout, Pred done) {
        std::vector<std::string> pictures;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done(pictures) && std::chrono::steady_clock::now() < deadline) {
            const std::vector<std::uint8_t> chunk = m_pty.Receive(8192, 50ms);
            for (const CRtdFrameReader::Frame& f : m_reader.Feed(chunk)) {
                EXPECT_EQ(f.address, 1);
                EXPECT_EQ(f.command, kRtdCmdPicture);
                pictures.emplace_back(f.text.begin(), f.text.end());
            }
        }
        return pictures;
    }

  private:
    PtyPair& m_pty;
    CRtdFrameReader m_reader;
};

// Court 1's set 1 (3-5) as the RTD text shows it: dark in a flash-phase picture of item 1.
bool Set1Dark(const std::string& picture) { return picture.substr(100 + 67, 2) == "  "; }
bool Set1Lit(const std::string& picture) { return picture.substr(100 + 67, 2) == "35"; }
std::string Phases(const std::vector<std::string>& pictures) {
    std::string phases;
    for (const std::string& p : pictures) phases += Set1Dark(p) ? 'F' : Set1Lit(p) ? 'N' : '?';
    return phases;
}

struct RtdLineVenue : LineVenue {
    RtdLineVenue() {
        Positions(3);
        CZelTenDsplyPosition& dp = Court(0, 1);
        dp.SetHomePlayer(0, 1);
        dp.SetVisitorPlayer(0, 3);
        dp.SetHomeGame(15);
        dp.SetHomeSetScore(0, 3);
        dp.SetVisitorSetScore(0, 5);
        dp.SetVisitorServe(1);
    }
};
}  // namespace

TEST(OutputLine, RtdTextReachesTheControllerOnceASecond) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    RtdLineVenue v;
    v.At(2).SetFlashItem(3);  // a position not in use stops flashing at the first pass
    v.At(2).SetFlashCount(1);
    v.OpenAll({LineOutput(kOutputRtd, 61, pty)});
    RtdLineReader reader(pty);
    const std::vector<std::string> pictures = reader.ReadFor(2500ms);
    EXPECT_EQ(v.cfg.GetDsplyPosition(2).GetFlashItem(), 0);
    EXPECT_EQ(v.cfg.GetDsplyPosition(2).GetFlashCount(), 0);
    EXPECT_GE(pictures.size(), 2u);
    EXPECT_LE(pictures.size(), 3u);
    const std::string expected = BuildRtdText(v.cfg, false).text;
    ASSERT_EQ(expected.size(), 4100u);
    for (const std::string& p : pictures) EXPECT_EQ(p, expected);
    EXPECT_EQ(expected.substr(100, 18), "  *Anna Adams     ");
}

TEST(OutputLine, AnItemNoPassCountsKeepsFlashing) {
    // Brenmoor item 6: both team scores flash in the header; the RTD pass never counts it, so on
    // a venue of RTD outputs it flashes until the court selects another item.
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    RtdLineVenue v;
    v.cfg.SetControllerType(kControllerBrenmoor);
    v.OpenAll({LineOutput(kOutputRtd, 62, pty)});
    EXPECT_TRUE(v.cfg.GetOutputPtr(0)->Signal(0, 6));
    RtdLineReader reader(pty);
    const std::vector<std::string> pictures = reader.ReadFor(3000ms);
    int dark = 0, lit = 0;
    for (const std::string& p : pictures) {
        if (p.substr(15, 2) == "  " && p.substr(32, 2) == "  ") ++dark;
        if (p.substr(15, 2) == " 3" && p.substr(32, 2) == "12") ++lit;
    }
    EXPECT_GE(dark, 4);  // about three flash turns a second
    EXPECT_GE(lit, 4);
    EXPECT_EQ(dark + lit, static_cast<int>(pictures.size()));
    EXPECT_EQ(v.cfg.GetDsplyPosition(0).GetFlashItem(), 6);
    EXPECT_EQ(v.cfg.GetDsplyPosition(0).GetFlashCount(), 0);
    // Another item ends it: the game flashes three times and the loop stops.
    v.cfg.GetOutputPtr(0)->Signal(0, 1);
    // (The signal came during a loop, so one more turn follows the end of that loop.)
    reader.ReadFor(3500ms);
    EXPECT_EQ(v.cfg.GetDsplyPosition(0).GetFlashItem(), 0);
    const std::vector<std::string> after = reader.ReadFor(2000ms);
    EXPECT_LE(after.size(), 3u);  // back to one picture a second (flashing gives six)
}

TEST(OutputLine, NetworkPortGetsTheBareTextFromTheSlowRefreshAndFlashesFromTheWorker) {
    TcpPeer server;
    ASSERT_TRUE(server.Ok());
    RtdLineVenue v;
    CZelTenPortOutput out;
    PortSettings s;
    s.nKind = kPortNetwork;
    s.nPort = 63;
    s.strName = server.Name();
    out.SetSettings(s);
    v.OpenAll({out});
    ASSERT_TRUE(server.Accept(3s));
    const std::string expected = BuildRtdText(v.cfg, false).text;
    // The first picture comes at once; then no redraw on the one-second time-out: the slow
    // refresh writes the bare text every 5 s.
    const std::vector<std::uint8_t> first = server.Receive(4100, 3000ms);
    EXPECT_EQ(std::string(first.begin(), first.end()), expected);
    EXPECT_TRUE(server.Receive(1, 2000ms).empty());
    const std::vector<std::uint8_t> text = server.Receive(4100, 5000ms);
    EXPECT_EQ(std::string(text.begin(), text.end()), expected);
    // A signal is drawn at once by the worker: set 1 dark first (item 1 of an Orvale
    // controller), then the normal picture.
    v.cfg.GetOutputPtr(0)->Signal(0, 1);
    const std::vector<std::uint8_t> flash = server.Receive(8200, 1500ms);
    ASSERT_EQ(flash.size(), 8200u);
    EXPECT_EQ(std::string(flash.begin() + 100 + 67, flash.begin() + 100 + 69), "  ");
    EXPECT_EQ(std::string(flash.begin() + 4100, flash.end()), expected);
}

// A flash in the order of its pictures: the flash-phase picture first, then normal and flash
// ones by turns, three turns, and only then the redraws on the tick again.
TEST(OutputLine, AFlashDrawsItsTurnsInOrderBeforeTheRedrawsGoOn) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    RtdLineVenue v;
    v.OpenAll({LineOutput(kOutputRtd, 65, pty)});
    RtdLineReader reader(pty);
    // The picture at open, then the first redraw on the tick.
    ASSERT_EQ(reader.ReadUntil(10s, [](const auto& p) { return p.size() >= 2; }).size(), 2u);
    v.cfg.SignalOutputs(0, 1);
    const std::vector<std::string> pictures = reader.ReadUntil(
        20s, [](const auto& p) { return p.size() >= 7 || (!p.empty() && !Set1Dark(p[0])); });
    EXPECT_EQ(Phases(pictures), "FNFNFNN");
    EXPECT_EQ(v.cfg.GetDsplyPosition(0).GetFlashItem(), 0);
}

// A flow-held line (its scoreboard reads nothing, the line's buffer is full) costs its own output
// replaced pictures only: the other output's flash and redraws come as ever, and the held line
// gets the newest picture once it is read again, not the backlog of every picture meanwhile.
TEST(OutputLine, AHeldLineDoesNotHoldUpAnotherOutput) {
    PtyPair held, free;
    ASSERT_TRUE(held.Ok() && free.Ok());
    // Fill the held line's buffer towards the scoreboard from the program's side of it.
    const int fd = held.Slave();
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    const std::vector<char> junk(4096, 'x');
    std::size_t filled = 0;
    for (ssize_t n; (n = ::write(fd, junk.data(), junk.size())) > 0;) filled += n;
    ASSERT_GT(filled, 0u);
    RtdLineVenue v;
    v.OpenAll({LineOutput(kOutputRtd, 66, held), LineOutput(kOutputRtd, 67, free)});
    RtdLineReader reader(free);
    ASSERT_EQ(reader.ReadUntil(10s, [](const auto& p) { return p.size() >= 2; }).size(), 2u);
    // A change the held line has not shown yet (nothing is saved: the boards draw the live state).
    CZelTenDsplyPosition dp = v.cfg.GetDsplyPosition(0);
    dp.SetHomeGame(40);
    v.cfg.SetDsplyPosition(0, dp);
    const std::string newest = BuildRtdText(v.cfg, false).text;
    // Several pictures for the held line meet the full buffer; each replaces the one before. The
    // loop takes two seconds; a pass that waited for the held line (up to its write time-out of
    // 2 s each time) would take it well past this bound.
    v.cfg.SignalOutputs(0, 1);
    const std::vector<std::string> pictures = reader.ReadUntil(
        8s, [](const auto& p) { return p.size() >= 7 || (!p.empty() && !Set1Dark(p[0])); });
    EXPECT_EQ(Phases(pictures), "FNFNFNN");
    EXPECT_GT(v.cfg.GetOutputPtr(0)->GetReplacedBytes(), 0u);

    EXPECT_EQ(pictures.back(), newest);

    // Read again, the held line gets at most the picture its device had taken before the hold
    // and then the newest one.
    const std::size_t drained = held.Receive(filled, 10s).size();
    ASSERT_EQ(drained, filled);
    RtdLineReader heldReader(held);
    const std::vector<std::string> after =
        heldReader.ReadUntil(10s, [&](const auto& p) { return !p.empty() && p.back() == newest; });
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.back(), newest);
    EXPECT_LE(after.size(), 2u);
}

// Closing one output in the middle of a flash waits for its pass under way and takes it off the
// clock; the others go on flashing and redrawing, and the closed one opens again.
TEST(OutputLine, CloseOfOneOutputLeavesTheOthersRunning) {
    PtyPair first, second;
    ASSERT_TRUE(first.Ok() && second.Ok());
    RtdLineVenue v;
    v.OpenAll({LineOutput(kOutputRtd, 68, first), LineOutput(kOutputRtd, 69, second)});
    RtdLineReader firstReader(first), secondReader(second);
    v.cfg.SignalOutputs(0, 1);
    ASSERT_FALSE(
        firstReader.ReadUntil(10s, [](const auto& p) { return !p.empty() && Set1Dark(p.back()); })
            .empty());
    EXPECT_TRUE(FinishesWithin(kCompletesBound, [&] { v.cfg.GetOutputPtr(0)->Close(); }));
    EXPECT_FALSE(v.cfg.GetOutputPtr(0)->IsRunning());
    // The flash ends after three passes of the output still open (the closed one draws no more).
    const std::vector<std::string> pictures = secondReader.ReadUntil(
        20s, [&](const auto&) { return v.cfg.GetDsplyPosition(0).GetFlashItem() == 0; });
    EXPECT_EQ(v.cfg.GetDsplyPosition(0).GetFlashItem(), 0);
    EXPECT_GE(Phases(pictures).size(), 4u);
    // Redraws on the tick go on.
    EXPECT_FALSE(secondReader.ReadUntil(10s, [](const auto& p) { return !p.empty(); }).empty());

    firstReader.ReadFor(200ms);  // what the line had taken before the close
    EXPECT_TRUE(v.cfg.GetOutputPtr(0)->Open());
    const std::string expected = BuildRtdText(v.cfg, false).text;
    const std::vector<std::string> again = firstReader.ReadUntil(
        10s, [&](const auto& p) { return !p.empty() && p.back() == expected; });
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again.back(), expected);
}

namespace {
// A scoreboard line that can be power-cycled: a pseudo-terminal behind a link, replaced by a new
// one as a USB adapter plugged in again would be.
class ReplugLine {
  public:
    explicit ReplugLine(const std::string& name)
        : m_dir(std::filesystem::temp_directory_path() /
                ("zelten-replug-" + std::to_string(::getpid()) + "-" + name)),
          m_link(m_dir / "ttyBOARD") {
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        Plug();
    }
    ~ReplugLine() {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    void Plug() {
        m_pty = std::make_unique<PtyPair>();
        const std::filesystem::path tmp = m_dir / "link.tmp";
        std::filesystem::remove(tmp);
        std::filesystem::create_symlink(m_pty->SlavePath(), tmp);
        std::filesystem::rename(tmp, m_link);
    }
    void Pull() {
        std::filesystem::remove(m_link);
        m_pty.reset();
    }
    PtyPair& Pty() { return *m_pty; }
    CZelTenPortOutput Output(int type, int port) const {
        CZelTenPortOutput out;
        PortSettings s;
        s.nKind = kPortSerial;
        s.nPort = port;
        s.strName = m_link.string();
        out.SetSettings(s);
        out.SetOutputType(type);
        return out;
    }
    std::string Name() const { return m_link.string(); }

  private:
    std::filesystem::path m_dir;
    std::filesystem::path m_link;
    std::unique_ptr<PtyPair> m_pty;
};

struct StatusLines {
    std::mutex mutex;
    std::vector<std::string> lines;
    CQxCommPort::StatusSink Sink() {
        return [this](const std::string& text) {
            std::lock_guard lock(mutex);
            lines.push_back(text);
        };
    }
    bool Has(const std::string& prefix) {
        std::lock_guard lock(mutex);
        for (const std::string& l : lines)
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }
};

template <typename Pred>
bool WaitUntil(Pred done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

template <typename Pred>
bool ReadUntil(MdpLineReader& reader, Pred done, std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        reader.ReadFor(50ms);
    }
    return true;
}
}  // namespace

// A scoreboard power-cycled (its line pulled and plugged in again): its line's status reaches
// the output's status sink, and on the restored line the drivers are declared again and drawn.
TEST(OutputLine, DirectLayoutsAreDeclaredAndDrawnAgainWhenTheirLineComesBack) {
    for (const int type : {kOutputMdpStandard, kOutputMdpBrenmoor}) {
        SCOPED_TRACE("output type " + std::to_string(type));
        ReplugLine line("direct-" + std::to_string(type));
        LineVenue v;
        v.Positions(1);
        v.Court(0, 1).SetHomeGame(30);
        v.At(0).SetVisitorGame(15);
        StatusLines status;
        v.cfg.SetOutput(-1, line.Output(type, 70 + type));
        v.cfg.GetOutputPtr(0)->SetStatusSink(status.Sink());
        v.OpenAll({});
        const std::string digits = type == kOutputMdpStandard
                                       ? BuildStandardCourtDigits(v.cfg, false)
                                       : BuildBrenmoorOutdoorDigits(v.cfg, false);
        auto drawn = [&](MdpLineReader& r) {
            const CMdpDriverPicture* d = r.Picture().Find(11);
            return d != nullptr && d->declared && d->digits == digits.substr(0, 16);
        };
        {
            MdpLineReader reader(line.Pty());
            ASSERT_TRUE(ReadUntil(reader, [&] { return drawn(reader); }));
        }

        line.Pull();
        ASSERT_TRUE(
            WaitUntil([&] { return status.Has("Port " + line.Name() + ": line lost"); }, 10s));
        line.Plug();
        MdpLineReader reader(line.Pty());
        ASSERT_TRUE(ReadUntil(reader, [&] { return drawn(reader); }))
            << "the restored line was not declared and drawn";
        EXPECT_TRUE(status.Has("Port " + line.Name() + ": line restored"));
        if (type == kOutputMdpStandard) {
            ASSERT_TRUE(ReadUntil(reader, [&] {
                const CMdpDriverPicture* time = reader.Picture().Find(kMdpTimeDriver);
                const CMdpDriverPicture* names = reader.Picture().Find(221);
                return time && time->declared && time->clockSet && names && names->declared;
            })) << "the time driver and the message centres were not declared again";
        }
        v.ports.CloseAll();
    }
}

// A device server restarted under an RTD output: the picture comes at once on the new
// connection, not at the next redraw of the slow refresh (every 5 s).
TEST(OutputLine, RtdOverANetworkLineDrawsAtOnceWhenTheConnectionComesBack) {
    TcpPeer server;
    ASSERT_TRUE(server.Ok());
    RtdLineVenue v;
    CZelTenPortOutput out;
    PortSettings s;
    s.nKind = kPortNetwork;
    s.nPort = 64;
    s.strName = server.Name();
    out.SetSettings(s);
    StatusLines status;
    v.cfg.SetOutput(-1, out);
    v.cfg.GetOutputPtr(0)->SetStatusSink(status.Sink());
    v.OpenAll({});
    ASSERT_TRUE(server.Accept(3s));
    const std::string expected = BuildRtdText(v.cfg, false).text;
    EXPECT_EQ(server.Receive(4100, 3000ms).size(), 4100u);

    server.CloseConnection();
    ASSERT_TRUE(
        WaitUntil([&] { return status.Has("Port " + server.Name() + ": line lost"); }, 10s));
    ASSERT_TRUE(server.Accept(5s));
    ASSERT_TRUE(
        WaitUntil([&] { return status.Has("Port " + server.Name() + ": line restored"); }, 10s));
    // Well inside the 5 s of the slow refresh.
    const std::vector<std::uint8_t> text = server.Receive(4100, 4000ms);
    EXPECT_EQ(std::string(text.begin(), text.end()), expected);
}
