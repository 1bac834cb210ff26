// Console frames: their encoders byte for byte, and their conversion into the display text the
// console inputs read.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "devices/console_conversion.h"
#include "devices/console_frame.h"
#include "devices/mdp_commands.h"
#include "devices/zelmdp.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// Drops the lead bytes 0x55 0xAA, since decoder and conversion take a frame from its address on.
// In a body the address is at 0, the command at 1, the marks at 2, the part at 3, the digits at 4
// to 19 and the check byte at 20.
Bytes Body(const MdpFrameBytes& frame) { return Bytes(frame.begin() + 2, frame.end()); }

// A raw frame body with a correct check byte, for content no encoder would produce.
Bytes RawBody(std::uint8_t address, std::uint8_t command, std::uint8_t param, std::uint8_t part,
              const std::string& digits) {
    CMdpFrame f{address, command, param, part, {}};
    // The empty braces leave the digits zero, and a zero byte is itself rejected, so short strings
    // are padded with spaces. The copy checks no bounds: digits must fit the 16 places.
    f.data.fill(' ');
    std::copy(digits.begin(), digits.end(), f.data.begin());
    return Body(EncodeMdpFrame(f));
}

// The address sent is 10 plus the court, so court 3 goes out as 13 (0x0D), while the conversion
// counts from 0 and reports 2. A set score of -1 is sent as a space.
CConsoleCourtState Court3() {
    CConsoleCourtState s;
    s.court = 3;
    s.homeGame = "40";
    s.visitorGame = "15";
    s.homeSets = {6, 2, -1};
    s.visitorSets = {4, 3, -1};
    s.serve = EConsoleServe::Home;
    s.homeWinner = true;
    s.nextCourt = true;
    return s;
}

TEST(ConsoleFrame, EncodersAreByteExact) {
    // Digit places 0 and 1 hold the home game, 2 to 4 the home sets, 7 the serve (6 for home, 1
    // for visitor), 8 and 9 the visitor game, 10 to 12 the visitor sets.
    const auto court = EncodeConsoleCourtFrame(Court3());
    ASSERT_TRUE(court);
    // Digits "4062   61543    ", marks 0x05 (home winner, next court).
    EXPECT_EQ(Bytes(court->begin(), court->end()),
              (Bytes{0x55, 0xAA, 0x0D, 0x44, 0x05, 0x00, 0x34, 0x30, 0x36, 0x32, 0x20, 0x20,
                     0x20, 0x36, 0x31, 0x35, 0x34, 0x33, 0x20, 0x20, 0x20, 0x20, 0xFA}));
    // Team scores use address 0x4A and two right-aligned places each, so 12 and 7 become "12 7".
    const auto team = EncodeConsoleTeamFrame(12, 7);
    ASSERT_TRUE(team);
    EXPECT_EQ(Bytes(team->begin(), team->end()),
              (Bytes{0x55, 0xAA, 0x4A, 0x44, 0x00, 0x00, 0x31, 0x32, 0x20, 0x37, 0x20, 0x20,
                     0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x6D}));
}

TEST(ConsoleFrame, EncoderRefusesWhatTheDigitsCannotCarry) {
    auto s = Court3();
    s.court = 9;
    EXPECT_FALSE(EncodeConsoleCourtFrame(s));
    s = Court3();
    s.homeGame = "100";
    EXPECT_FALSE(EncodeConsoleCourtFrame(s));
    s.homeGame = "4x";
    EXPECT_FALSE(EncodeConsoleCourtFrame(s));
    s = Court3();
    // A set has a single digit place, so 9 is the highest score that fits.
    s.visitorSets[2] = 10;
    EXPECT_FALSE(EncodeConsoleCourtFrame(s));
    EXPECT_FALSE(EncodeConsoleTeamFrame(100, 0));
    EXPECT_FALSE(EncodeConsoleTeamFrame(0, -1));
}

TEST(ConsoleFrame, DecodeGivesBackWhatWasEncoded) {
    CConsoleCourtState other;
    other.court = 8;
    other.homeGame = "AD";
    other.visitorGame = "";
    other.serve = EConsoleServe::Visitor;
    other.visitorWinner = true;
    for (const auto& state : {Court3(), other}) {
        const auto message = DecodeConsoleFrameBody(Body(*EncodeConsoleCourtFrame(state)));
        ASSERT_TRUE(message);
        EXPECT_FALSE(message->isTeam);
        CConsoleCourtState expected = state;
        // An empty game score travels as two spaces, so it comes back as two spaces and not as an
        // empty string.
        expected.visitorGame = state.visitorGame.empty() ? "  " : state.visitorGame;
        EXPECT_EQ(message->court, expected);
    }
    const auto team = DecodeConsoleFrameBody(Body(*EncodeConsoleTeamFrame(12, 7)));
    ASSERT_TRUE(team);
    EXPECT_TRUE(team->isTeam);
    EXPECT_EQ(team->team, (CConsoleTeamScores{12, 7}));
}

// Expected text: the positions given, spaces everywhere else.
std::string TextWith(const std::map<int, std::string>& fields) {
    std::string text(kConsoleTextSize, ' ');
    for (const auto& [at, s] : fields) text.replace(at, s.size(), s);
    return text;
}

TEST(ConsoleConversion, TableOfFrames) {
    struct Case {
        const char* name;
        Bytes body;
        // Zero-based court the conversion must report, or -1 for team scores, which belong to no
        // court.
        int court;
        // Games are right-aligned in four places at 107 (home) and 111 (visitor); each set takes
        // two, from 233 and 247. The serve mark is at 200 for home and 207 for visitor, and 260 to
        // 262 flag home winner, visitor winner and next court.
        std::map<int, std::string> fields;
    };
    CConsoleCourtState court1;  // a fresh match on court 1: 0-0, no sets, nobody serving
    const Case cases[] = {
        {"court 3 in play",
         Body(*EncodeConsoleCourtFrame(Court3())),
         2,
         {{107, "  40"},
          {111, "  15"},
          {200, ">"},
          {233, " 6 2  "},
          {247, " 4 3  "},
          {260, "*"},
          {262, "*"}}},
        {"fresh court 1",
         Body(*EncodeConsoleCourtFrame(court1)),
         0,
         {{107, "   0"}, {111, "   0"}}},
        {"home advantage, visitor serving, visitor won",
         RawBody(18, 'D', 0x02, 0, "AD9    1  7     "),
         7,
         {{107, "  AD"}, {111, "    "}, {207, ">"}, {233, " 9    "}, {247, " 7    "}, {261, "*"}}},
        {"deuce marks",
         RawBody(12, 'D', 0, 0, "SD      SD      "),
         1,
         {{107, "  SD"}, {111, "  SD"}}},
        {"game mark 6A",
         RawBody(11, 'D', 0, 0, "6A       0      "),
         0,
         {{107, "  6A"}, {111, "   0"}}},
        {"both winners",
         RawBody(14, 'D', 0x03, 0, "                "),
         3,
         {{107, "    "}, {260, "**"}}},
        {"team scores", Body(*EncodeConsoleTeamFrame(12, 7)), -1, {{227, "12"}, {229, " 7"}}},
        {"team scores 0 and 99",
         Body(*EncodeConsoleTeamFrame(0, 99)),
         -1,
         {{227, " 0"}, {229, "99"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 0xEE filling exposes a position the conversion fails to write, because the expected
        // text has a space or a field there. 99 does the same for the court.
        std::vector<unsigned char> rtd(kConsoleTextSize, 0xEE);
        int court = 99;
        ASSERT_EQ(zelmdpConvertMdpToRtdTennis(c.body.data(), rtd.data(), 263, &court), 0);
        EXPECT_EQ(court, c.court);
        EXPECT_EQ(std::string(rtd.begin(), rtd.end()), TextWith(c.fields));
    }
}

TEST(ConsoleConversion, RejectsDamagedOrStrangeFrames) {
    const Bytes good = Body(*EncodeConsoleCourtFrame(Court3()));
    Bytes badCheck = good;
    badCheck[20] ^= 0xFF;
    Bytes flipped = good;
    // Body byte 7 is digit place 3, the home side's second set: 0x32 ^ 0x04 is 0x36, so '2' turns
    // into '6'. That is still a legal score, so only the check byte can reveal it.
    flipped[7] ^= 0x04;  // a digit changed in transit
    struct Case {
        const char* name;
        Bytes body;
    };
    // From the third case on, RawBody supplies a matching check byte, so the content must cause
    // the rejection. Addresses 10 and 19 lie just outside courts 1 to 8 (11 to 18).
    const Case cases[] = {
        {"bad check byte", badCheck},
        {"changed digit", flipped},
        {"address 10", RawBody(10, 'D', 0, 0, "")},
        {"address 19", RawBody(19, 'D', 0, 0, "")},
        {"address 0x4B", RawBody(0x4B, 'D', 0, 0, "")},
        {"not a digit frame", RawBody(13, 'M', 0, 0, "")},
        {"a part of several", RawBody(13, 'D', 0, 0x10, "")},
        {"unknown mark", RawBody(13, 'D', 0x08, 0, "")},
        {"marks on team scores", RawBody(0x4A, 'D', 0x01, 0, "12 7")},
        {"lower-case digit", RawBody(13, 'D', 0, 0, "ad")},
        {"digit outside the alphabet", RawBody(13, 'D', 0, 0, "       8X       ")},
        {"zero byte", RawBody(13, 'D', 0, 0, std::string("4\0", 2))},
        {"letter in a set", RawBody(13, 'D', 0, 0, "40A")},
        {"letter in a team score", RawBody(0x4A, 'D', 0, 0, "AD")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> rtd(kConsoleTextSize, 0xEE);
        int court = 99;
        EXPECT_NE(zelmdpConvertMdpToRtdTennis(c.body.data(), rtd.data(), 263, &court), 0);
        // A rejected frame leaves the caller's buffer and court as they were.
        EXPECT_EQ(rtd, std::vector<unsigned char>(kConsoleTextSize, 0xEE));
        EXPECT_EQ(court, 99);
    }
}

TEST(ConsoleConversion, RejectsBadArguments) {
    const Bytes good = Body(*EncodeConsoleCourtFrame(Court3()));
    std::vector<unsigned char> rtd(300, 0xEE);
    int court = 99;
    EXPECT_NE(zelmdpConvertMdpToRtdTennis(nullptr, rtd.data(), 263, &court), 0);
    EXPECT_NE(zelmdpConvertMdpToRtdTennis(good.data(), nullptr, 263, &court), 0);
    EXPECT_NE(zelmdpConvertMdpToRtdTennis(good.data(), rtd.data(), 263, nullptr), 0);
    EXPECT_NE(zelmdpConvertMdpToRtdTennis(good.data(), rtd.data(), 262, &court), 0);
    EXPECT_EQ(rtd[0], 0xEE);
    // A larger buffer is filled to 263 characters and the rest left alone.
    ASSERT_EQ(zelmdpConvertMdpToRtdTennis(good.data(), rtd.data(), 300, &court), 0);
    // Position 262 is the next-court mark that Court3 sets, so this shows the last character was
    // written; 263 is the first byte past the text.
    EXPECT_EQ(rtd[262], '*');
    EXPECT_EQ(rtd[263], 0xEE);
}
}  // namespace

namespace {
// Random bodies, and random damage to good ones: the conversion never reads or writes out of
// bounds (the sanitizer build watches), and whatever it accepts is a frame our encoders make.
TEST(ConsoleConversion, RandomBytesAreRejectedOrDecodeToWhatTheEncoderMakes) {
    // The fixed seed gives the same bodies on every run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so bits 16 to 23 are used.
        return static_cast<std::uint8_t>(seed >> 16);
    };
    int accepted = 0;
    for (int i = 0; i < 200000; ++i) {
        Bytes body(kMdpBodyLength);
        if (i % 2 == 0) {
            for (auto& b : body) b = next();
        } else {
            CConsoleCourtState s;
            s.court = 1 + next() % 8;
            body = Body(*EncodeConsoleCourtFrame(s));
            body[next() % body.size()] = next();  // one byte hit, check byte included
        }
        // The remainder of i by 4 gives four kinds in turn: 0 random, 1 damaged, 2 random with the
        // check byte recomputed, 3 damaged with it recomputed. Without recomputing, nearly all
        // random bodies would fail on the check byte alone and hardly test the rules for address,
        // marks and digits.
        body[20] = i % 4 >= 2 ? MdpCrc8(std::span(body).first(20)) : body[20];
        std::vector<unsigned char> rtd(kConsoleTextSize);
        int court = 99;
        if (zelmdpConvertMdpToRtdTennis(body.data(), rtd.data(), kConsoleTextSize, &court) != 0)
            continue;
        ++accepted;
        // What the conversion accepts, the decoder must accept too, and the encoder must be able
        // to express the result.
        const auto message = DecodeConsoleFrameBody(body);
        ASSERT_TRUE(message);
        const auto again = message->isTeam
                               ? EncodeConsoleTeamFrame(message->team.home, message->team.visitor)
                               : EncodeConsoleCourtFrame(message->court);
        ASSERT_TRUE(again);
        // The same meaning; the digits that carry none (5, 6, 13 to 15, a serve digit other
        // than 6 and 1) may differ, so compare the texts.
        std::vector<unsigned char> rtd2(kConsoleTextSize);
        int court2 = 99;
        ASSERT_EQ(zelmdpConvertMdpToRtdTennis(Body(*again).data(), rtd2.data(), kConsoleTextSize,
                                              &court2),
                  0);
        EXPECT_EQ(rtd, rtd2);
        EXPECT_EQ(court, court2);
    }
    // Guards against an empty pass: if every body were rejected, the comparisons above would not
    // have run.
    EXPECT_GT(accepted, 0);
}
}  // namespace
