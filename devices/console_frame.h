#pragma once
// The frames of Kestrix consoles and HX 700 remotes: digit frames of the driver protocol sent to
// a court's digit driver (address 10 + court) or to the team-score address 0x4A, with the
// marks the digits cannot show in the parameter byte. docs/console-frames.md has the layout.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "devices/mdp_frame.h"

inline constexpr int kConsoleFirstCourtAddress = 11;  // court 1
inline constexpr int kConsoleLastCourtAddress = 18;   // court 8
inline constexpr std::uint8_t kConsoleTeamAddress = 0x4A;

// Parameter byte of a court frame.
inline constexpr std::uint8_t kConsoleHomeWinner = 0x01;
inline constexpr std::uint8_t kConsoleVisitorWinner = 0x02;
inline constexpr std::uint8_t kConsoleNextCourt = 0x04;
inline constexpr std::uint8_t kConsoleMarkMask = 0x07;

// Characters a console's digits may hold.
bool IsConsoleDigit(std::uint8_t c);

enum class EConsoleServe { None, Home, Visitor };

struct CConsoleCourtState {
    int court = 1;                // 1 to 8
    std::string homeGame = " 0";  // two digit characters, e.g. "40", "AD", "SD", "6A", " 7"
    std::string visitorGame = " 0";
    std::array<int, 3> homeSets{-1, -1, -1};  // -1 blank, else 0 to 9
    std::array<int, 3> visitorSets{-1, -1, -1};
    EConsoleServe serve = EConsoleServe::None;
    bool homeWinner = false;
    bool visitorWinner = false;
    bool nextCourt = false;  // ask to move the court's controller to its next display position
    bool operator==(const CConsoleCourtState&) const = default;
};

struct CConsoleTeamScores {
    int home = 0;  // 0 to 99
    int visitor = 0;
    bool operator==(const CConsoleTeamScores&) const = default;
};

// The 16 digits of a court in the layout of the standard scoreboard.
std::string ConsoleCourtDigits(const CConsoleCourtState& state);

// Null when a field cannot be carried (court outside 1..8, a game text longer than two
// characters or with a character no digit shows, a set outside -1..9, a team score outside
// 0..99).
std::optional<MdpFrameBytes> EncodeConsoleCourtFrame(const CConsoleCourtState& state);
std::optional<MdpFrameBytes> EncodeConsoleTeamFrame(int home, int visitor);

// A decoded console frame: a court's state or the team scores.
struct CConsoleMessage {
    bool isTeam = false;
    CConsoleCourtState court;
    CConsoleTeamScores team;
};
// The frame from its address byte on (21 bytes). Null for a bad check byte or content: an
// address other than 11..18 and 0x4A, a command other than digits, a part byte other than 0,
// unknown marks, a digit character outside "0"-"9", space, "A", "D", "S".
std::optional<CConsoleMessage> DecodeConsoleFrameBody(std::span<const std::uint8_t> body);
