// The court simulator's commands and the bytes each one sends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "devices/console_frame.h"
#include "inputs/switch_frame.h"
#include "tools/court_commands.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// A line that does not parse is recorded as a failure together with the parser's message, but the
// test goes on with whatever is in the list. Check the size before indexing when a line may give
// fewer actions.
std::vector<CCourtAction> Parse(const std::string& line) {
    std::vector<CCourtAction> actions;
    std::string error;
    EXPECT_TRUE(ParseCourtCommands(SplitWords(line), &actions, &error)) << line << ": " << error;
    return actions;
}

// The encoders return frames of different types; as plain byte vectors they can share one table
// and be compared with the bytes of an action.
template <typename A>
Bytes B(const A& a) {
    return Bytes(a.begin(), a.end());
}

TEST(CourtCommands, EachCommandSendsItsFrame) {
    CConsoleCourtState court3;
    court3.court = 3;
    court3.homeGame = "40";
    court3.visitorGame = "15";
    // -1 marks a set that was not given: "6-4 2-3" fills two sets and leaves the third at -1 on
    // both sides.
    court3.homeSets = {6, 2, -1};
    court3.visitorSets = {4, 3, -1};
    court3.serve = EConsoleServe::Home;
    court3.homeWinner = true;
    court3.nextCourt = true;
    CConsoleCourtState court8;
    court8.court = 8;
    court8.homeGame = "AD";
    // A game written as "-" is sent as two blanks, and "ad" is sent in capitals.
    court8.visitorGame = "  ";
    // One side of a set may be left out: "7-" gives the home side 7 and the visitor -1, and "-5"
    // in the second set does the reverse.
    court8.homeSets = {7, -1, -1};
    court8.visitorSets = {-1, 5, -1};
    court8.serve = EConsoleServe::Visitor;
    court8.homeWinner = court8.visitorWinner = true;
    CConsoleCourtState court1;  // games given as single digits are right-aligned
    court1.homeGame = "0";
    court1.visitorGame = "7";

    struct Case {
        std::string line;
        Bytes bytes;
    };
    const Case cases[] = {
        {"switch 7", B(*EncodeSwitchFrame(7))},
        {"court 3 40 15 6-4 2-3 serve home winner home next", B(*EncodeConsoleCourtFrame(court3))},
        {"court 8 ad - 7- -5 serve visitor winner both", B(*EncodeConsoleCourtFrame(court8))},
        {"court 1 0 7", B(*EncodeConsoleCourtFrame(court1))},
        {"team 12 7", B(*EncodeConsoleTeamFrame(12, 7))},
        {"raw 55 aa 0B", Bytes{0x55, 0xAA, 0x0B}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto actions = Parse(c.line);
        ASSERT_EQ(actions.size(), 1u);
        EXPECT_EQ(actions[0].kind, CCourtAction::EKind::Send);
        EXPECT_EQ(actions[0].bytes, c.bytes);
    }
    // One literal, so that the table above cannot drift with the encoders.
    EXPECT_EQ(Parse("team 12 7")[0].bytes,
              (Bytes{0x55, 0xAA, 0x4A, 0x44, 0x00, 0x00, 0x31, 0x32, 0x20, 0x37, 0x20, 0x20,
                     0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x6D}));
}

TEST(CourtCommands, SeveralCommandsOnOneLine) {
    // A new command may follow the last one directly or after a semicolon, which may stand alone
    // or touch the word before it. Everything after # is dropped, so "switch 3" adds no fourth
    // action.
    const auto actions = Parse("switch 1 switch 2; team 1 0 # a comment: switch 3");
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0].bytes, B(*EncodeSwitchFrame(1)));
    EXPECT_EQ(actions[1].bytes, B(*EncodeSwitchFrame(2)));
    EXPECT_EQ(actions[2].bytes, B(*EncodeConsoleTeamFrame(1, 0)));
    const auto more = Parse("team 1 0 ; sleep 20");
    ASSERT_EQ(more.size(), 2u);
    EXPECT_EQ(more[1].kind, CCourtAction::EKind::Sleep);
    EXPECT_EQ(more[1].sleepMs, 20);
}

TEST(CourtCommands, ReplaySendsTheLogAsItIs) {
    const auto path = std::filesystem::temp_directory_path() / "zelten-court-replay.LOG";
    Bytes log = B(*EncodeSwitchFrame(5));
    log.insert(log.end(), {0x00, 0xFF, 0x55});  // garbage stays as it was received
    {
        // The inner block closes the stream, which flushes it. Without that, Parse could read a
        // file that is still empty.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(log.data()),
                  static_cast<std::streamsize>(log.size()));
    }
    const auto actions = Parse("replay " + path.string());
    // The log is read while parsing and its bytes are kept in the action, so the file can go
    // before they are compared.
    std::filesystem::remove(path);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].bytes, log);
}

TEST(CourtCommands, MistakesAreNamedAndNothingIsSent) {
    // Several entries sit just outside a limit: switch numbers end at 999, courts run from 1 to 8,
    // team scores have at most two digits and a court has at most three sets. The last entry
    // starts with a good command, which must not be left in the list when a later one fails.
    const char* const bad[] = {
        "swich 3",
        "switch",
        "switch 1000",
        "switch -1",
        "switch 3 4",
        "court 9 0 0",
        "court 0 0 0",
        "court 1 0",
        "court 1 100 0",
        "court 1 4x 0",
        "court 1 0 0 10-4",
        "court 1 0 0 6-4 6-4 6-4 6-4",
        "court 1 0 0 serve both",
        "court 1 0 0 serve",
        "court 1 0 0 winner someone",
        "team 100 0",
        "team 1",
        "raw 5",
        "raw zz",
        "sleep",
        "replay /nonexistent/zelten.LOG",
        "switch 1 bogus 2",
    };
    for (const char* line : bad) {
        std::vector<CCourtAction> actions;
        std::string error;
        EXPECT_FALSE(ParseCourtCommands(SplitWords(line), &actions, &error)) << line;
        EXPECT_FALSE(error.empty()) << line;
        EXPECT_TRUE(actions.empty()) << line;
    }
}
}  // namespace
