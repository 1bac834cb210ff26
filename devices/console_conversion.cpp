/*
 * Turns a console frame body into a fixed-size text of blanks with scores and marks at set
 * positions, plus a zero-based court number. The body is decoded into a message, the message is
 * rendered, and a C-style entry point copies the result into the caller's buffer.
 */
#include "devices/console_conversion.h"

#include <algorithm>

#include "devices/zelmdp.h"

namespace {
// Does not check the range: at plus the length of s must stay within the text.
void Put(std::array<std::uint8_t, kConsoleTextSize>& text, int at, const std::string& s) {
    std::copy(s.begin(), s.end(), text.begin() + at);
}
// Expects a single digit; a negative score leaves the place blank.
char SetUnits(int score) { return score < 0 ? ' ' : static_cast<char>('0' + score); }
// Right-aligned in two characters: 7 gives " 7", 12 gives "12".
std::string TeamText(int score) {
    return score >= 10 ? std::to_string(score) : std::string(" ").append(std::to_string(score));
}
}  // namespace

CConsoleText RenderConsoleText(const CConsoleMessage& message) {
    using namespace console_text;
    CConsoleText out;
    out.text.fill(' ');
    if (message.isTeam) {
        Put(out.text, kHomeTeam, TeamText(message.team.home));
        Put(out.text, kVisitorTeam, TeamText(message.team.visitor));
        out.court = -1;
        return out;
    }
    const CConsoleCourtState& c = message.court;
    // The game digits go into the last two characters of each four-character field unchanged:
    // "AD", "SD" and "6A" keep their meaning for the reader.
    Put(out.text, kHomeGame, "  " + c.homeGame);
    Put(out.text, kVisitorGame, "  " + c.visitorGame);
    if (c.serve == EConsoleServe::Home) out.text[kHomeServe] = '>';
    if (c.serve == EConsoleServe::Visitor) out.text[kVisitorServe] = '>';
    for (int s = 0; s < 3; ++s) {
        // Each set takes two characters and the digit goes into the second, so sets 0, 1 and 2
        // land at offsets 1, 3 and 5.
        out.text[kHomeSets + 2 * s + 1] = static_cast<std::uint8_t>(SetUnits(c.homeSets[s]));
        out.text[kVisitorSets + 2 * s + 1] = static_cast<std::uint8_t>(SetUnits(c.visitorSets[s]));
    }
    if (c.homeWinner) out.text[kHomeWinner] = '*';
    if (c.visitorWinner) out.text[kVisitorWinner] = '*';
    if (c.nextCourt) out.text[kNextCourt] = '*';
    out.court = c.court - 1;
    return out;
}

std::optional<CConsoleText> ConvertConsoleFrame(std::span<const std::uint8_t> body) {
    const auto message = DecodeConsoleFrameBody(body);
    if (!message) return std::nullopt;
    return RenderConsoleText(*message);
}

// size is the room in rtd; data must hold at least kMdpBodyLength bytes, which cannot be checked
// here. On an error neither rtd nor *court is written.
int zelmdpConvertMdpToRtdTennis(const unsigned char* data, unsigned char* rtd, int size,
                                int* court) {
    if (data == nullptr || rtd == nullptr || court == nullptr || size < kConsoleTextSize)
        return kZelMdpBadArgument;
    const auto converted = ConvertConsoleFrame(std::span<const std::uint8_t>(data, kMdpBodyLength));
    if (!converted) return kZelMdpBadFrame;
    std::copy(converted->text.begin(), converted->text.end(), rtd);
    *court = converted->court;
    return kZelMdpOk;
}
