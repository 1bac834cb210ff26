/*
 * Turns what was read from a scoreboard line into something to show, either as text or as a
 * CBoardView. For driver pictures, the chosen layout says which addresses and digit positions hold
 * which field, and the addresses it claims are collected in a set. Drivers outside that set are
 * described one by one at the end, so data that the layout does not know still appears. RTD texts
 * take another path: DecodeRtdText cuts the fixed-width text into fields, and the two RTD
 * functions work from its result.
 */
#include "tools/board_picture.h"

#include <set>

#include "devices/console_frame.h"
#include "devices/mdp_describe.h"

namespace {
// Cuts spaces at the end only and keeps those in front. A text of nothing but spaces becomes
// empty.
std::string Trim(std::string_view s) {
    const std::size_t end = s.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string() : std::string(s.substr(0, end + 1));
}

std::string Strip(std::string_view s) {
    const std::size_t start = s.find_first_not_of(' ');
    return start == std::string_view::npos ? std::string() : Trim(s.substr(start));
}

// Makes an unlit field visible at its full width: two spaces become "__", while " 3" stays as it
// is because one digit is lit.
std::string Blank(const std::string& s) {
    return s.find_first_not_of(' ') == std::string::npos ? std::string(s.size(), '_') : s;
}

// One side of a court: its game digits and set digits, blanks shown as "_".
std::string Side(const std::string& game, const std::string& sets) {
    // Game "15" with sets "6 2" gives "game 15 sets 6 _ 2". Unlike the game, each set digit is
    // treated by itself, so a gap between sets keeps its place.
    std::string out = "game " + Blank(game) + " sets";
    for (const char c : sets) out += std::string(" ") + (c == ' ' ? '_' : c);
    return out;
}

// The digits of drivers first, first + 1, ... joined into one text.
std::string Chain(const CMdpLinePicture& line, int first, int count) {
    std::string text;
    for (int a = first; a < first + count; ++a) {
        const CMdpDriverPicture* d = line.Find(a);
        // A driver that has not been heard from is filled with spaces. Leaving it out would shift
        // the digits of the later drivers, and the fixed offsets used by the callers would point
        // into the wrong court.
        text += d ? d->digits : std::string(kMdpDataLength, ' ');
    }
    return text;
}

std::string Names(const CMdpDriverPicture* d) {
    if (!d || d->areas.empty()) return {};
    // The home half ends at column W, the visitor half at 2W = the matrix's size.
    std::string out;
    for (const auto& [column, text] : d->areas) {
        // With a size of 96, an area at column 48 is still home and one at 49 is visitor. When no
        // size is known, the first area counts as home and the others as visitor.
        const bool home = d->size > 0 ? 2 * column <= d->size : column == d->areas.begin()->first;
        out += std::string(" | ") + (home ? "home " : "visitor ") + QuotedText(Trim(text));
    }
    return out;
}

// Court c has its digits at address 10 + c and its names at 220 + c, so court 3 uses 13 and 223.
// Either driver alone is enough for a line; a court with neither is left out.
void Standard(const CMdpLinePicture& line, std::string& out, std::set<int>& used) {
    for (int c = 1; c <= 8; ++c) {
        const CMdpDriverPicture* digits = line.Find(10 + c);
        const CMdpDriverPicture* names = line.Find(220 + c);
        if (!digits && !names) continue;
        used.insert(10 + c);
        used.insert(220 + c);
        // Spaces stand in for missing digits, so the fixed positions below can be read even when
        // only the names have arrived.
        const std::string d = digits ? digits->digits : std::string(16, ' ');
        if ((!digits || digits->IsBlank()) && (!names || names->IsBlank())) {
            out += "court " + std::to_string(c) + ": blank\n";
            continue;
        }
        // Positions 0 and 1 are the home game and 2 to 4 the home sets; the visitor's fields
        // follow the same pattern from position 8.
        out += "court " + std::to_string(c) + ": home " + Side(d.substr(0, 2), d.substr(2, 3)) +
               " | visitor " + Side(d.substr(8, 2), d.substr(10, 3));
        // One digit carries the serve: 6 for home, 1 for visitor and a space for neither. Another
        // digit is printed as it came, so that an unexpected value is noticed.
        const char serve = d[7];
        out += serve == '6'   ? " | serve home"
               : serve == '1' ? " | serve visitor"
               : serve == ' ' ? ""
                              : std::string(" | serve digit ") + serve;
        if (digits && digits->marks) {
            if (digits->marks & kConsoleHomeWinner) out += " | home won";
            if (digits->marks & kConsoleVisitorWinner) out += " | visitor won";
            if (digits->marks & kConsoleNextCourt) out += " | next court";
        }
        out += Names(names) + "\n";
    }
    if (const CMdpDriverPicture* t = line.Find(20)) {
        used.insert(20);
        const std::string& d = t->digits;
        // Four pairs of digits: "1005 3 2" reads as time 10:05 and team scores 3 and 2.
        out += "time " + Blank(d.substr(0, 2)) + ":" + Blank(d.substr(2, 2)) + " | team scores " +
               Blank(d.substr(4, 2)) + " - " + Blank(d.substr(6, 2));
        // Both points have to be lit, since the top bit of each is tested separately. One alone
        // adds nothing to the line.
        bool colon = t->points[3] & 0x80 && t->points[4] & 0x80;
        out += colon ? " | points 3 and 4 lit" : "";
        out += "\n";
    }
    if (const CMdpDriverPicture* t = line.Find(230)) {
        used.insert(230);
        // A matrix that is declared but shows no text yet has no names to list.
        const std::string names = Names(t);
        // Names() starts its text with " | ". Dropping two characters removes the bar but keeps
        // the space that follows "team names".
        out += "team names" + (names.size() > 2 ? names.substr(2) : std::string(" blank")) + "\n";
    }
    if (const CMdpDriverPicture* t = line.Find(kConsoleTeamAddress)) {
        used.insert(kConsoleTeamAddress);
        out += "console team scores " + Blank(t->digits.substr(0, 2)) + " - " +
               Blank(t->digits.substr(2, 2)) + "\n";
    }
}

// The six drivers are read as one text with 16 characters for each court, so court 4 begins at 48.
// Within a court the visitor's game follows directly at position 5, and positions 10 and 11 hold a
// team score on four of the courts.
void Brenmoor(const CMdpLinePicture& line, std::string& out, std::set<int>& used) {
    const std::string text = Chain(line, 11, 6);
    for (int a = 11; a <= 16; ++a) used.insert(a);
    for (int c = 1; c <= 6; ++c) {
        const std::string d = text.substr(16 * (c - 1), 16);
        out += "court " + std::to_string(c) + ": home " + Side(d.substr(0, 2), d.substr(2, 3)) +
               " | visitor " + Side(d.substr(5, 2), d.substr(7, 3));
        if (c == 1 || c == 4) out += " | home team score " + Blank(d.substr(10, 2));
        if (c == 3 || c == 6) out += " | visitor team score " + Blank(d.substr(10, 2));
        out += "\n";
    }
}

void Zorrin(const CMdpLinePicture& line, std::string& out, std::set<int>& used) {
    const std::string text = Chain(line, 11, 5);
    for (int a = 11; a <= 15; ++a) used.insert(a);
    out += "team scores " + Blank(text.substr(0, 2)) + " - " + Blank(text.substr(2, 2)) + "\n";
    // Start of each court's fields: home game, home sets, visitor game, visitor sets.
    static const int kAt[6][4] = {{16, 18, 21, 23}, {26, 28, 32, 34}, {37, 39, 42, 44},
                                  {48, 50, 53, 55}, {58, 60, 64, 66}, {69, 71, 74, 76}};
    for (int c = 0; c < 6; ++c) {
        const int* at = kAt[c];
        out += "court " + std::to_string(c + 1) + ": home " +
               Side(text.substr(at[0], 2), text.substr(at[1], 3)) + " | visitor " +
               Side(text.substr(at[2], 2), text.substr(at[3], 3)) + "\n";
    }
}
}  // namespace

std::optional<CBoardRtdPicture> DecodeRtdText(std::string_view t) {
    // The size is 100 characters of heading and 40 records of 100. Checking it first keeps each
    // substr and index below within the text.
    if (t.size() != 4100) return std::nullopt;
    CBoardRtdPicture p;
    p.homeTeam = Trim(t.substr(0, 15));
    p.homeScore = std::string(t.substr(15, 2));
    p.visitorTeam = Trim(t.substr(17, 15));
    p.visitorScore = std::string(t.substr(32, 2));
    for (int n = 0; n < 40; ++n) {
        const std::string_view r = t.substr(100 + 100 * n, 100);
        // Blank records are skipped, which is why each court keeps its record number in index: its
        // place in the courts list may be a lower one.
        if (r.find_first_not_of(' ') == std::string_view::npos) continue;
        CBoardRtdCourt c;
        c.index = n;
        c.label = std::string(r.substr(0, 2));
        c.enabled = r[2] == '*';
        // Four names of 15 characters start at 3, 18, 33 and 48. The first two are the home side
        // and the last two the visitor's.
        for (int i = 0; i < 4; ++i) c.names[i] = Trim(r.substr(3 + 15 * i, 15));
        c.game = std::string(r.substr(63, 4));
        // Each set is a pair with the home digit first, so "64" is 6-4. The pairs stand at 67, 69
        // and 71, just before the winner flags.
        for (int s = 0; s < 3; ++s) c.sets[s] = std::string(r.substr(67 + 2 * s, 2));
        c.homeWon = r[73] == '*';
        c.visitorWon = r[74] == '*';
        c.winnerLetter = r[75];
        c.homeServes = r[76] == '*';
        c.visitorServes = r[77] == '*';
        c.serveLetter = r[78];
        p.courts.push_back(c);
    }
    return p;
}

// Writes one heading line and one line for each court kept by the decoder. Positions count from 0
// here, while ViewRtdPicture counts from 1.
std::string DescribeRtdPicture(const CBoardRtdPicture& p) {
    std::string out = "RTD picture: " + QuotedText(p.homeTeam) + " " + Blank(p.homeScore) + " - " +
                      QuotedText(p.visitorTeam) + " " + Blank(p.visitorScore) + "\n";
    for (const CBoardRtdCourt& c : p.courts) {
        // The label is stripped at both ends, so " 3" prints as "(court 3)", and a blank label
        // prints no brackets at all.
        out += "position " + std::to_string(c.index) +
               (Strip(c.label).empty() ? "" : " (court " + Strip(c.label) + ")") +
               (c.enabled ? "" : " (not in use)") + ": " + QuotedText(c.names[0]);
        if (!c.names[1].empty()) out += " / " + QuotedText(c.names[1]);
        out += " v " + QuotedText(c.names[2]);
        if (!c.names[3].empty()) out += " / " + QuotedText(c.names[3]);
        out +=
            " | game " + Blank(c.game.substr(0, 2)) + "-" + Blank(c.game.substr(2, 2)) + " | sets";
        for (const auto& s : c.sets)
            out.append(" ").append(Blank(s.substr(0, 1))).append("-").append(Blank(s.substr(1, 1)));
        if (c.homeServes) out += " | serve home";
        if (c.visitorServes) out += " | serve visitor";
        // The serve letter is shown even when neither serve flag is set. The winner letter below
        // appears only together with a winner.
        if (c.serveLetter != ' ') out += std::string(" ") + c.serveLetter;
        if (c.homeWon || c.visitorWon) {
            out += c.homeWon && c.visitorWon ? " | both won"
                   : c.homeWon               ? " | home won"
                                             : " | visitor won";
            if (c.winnerLetter != ' ') out += std::string(" ") + c.winnerLetter;
        }
        out += "\n";
    }
    return out;
}

namespace {
// Indexed by the numeric value of EBoardLayout, so the order here has to match the enumerators. A
// layout without its own branch claims no addresses, and its drivers are then all listed one by
// one.
const char* const kLayoutNames[] = {"standard", "Brenmoor outdoor", "Zorrin", "drivers"};

// The home and visitor texts of a message centre driver (home ends at half its columns).
void SplitNames(const CMdpDriverPicture* d, std::string& home, std::string& visitor) {
    if (!d) return;
    // Halves are told apart by the same rule as in Names(). If several areas fall into one half,
    // the last one wins; a side without an area keeps the text it had.
    for (const auto& [column, text] : d->areas) {
        const bool isHome = d->size > 0 ? 2 * column <= d->size : column == d->areas.begin()->first;
        (isHome ? home : visitor) = Trim(text);
    }
}

// The caller says where the visitor's fields start: 8 in the standard layout, 5 in Brenmoor. The
// home fields are at the same place in both.
CBoardCourtView DigitCourt(int number, const std::string& d, int visitorAt) {
    CBoardCourtView c;
    c.number = number;
    // Looks at the whole of d and not just the game and set fields, so a Brenmoor court that shows
    // only a team score does not count as blank.
    c.blank = d.find_first_not_of(' ') == std::string::npos;
    c.homeGame = d.substr(0, 2);
    c.homeSets = d.substr(2, 3);
    c.visitorGame = d.substr(visitorAt, 2);
    c.visitorSets = d.substr(visitorAt + 2, 3);
    return c;
}
}  // namespace

// Builds the same reading as DescribeMdpBoard, but as fields and not as text. Spaces are kept in
// the digits, so a viewer can still tell which positions are dark.
CBoardView ViewMdpBoard(const CMdpLinePicture& line, EBoardLayout layout) {
    CBoardView v;
    v.title = kLayoutNames[static_cast<int>(layout)];
    std::set<int> used;
    if (layout == EBoardLayout::Standard) {
        // All eight courts are added, also those without a driver. They come out blank, so the
        // number of courts in the view does not change as drivers arrive.
        for (int n = 1; n <= 8; ++n) {
            const CMdpDriverPicture* digits = line.Find(10 + n);
            const CMdpDriverPicture* names = line.Find(220 + n);
            used.insert(10 + n);
            used.insert(220 + n);
            const std::string d = digits ? digits->digits : std::string(kMdpDataLength, ' ');
            CBoardCourtView c = DigitCourt(n, d, 8);
            c.homeServes = d[7] == '6';
            c.visitorServes = d[7] == '1';
            if (digits) {
                c.homeWon = digits->marks & kConsoleHomeWinner;
                c.visitorWon = digits->marks & kConsoleVisitorWinner;
            }
            SplitNames(names, c.homeName, c.visitorName);
            // A court with dark digits but a name on either side still has something to show.
            c.blank = c.blank && c.homeName.empty() && c.visitorName.empty();
            v.courts.push_back(c);
        }
        if (const CMdpDriverPicture* t = line.Find(20)) {
            used.insert(20);
            // Both flags stay unset until driver 20 is heard from, which separates a missing clock
            // from one that is dark.
            v.hasClock = v.hasTeamScores = true;
            v.clock = t->digits.substr(0, 2) + ":" + t->digits.substr(2, 2);
            v.homeTeamScore = t->digits.substr(4, 2);
            v.visitorTeamScore = t->digits.substr(6, 2);
        }
        used.insert(230);
        SplitNames(line.Find(230), v.homeTeamName, v.visitorTeamName);
    } else if (layout == EBoardLayout::Brenmoor) {
        const std::string text = Chain(line, 11, 6);
        for (int a = 11; a <= 16; ++a) used.insert(a);
        for (int n = 1; n <= 6; ++n)
            v.courts.push_back(DigitCourt(n, text.substr(16 * (n - 1), 16), 5));
        // Courts 1 and 4 carry the home team score, 3 and 6 the visitor's.
        v.hasTeamScores = true;
        v.homeTeamScore = text.substr(10, 2);
        // Court 3 starts at 2 * 16 = 32, and its team score stands 10 further on. The copies on
        // courts 4 and 6 are not read.
        v.visitorTeamScore = text.substr(32 + 10, 2);
    } else if (layout == EBoardLayout::Zorrin) {
        const std::string text = Chain(line, 11, 5);
        for (int a = 11; a <= 15; ++a) used.insert(a);
        v.hasTeamScores = true;
        v.homeTeamScore = text.substr(0, 2);
        v.visitorTeamScore = text.substr(2, 2);
        static const int kAt[6][4] = {{16, 18, 21, 23}, {26, 28, 32, 34}, {37, 39, 42, 44},
                                      {48, 50, 53, 55}, {58, 60, 64, 66}, {69, 71, 74, 76}};
        for (int n = 0; n < 6; ++n) {
            CBoardCourtView c;
            c.number = n + 1;
            c.homeGame = text.substr(kAt[n][0], 2);
            c.homeSets = text.substr(kAt[n][1], 3);
            c.visitorGame = text.substr(kAt[n][2], 2);
            c.visitorSets = text.substr(kAt[n][3], 3);
            // Here the blank test covers the court's own four fields, as the joined text also
            // contains the team scores and the other courts.
            c.blank =
                (c.homeGame + c.homeSets + c.visitorGame + c.visitorSets).find_first_not_of(' ') ==
                std::string::npos;
            v.courts.push_back(c);
        }
    }
    // Runs after the layout has claimed its addresses; what is left over is put into words for the
    // viewer.
    for (const auto& [address, driver] : line.Drivers())
        if (!used.count(address)) v.otherDrivers += DescribeDriver(driver) + "\n";
    return v;
}

CBoardView ViewRtdPicture(const CBoardRtdPicture& p) {
    CBoardView v;
    v.title = "RTD";
    v.hasTeamScores = true;
    v.homeTeamScore = p.homeScore;
    v.visitorTeamScore = p.visitorScore;
    v.homeTeamName = p.homeTeam;
    v.visitorTeamName = p.visitorTeam;
    for (const CBoardRtdCourt& r : p.courts) {
        CBoardCourtView c;
        c.number = r.index + 1;
        // Blank means not in use here: a court that is switched off counts as blank even if its
        // record still holds names and scores.
        c.blank = !r.enabled;
        c.homeGame = r.game.substr(0, 2);
        c.visitorGame = r.game.substr(2, 2);
        c.homeSets = c.visitorSets = std::string();
        // Regroups the pairs by side: the sets "64", "36" and two spaces become "63 " for home and
        // "46 " for the visitor. Each entry must have two characters, which DecodeRtdText
        // provides.
        for (const std::string& s : r.sets) {
            c.homeSets += s[0];
            c.visitorSets += s[1];
        }
        c.homeServes = r.homeServes;
        c.visitorServes = r.visitorServes;
        c.homeWon = r.homeWon;
        c.visitorWon = r.visitorWon;
        c.homeName = r.names[0] + (r.names[1].empty() ? "" : " / " + r.names[1]);
        c.visitorName = r.names[2] + (r.names[3].empty() ? "" : " / " + r.names[3]);
        v.courts.push_back(c);
    }
    return v;
}

std::string DescribeMdpBoard(const CMdpLinePicture& line, EBoardLayout layout) {
    std::string out =
        std::string("scoreboards (") + kLayoutNames[static_cast<int>(layout)] + "):\n";
    // Filled by whichever layout function runs, then used to pick the drivers that still need a
    // line of their own.
    std::set<int> used;
    if (layout == EBoardLayout::Standard) Standard(line, out, used);
    if (layout == EBoardLayout::Brenmoor) Brenmoor(line, out, used);
    if (layout == EBoardLayout::Zorrin) Zorrin(line, out, used);
    for (const auto& [address, driver] : line.Drivers())
        if (!used.count(address)) out += DescribeDriver(driver) + "\n";
    return out;
}
