#pragma once
// The standard direct layout: eight courts of 16 score digits (drivers 11 to 18), the time of
// day and both team scores (driver 20), a player-name message centre per court (221 to 228), a
// team-name message centre (230) and driver 254.
#include <chrono>
#include <string>
#include <vector>

#include "outputs/flash_bookkeeping.h"
#include "outputs/mdp_digits.h"
#include "platform/clock.h"

class CZelTenConfiguration;
class IZelMdp;

inline constexpr int kMdpStandardCourts = 8;
inline constexpr int kMdpCourtDriver = 11;
inline constexpr int kMdpTimeDriver = 20;
inline constexpr int kMdpPlayerMatrix = 220;  // + court
inline constexpr int kMdpTeamMatrix = 230;
inline constexpr int kMdpFixedDriver = 254;
inline constexpr int kMdpTimeTextLength = 128;
inline constexpr char kMdpFixedText[] = "0220zelt000";
inline constexpr int kMdpMatrixFont = 82;

// Columns of one half of a message centre: 48 for size 0 ("8x48"), 32 for any other size.
int MdpHalfColumns(int nTNMCSize);

// What a court's flash item makes flash in the flash phase (kNone outside it), by the
// snapshot's controller type (MdpFlashOf).
EMdpFlash MdpCourtFlash(const CZelTenConfiguration& snapshot, const CZelTenDsplyPosition& dp,
                        bool bFlashPhase);

// True in the flash phase when one of courts 1 to nCourts has a position whose flash item makes
// `which` flash (what makes the team scores flash on that layout).
bool MdpTeamScoresDark(const CZelTenConfiguration& snapshot, bool bFlashPhase, int nCourts,
                       EMdpFlash which);

// 128 digits, 16 per court 1 to 8: home game, home sets, two spaces, serve ("6" home, "1"
// visitor), visitor game, visitor sets, three spaces. The serve's flash (a Brenmoor
// controller's item 5) shows "8" on the serve digit when nobody serves, else a space.
std::string BuildStandardCourtDigits(const CZelTenConfiguration& snapshot, bool bFlashPhase);

// The 128 characters written from driver 20: the hour on the 12-hour dial (tens "1" or space,
// units), the minute, both team scores (spaces when bTeamDark), then spaces. Only driver 20 is
// declared from that address on; the driver library leaves out the characters that have no
// declared driver to show them.
std::string BuildTimeAndTeamText(const CLocalTime& now, int nHomeTeamScore, int nVisitorTeamScore,
                                 bool bTeamDark);

// One matrix write of the pass.
struct CMdpMatrixWrite {
    int nAddress = 0;
    int nColumn = 0;
    std::string text;
};
// Player names of courts 1 to 8 (home halves, then visitor halves), then both team names. A
// player number -1 blanks its half; a number no player has writes nothing for that half.
std::vector<CMdpMatrixWrite> BuildStandardMatrixWrites(const CZelTenConfiguration& snapshot,
                                                       int nPlayerColumns, int nTeamColumns);

// One picture of the standard layout, in the order the drivers expect it: the court digits and
// the time text first, then (after a pause the drivers need, kMdpTimePause) the two segments
// of driver 20, the matrix texts and the fixed text.
struct CStandardMdpPicture {
    std::string digits;  // 128, from driver 11
    std::string time;    // kMdpTimeTextLength, from driver 20
    std::vector<CMdpMatrixWrite> matrices;
    std::vector<CFlashShown> shown;  // the flash items it shows (every non-zero one), to count
    // Everything it writes, as one text: two pictures that write the same are equal.
    std::string Fingerprint() const;
};
inline constexpr auto kMdpTimePause = std::chrono::milliseconds(1);

CStandardMdpPicture BuildStandardMdpPicture(const CZelTenConfiguration& snapshot,
                                            const CLocalTime& now, bool bFlashPhase,
                                            int nPlayerColumns, int nTeamColumns);
// The writes before the pause, and those after it.
void WriteStandardMdpFirst(IZelMdp& lib, int nPort, const CStandardMdpPicture& picture);
void WriteStandardMdpRest(IZelMdp& lib, int nPort, const CStandardMdpPicture& picture);

// The whole pass on one driver connection, the pause slept on the caller's thread (the outputs'
// own passes leave the rest to their schedule instead); returns the flash items it showed for
// the caller's bookkeeping.
std::vector<CFlashShown> RunStandardMdpPass(IZelMdp& lib, int nPort,
                                            const CZelTenConfiguration& snapshot,
                                            const CLocalTime& now, bool bFlashPhase,
                                            int nPlayerColumns, int nTeamColumns);
