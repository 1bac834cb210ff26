/*
 * Builds the standard layout's picture from a configuration snapshot and the time, and writes it
 * to the drivers in two stages. The Build functions only compute texts, so a finished picture can
 * be compared through its fingerprint before anything is sent. WriteStandardMdpFirst must run
 * before WriteStandardMdpRest, with a pause between them; RunStandardMdpPass does the whole
 * sequence on one thread. Courts are looked up by controller number, and a court without a display
 * position is left blank or skipped.
 */
#include "outputs/mdp_standard.h"

#include <chrono>
#include <thread>

#include "config/configuration.h"
#include "devices/zelmdp.h"
#include "outputs/char_width.h"
#include "outputs/mdp_digits.h"

int MdpHalfColumns(int nTNMCSize) { return nTNMCSize == 0 ? 48 : 32; }

EMdpFlash MdpCourtFlash(const CZelTenConfiguration& snapshot, const CZelTenDsplyPosition& dp,
                        bool bFlashPhase) {
    if (!bFlashPhase) return EMdpFlash::kNone;
    return MdpFlashOf(snapshot.GetControllerType(), dp.GetFlashItem());
}

bool MdpTeamScoresDark(const CZelTenConfiguration& snapshot, bool bFlashPhase, int nCourts,
                       EMdpFlash which) {
    if (!bFlashPhase) return false;
    for (int c = 1; c <= nCourts; ++c) {
        const int index = snapshot.FindDsplyPositionByController(c);
        // The phase was checked above, hence the plain true. One matching court is enough, because
        // the team scores are shared by the whole board.
        if (index >= 0 && MdpCourtFlash(snapshot, snapshot.GetDsplyPosition(index), true) == which)
            return true;
    }
    return false;
}

std::string BuildStandardCourtDigits(const CZelTenConfiguration& snapshot, bool bFlashPhase) {
    std::string text;
    text.reserve(16 * kMdpStandardCourts);
    for (int c = 1; c <= kMdpStandardCourts; ++c) {
        const int index = snapshot.FindDsplyPositionByController(c);
        if (index < 0) {
            // An empty court still takes its 16 characters, so court c keeps starting at offset 16
            // * (c - 1), for example 32 for court 3.
            text.append(16, ' ');
            continue;
        }
        const CZelTenDsplyPosition dp = snapshot.GetDsplyPosition(index);
        const EMdpFlash flash = MdpCourtFlash(snapshot, dp, bFlashPhase);
        const CMdpCourtDigits d = MdpCourtDigits(dp, flash);
        // Home wins if both serve flags are set.
        char serve = dp.GetHomeServe() ? '6' : dp.GetVisitorServe() ? '1' : ' ';
        // The flash inverts the digit, so it differs from the normal picture whether or not
        // somebody serves.
        if (flash == EMdpFlash::kServe) serve = serve == ' ' ? '8' : ' ';
        // The pieces add up to 2 + 3 + 2 + 1 + 2 + 3 + 3 = 16 characters; changing one width
        // shifts every later court.
        text += d.game.substr(0, 2);
        text += d.homeSets;
        text += "  ";
        text += serve;
        text += d.game.substr(2, 2);
        text += d.visitorSets;
        text += "   ";
    }
    return text;
}

std::string BuildTimeAndTeamText(const CLocalTime& now, int nHomeTeamScore, int nVisitorTeamScore,
                                 bool bTeamDark) {
    const int hour = DialHour(now.hour);
    std::string text(kMdpTimeTextLength, ' ');
    text[0] = hour >= 10 ? '1' : ' ';
    text[1] = static_cast<char>('0' + hour % 10);
    // A negative minute becomes 0 and one past 59 wraps (75 gives 15), so both characters stay
    // between "0" and "9".
    const int minute = now.minute >= 0 ? now.minute % 60 : 0;
    text[2] = static_cast<char>('0' + minute / 10);
    text[3] = static_cast<char>('0' + minute % 10);
    if (!bTeamDark)
        text.replace(4, 4, MdpTwoDigits(nHomeTeamScore) + MdpTwoDigits(nVisitorTeamScore));
    return text;
}

namespace {
// The name of the player with this number, fitted; nothing when no player has it.
bool NameForHalf(const CZelTenConfiguration& snapshot, int nNumber, int nColumns,
                 std::string& text) {
    if (nNumber == -1) {
        // Exactly nColumns spaces: FitToColumns would turn an empty text into nColumns + 1.
        text.assign(static_cast<std::size_t>(nColumns), ' ');
        return true;
    }
    const int index = snapshot.FindPlayerByNumber(nNumber);
    // False makes the caller drop the write, unlike -1, which sends spaces.
    if (index < 0) return false;
    text = FitToColumns(snapshot.GetPlayer(index).GetName(), nColumns);
    return true;
}
}  // namespace

std::vector<CMdpMatrixWrite> BuildStandardMatrixWrites(const CZelTenConfiguration& snapshot,
                                                       int nPlayerColumns, int nTeamColumns) {
    std::vector<CMdpMatrixWrite> writes;
    for (int side = 0; side < 2; ++side) {
        for (int c = 1; c <= kMdpStandardCourts; ++c) {
            const int index = snapshot.FindDsplyPositionByController(c);
            if (index < 0) continue;
            const CZelTenDsplyPosition dp = snapshot.GetDsplyPosition(index);
            const int number = side == 0 ? dp.GetHomePlayer(0) : dp.GetVisitorPlayer(0);
            // With 48 columns a half, the home name gets column 48 and the visitor name 96; with
            // 32 they get 32 and 64.
            CMdpMatrixWrite w{kMdpPlayerMatrix + c, (side + 1) * nPlayerColumns, {}};
            if (NameForHalf(snapshot, number, nPlayerColumns, w.text)) writes.push_back(w);
        }
    }
    writes.push_back(
        {kMdpTeamMatrix, nTeamColumns, FitToColumns(snapshot.GetHomeTeamName(), nTeamColumns)});
    writes.push_back({kMdpTeamMatrix, 2 * nTeamColumns,
                      FitToColumns(snapshot.GetVisitorTeamName(), nTeamColumns)});
    return writes;
}

// Digits and time have fixed lengths and need no separator. The segments and the fixed text are
// the same in every picture, so they are left out, as is the list of shown flash items, which is
// not written to the drivers.
std::string CStandardMdpPicture::Fingerprint() const {
    std::string f = digits;
    f += time;
    for (const CMdpMatrixWrite& w : matrices) {
        // The null character and the spaces keep neighbouring fields apart: address 22 with column
        // 148 must not read like address 221 with column 48.
        f += '\0';
        f += std::to_string(w.nAddress) + ' ' + std::to_string(w.nColumn) + ' ';
        f += w.text;
    }
    return f;
}

CStandardMdpPicture BuildStandardMdpPicture(const CZelTenConfiguration& snapshot,
                                            const CLocalTime& now, bool bFlashPhase,
                                            int nPlayerColumns, int nTeamColumns) {
    CStandardMdpPicture p;
    const bool teamDark =
        MdpTeamScoresDark(snapshot, bFlashPhase, kMdpStandardCourts, EMdpFlash::kTeamScores);
    p.digits = BuildStandardCourtDigits(snapshot, bFlashPhase);
    p.time = BuildTimeAndTeamText(now, snapshot.GetHomeTeamScore(), snapshot.GetVisitorTeamScore(),
                                  teamDark);
    p.matrices = BuildStandardMatrixWrites(snapshot, nPlayerColumns, nTeamColumns);
    // Left empty outside the flash phase, so that a normal pass gives the caller nothing to count.
    if (bFlashPhase) p.shown = NonZeroFlashItems(snapshot);
    return p;
}

void WriteStandardMdpFirst(IZelMdp& lib, int nPort, const CStandardMdpPicture& picture) {
    // One string covers all eight court drivers, 16 characters each, starting at the first digit
    // of driver 11.
    lib.SetDigitString(nPort, kMdpCourtDriver, 1, picture.digits.c_str());
    lib.SetDigitString(nPort, kMdpTimeDriver, 1, picture.time.c_str());
}

void WriteStandardMdpRest(IZelMdp& lib, int nPort, const CStandardMdpPicture& picture) {
    // These go to the driver that has just received the time text, which is why they wait until
    // after the pause.
    lib.SetSegment(nPort, kMdpTimeDriver, 3, 7, 1);
    lib.SetSegment(nPort, kMdpTimeDriver, 4, 7, 1);
    for (const CMdpMatrixWrite& w : picture.matrices)
        lib.SetMatrixString(nPort, w.nAddress, w.nColumn, 1, w.text.c_str(), kMdpMatrixFont);
    lib.SetDigitString(nPort, kMdpFixedDriver, 1, kMdpFixedText);
}

std::vector<CFlashShown> RunStandardMdpPass(IZelMdp& lib, int nPort,
                                            const CZelTenConfiguration& snapshot,
                                            const CLocalTime& now, bool bFlashPhase,
                                            int nPlayerColumns, int nTeamColumns) {
    CStandardMdpPicture picture =
        BuildStandardMdpPicture(snapshot, now, bFlashPhase, nPlayerColumns, nTeamColumns);
    WriteStandardMdpFirst(lib, nPort, picture);
    // The drivers want a moment between the time text and the segment writes.
    std::this_thread::sleep_for(kMdpTimePause);
    WriteStandardMdpRest(lib, nPort, picture);
    // A member of a local object is not moved on return by itself; without std::move the vector
    // would be copied.
    return std::move(picture.shown);
}
