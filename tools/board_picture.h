#pragma once
// What the scoreboards show, as text: an RTD text decoded into its header and court records,
// and the drivers of a line read in the layout of an output type.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devices/mdp_driver_picture.h"

struct CBoardRtdCourt {
    int index = 0;      // display position 0..39
    std::string label;  // two characters
    bool enabled = false;
    std::array<std::string, 4> names;  // home 1, home 2, visitor 1, visitor 2 (trailing blanks cut)
    std::string game;                  // four characters: home two, visitor two
    std::array<std::string, 3> sets;   // two characters each: home, visitor
    bool homeWon = false, visitorWon = false;
    char winnerLetter = ' ';
    bool homeServes = false, visitorServes = false;
    char serveLetter = ' ';
};

struct CBoardRtdPicture {
    std::string homeTeam, visitorTeam;    // trailing blanks cut
    std::string homeScore, visitorScore;  // two characters each
    std::vector<CBoardRtdCourt> courts;   // the records that are not blank, in order
};

// Null unless the text is exactly 4100 characters.
std::optional<CBoardRtdPicture> DecodeRtdText(std::string_view text);
std::string DescribeRtdPicture(const CBoardRtdPicture& picture);

enum class EBoardLayout { Standard, Brenmoor, Zorrin, Drivers };

// The drivers of one line as the scoreboards of a layout show them; drivers the layout does not
// read are listed as they are.
std::string DescribeMdpBoard(const CMdpLinePicture& line, EBoardLayout layout);

// The same reading kept as values, for a window that draws the boards as spectators see them.
struct CBoardCourtView {
    int number = 0;  // the court on the board (1-based); an RTD text: display position + 1
    bool blank = true;
    std::string homeGame = "  ", visitorGame = "  ";    // two characters each, as lit
    std::string homeSets = "   ", visitorSets = "   ";  // one character per set
    bool homeServes = false, visitorServes = false;
    bool homeWon = false, visitorWon = false;
    std::string homeName, visitorName;  // message-centre texts; empty when there is none
};

struct CBoardView {
    std::string title;  // "standard", "Brenmoor outdoor", "Zorrin", "RTD" or "drivers"
    std::vector<CBoardCourtView> courts;
    bool hasClock = false;
    std::string clock;  // "hh:mm", blanks as lit
    bool hasTeamScores = false;
    std::string homeTeamScore = "  ", visitorTeamScore = "  ";
    std::string homeTeamName, visitorTeamName;
    // What the layout does not read (every driver for "drivers"), as DescribeMdpBoard lists it.
    std::string otherDrivers;
};

CBoardView ViewMdpBoard(const CMdpLinePicture& line, EBoardLayout layout);
CBoardView ViewRtdPicture(const CBoardRtdPicture& picture);
