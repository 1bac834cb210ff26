/*
 * Turns the state of a tennis court, or a pair of team scores, into a digit frame and back.
 * Encoding checks the fields, lays them out as characters and hands these to MakeDigitFrame and
 * EncodeMdpFrame. Decoding starts from DecodeMdpFrameBody, lets the address choose between court
 * and team scores, and refuses the whole frame at the first value that does not fit. The small
 * helpers do no checks of their own on scores, so the range checks must come before them.
 */
#include "devices/console_frame.h"

#include "devices/mdp_commands.h"

namespace {
// A blank set is -1 in the state and a space in the frame; SetScore undoes exactly this.
char SetDigit(int score) { return score < 0 ? ' ' : static_cast<char>('0' + score); }
int SetScore(char digit) { return digit == ' ' ? -1 : digit - '0'; }

// The limit of two also protects TwoDigits, where 2 - game.size() is unsigned and would wrap for a
// longer text. An empty game passes and is sent as two spaces.
bool GameOk(const std::string& game) {
    if (game.size() > 2) return false;
    for (const char c : game)
        if (!IsConsoleDigit(static_cast<std::uint8_t>(c))) return false;
    return true;
}

std::string TwoDigits(const std::string& game) { return std::string(2 - game.size(), ' ') + game; }

bool SetsOk(const std::array<int, 3>& sets) {
    for (const int s : sets)
        if (s < -1 || s > 9) return false;
    return true;
}

// Needs 0 to 99: 7 gives " 7", 42 gives "42" and 0 gives " 0".
std::string TeamDigits(int score) {
    std::string text(2, ' ');
    if (score >= 10) text[0] = static_cast<char>('0' + score / 10);
    text[1] = static_cast<char>('0' + score % 10);
    return text;
}

// A blank counts as 0, so " 7" reads as 7 and two spaces as 0.
int TeamNumber(std::uint8_t tens, std::uint8_t units) {
    return (tens == ' ' ? 0 : tens - '0') * 10 + (units == ' ' ? 0 : units - '0');
}

bool IsDecimalOrSpace(std::uint8_t c) { return c == ' ' || (c >= '0' && c <= '9'); }
}  // namespace

bool IsConsoleDigit(std::uint8_t c) {
    return (c >= '0' && c <= '9') || c == ' ' || c == 'A' || c == 'D' || c == 'S';
}

// The visitor's game and sets sit 8 places after the home side's. Home "40" with sets 6, 3, blank
// and the serve, against "15" with 4, 2, blank, gives "4063   61542    ". Expects fields that
// already passed GameOk and SetsOk.
std::string ConsoleCourtDigits(const CConsoleCourtState& state) {
    std::string digits(kMdpDataLength, ' ');
    digits.replace(0, 2, TwoDigits(state.homeGame));
    digits.replace(8, 2, TwoDigits(state.visitorGame));
    for (int s = 0; s < 3; ++s) {
        digits[2 + s] = SetDigit(state.homeSets[s]);
        digits[10 + s] = SetDigit(state.visitorSets[s]);
    }
    digits[7] = state.serve == EConsoleServe::Home      ? '6'
                : state.serve == EConsoleServe::Visitor ? '1'
                                                        : ' ';
    return digits;
}

std::optional<MdpFrameBytes> EncodeConsoleCourtFrame(const CConsoleCourtState& state) {
    if (state.court < 1 || state.court > 8 || !GameOk(state.homeGame) ||
        !GameOk(state.visitorGame) || !SetsOk(state.homeSets) || !SetsOk(state.visitorSets))
        return std::nullopt;
    const int marks = (state.homeWinner ? kConsoleHomeWinner : 0) |
                      (state.visitorWinner ? kConsoleVisitorWinner : 0) |
                      (state.nextCourt ? kConsoleNextCourt : 0);
    const auto frame = MakeDigitFrame(kConsoleFirstCourtAddress + state.court - 1,
                                      ConsoleCourtDigits(state), marks);
    // The frame is dereferenced without a test, so the checks above must cover whatever
    // MakeDigitFrame refuses.
    return EncodeMdpFrame(*frame);
}

std::optional<MdpFrameBytes> EncodeConsoleTeamFrame(int home, int visitor) {
    if (home < 0 || home > 99 || visitor < 0 || visitor > 99) return std::nullopt;
    const auto frame = MakeDigitFrame(kConsoleTeamAddress, TeamDigits(home) + TeamDigits(visitor));
    return EncodeMdpFrame(*frame);
}

std::optional<CConsoleMessage> DecodeConsoleFrameBody(std::span<const std::uint8_t> body) {
    const auto frame = DecodeMdpFrameBody(body);
    if (!frame || frame->command != kMdpDigits || frame->part != 0) return std::nullopt;
    for (const std::uint8_t c : frame->data)
        if (!IsConsoleDigit(c)) return std::nullopt;
    const auto& d = frame->data;
    CConsoleMessage message;
    if (frame->address == kConsoleTeamAddress) {
        if (frame->param != 0) return std::nullopt;
        for (int i = 0; i < 4; ++i)
            if (!IsDecimalOrSpace(d[i])) return std::nullopt;
        message.isTeam = true;
        message.team.home = TeamNumber(d[0], d[1]);
        message.team.visitor = TeamNumber(d[2], d[3]);
        return message;
    }
    // Marks combine as bits: 0x05 is home winner plus next court, while 0x08 lies outside the mask
    // and is refused.
    if (frame->address < kConsoleFirstCourtAddress || frame->address > kConsoleLastCourtAddress ||
        (frame->param & ~kConsoleMarkMask) != 0)
        return std::nullopt;
    // Set digits are single decimal digits or blank; the letters only make sense in game digits.
    for (const int i : {2, 3, 4, 10, 11, 12})
        if (!IsDecimalOrSpace(d[i])) return std::nullopt;
    CConsoleCourtState& court = message.court;
    court.court = frame->address - kConsoleFirstCourtAddress + 1;
    // Both characters are kept, so a game encoded from "7" comes back as " 7" and compares unequal
    // to the original state.
    court.homeGame = std::string{static_cast<char>(d[0]), static_cast<char>(d[1])};
    court.visitorGame = std::string{static_cast<char>(d[8]), static_cast<char>(d[9])};
    for (int s = 0; s < 3; ++s) {
        court.homeSets[s] = SetScore(static_cast<char>(d[2 + s]));
        court.visitorSets[s] = SetScore(static_cast<char>(d[10 + s]));
    }
    court.serve = d[7] == '6'   ? EConsoleServe::Home
                  : d[7] == '1' ? EConsoleServe::Visitor
                                : EConsoleServe::None;
    court.homeWinner = (frame->param & kConsoleHomeWinner) != 0;
    court.visitorWinner = (frame->param & kConsoleVisitorWinner) != 0;
    court.nextCourt = (frame->param & kConsoleNextCourt) != 0;
    return message;
}
