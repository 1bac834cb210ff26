#pragma once
// An output port: the record the configuration stores (output type, message-centre sizes). While
// open, its running half (made by the port layer above, ports/port_output_run.cpp, through the
// installed CPortRuns of config/port_runs.h) has its schedule on the one output clock
// (ports/port_output_clock.h), whose thread redraws the scoreboards and makes a signalled item
// flash. The record's run-time members forward to that half.
//
// What an output type draws (how it declares its drivers, how one pass draws, when it redraws) is
// one entry of free functions in the output types table that outputs/ makes (OutputTypes() in
// outputs/output_types.h) and the program or the test installs with SetOutputTypes before any
// output opens. An output whose type the table does not know opens nothing and draws nothing. The
// functions get the snapshot to draw and a OutputContext, never the output itself; the
// types' names and count are config/port_type_names.h.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/port_runs.h"
#include "config/port_type_names.h"
#include "devices/comm_port.h"
#include "platform/stored_fields.h"
#include "platform/win_types.h"

class CFlashPictureSlot;
class CZelTenConfiguration;
class IZelMdp;
struct CFlashAheadPicture;
struct OutputType;
struct OutputTypeTable;

// One pass of an output as its schedule asks for it.
struct OutputPass {
    bool bFlashPhase = false;  // flashing items dark, or lit when empty
    // A flash-phase pass that counts towards the end of the flash; a redraw of the flash phase
    // with a newer state (bCount false) shows the same phase again and counts nothing.
    bool bCount = true;
    // Written only where the picture differs from the last one this output wrote (a redraw for
    // a save, which may not have changed anything this output shows).
    bool bOnlyIfChanged = false;
};

// The persistent fields of an output, after its port settings, declared once
// (platform/stored_fields.h): each member with its default, and its entry in the table in the
// order of the stored form. A running output opens again when any of them changes.
struct CZelTenPortOutputFields {
    int m_nOutputType = kOutputRtd;
    int m_nTeamTNMCSize = 0;    // team names' message centre: 0 = 8x48, 1 = 8x32
    int m_nPlayerTNMCSize = 0;  // each court's player-name message centre: the same

    static constexpr auto Fields() {
        using F = CZelTenPortOutputFields;
        return std::tuple{
            StoredField("outputType", "output type", &F::m_nOutputType)
                .Since(4)
                .Flags(kFieldReopens)
                .Limit(LimitTable(kOutputTypeCount, "output type", kOutputTypeValues,
                                  "; the output draws nothing")),
            StoredField("teamTNMCSize", "team-name message centre size", &F::m_nTeamTNMCSize)
                .Since(5)
                .Flags(kFieldReopens)
                .Limit(LimitTable(2, "message centre size", "0 8x48, 1 8x32",
                                  "; the standard layout draws it as 8x32")),
            StoredField("playerTNMCSize", "player-name message centre size", &F::m_nPlayerTNMCSize)
                .Since(5)
                .Flags(kFieldReopens)
                .Limit(LimitTable(2, "message centre size", "0 8x48, 1 8x32",
                                  "; the standard layout draws it as 8x32")),
        };
    }
    bool operator==(const CZelTenPortOutputFields&) const = default;
};
static_assert(DeclaresEveryMember<CZelTenPortOutputFields>());

// What a running output fixed at Open for the whole run, so that its threads never read the
// persistent fields that an assignment to the live record may be writing.
struct OutputRunValues {
    int nType = kOutputRtd;
    int nPort = 0;  // the port number (the driver library's connection)
    int nKind = 0;  // kPortSerial, kPortNetwork, ...
    int nTeamTNMCSize = 0;
    int nPlayerTNMCSize = 0;
};

// What the passes of a running output drew, kept from one pass to the next (its flash state);
// read and written under the output's update lock only, emptied at Open.
struct OutputDrawn {
    // The last picture a pass wrote (its text, or what stands for it), so that a redraw for a save
    // that changed nothing shown here writes nothing.
    std::string strLastPicture;
    // Shares ownership of the state the last pass drew: the state that a save replaced is
    // dropped after this output's next picture has been written rather than on the way to it.
    // Released when the output leaves the clock.
    std::shared_ptr<const CZelTenConfiguration> pDrawnState;
    // The generations of the last state a pass drew and of the last state drawn ahead.
    std::uint64_t nDrawnGen = 0;
    std::uint64_t nFlashAheadSeen = 0;
    // The flash picture drawn ahead of its save's end, for the flash pass its signal runs (the
    // type that draws ahead makes it).
    std::shared_ptr<CFlashAheadPicture> pFlashAhead;

    // Whether a picture differs from the last one written and, when it is to be written, makes
    // it the last one.
    bool IsNewPicture(const std::string& picture, bool bOnlyIfChanged) {
        if (bOnlyIfChanged && picture == strLastPicture) return false;
        strLastPicture = picture;
        return true;
    }
};

// The state a pass draws: the newest state a save has made durable (the live one while saves
// fail), with its generation (CZelTenConfiguration::GetShownState).
struct ShownSnapshot {
    std::shared_ptr<const CZelTenConfiguration> pState;
    std::uint64_t nGen = 0;
};

// Everything a type's functions are handed by the running output that calls them: made for one
// call, under the output's update lock (or, for the declaring of the drivers at Open, before the
// output is on the clock); the type keeps no reference to it.
struct OutputContext {
    // Live: the flash items and their bookkeeping, the clock, the driver library, the flash
    // drawn ahead (each takes the configuration's lock itself).
    CZelTenConfiguration& live;
    const OutputRunValues& run;
    // The output's own line and its writers (a type that writes no line of its own leaves it).
    CQxCommPort& line;
    // Where a flash picture drawn ahead of its save waits for the save to be durable, and the
    // order of the pictures on the line.
    CFlashPictureSlot& slot;
    OutputDrawn& drawn;
    // The rest of the pass, written `restPause` later from the output clock's thread with the
    // other outputs' passes in between (drivers that want a moment between two writes never hold
    // up another output). A redraw for a save waits for it; a pass due by its own time replaces
    // it.
    std::function<void()> rest;
    std::chrono::microseconds restPause{};

    void LeaveRestOfPass(std::chrono::microseconds pause, std::function<void()> fn) {
        rest = std::move(fn);
        restPause = pause;
    }
};

class CZelTenPortOutput : public CQxCommPort, private CZelTenPortOutputFields {
  public:
    using Stored = CZelTenPortOutputFields;
    static constexpr std::uint32_t kVersion = NewestFieldVersion<Stored>();

    CZelTenPortOutput();
    CZelTenPortOutput(const CZelTenPortOutput& other);
    // Copies the settings and the persistent fields; the target's run-time state is untouched.
    CZelTenPortOutput& operator=(const CZelTenPortOutput& other);
    ~CZelTenPortOutput() override;

    // The persistent fields, for the users that walk the table (file, JSON form, check, the
    // change service and the port supervisor); the same rules as for the record apply.
    const Stored& StoredFields() const { return *this; }
    Stored& StoredFields() { return *this; }

    // Port settings, then version word kVersion and the fields; loading accepts every version
    // from 1 (versions 1 and 2 held ints of an early layout, no longer used).
    void Serialize(CArchive& ar) override;
    // Port settings only: the outputs of a version-2 file.
    void SerializeShort(CArchive& ar);

    int GetOutputType() const { return m_nOutputType; }
    BOOL SetOutputType(const int& v) {
        m_nOutputType = v;
        return TRUE;
    }
    int GetTeamTNMCSize() const { return m_nTeamTNMCSize; }
    BOOL SetTeamTNMCSize(const int& v) {
        m_nTeamTNMCSize = v;
        return TRUE;
    }
    int GetPlayerTNMCSize() const { return m_nPlayerTNMCSize; }
    BOOL SetPlayerTNMCSize(const int& v) {
        m_nPlayerTNMCSize = v;
        return TRUE;
    }

    BOOL AllDriversOff();

    // --- Running output --------------------------------------------------------------------
    // Set by the configuration before Open (a running output's threads read it, so setting the
    // same one again writes nothing).
    void SetLiveConfiguration(CZelTenConfiguration* pConfig) {
        if (m_pConfig != pConfig) m_pConfig = pConfig;
    }
    CZelTenConfiguration* GetLiveConfiguration() const { return m_pConfig; }
    // The table of output types every output runs with; it must outlive every open output.
    static void SetOutputTypes(const OutputTypeTable* pTypes);
    static const OutputTypeTable* GetOutputTypes();

    // From here the running members forward to the output's running half (ports/), all but
    // MarkFlash's mark in the store; without the installed table (config/port_runs.h) they do
    // nothing and Open fails, saying why.
    BOOL Open() override;
    BOOL Close() override;
    // TRUE between a successful Open and Close (a direct output's line belongs to the driver
    // library, so IsOpen() does not tell).
    BOOL IsRunning() const;
    // True while the output runs passes that draw (open, on the clock, of a type the table
    // knows, not switched off): the outputs that count a flash. Any thread.
    bool DrawsPictures() const;
    // TRUE while the line of a running output is up. A running output whose line was not there
    // at Open (SetKeepTrying) waits for it; GetLastOpenError says why.
    BOOL IsLineUp() const;
    void UpdateScoreboard(BOOL bFlashPhase);
    BOOL Signal(int nDsplyPosition, int nFlashItem);
    // Signal without the wake, for a caller that holds the lock of the live configuration and
    // signals several outputs: it marks the item and makes the output due on the clock; the
    // caller wakes the clock (WakeOutputs, config/port_runs.h) once it has let go of the lock.
    BOOL MarkFlash(int nDsplyPosition, int nFlashItem);

    // Where this output's flash picture drawn ahead of a save waits for the save to be durable
    // (the commit thread writes it then); any thread.
    std::shared_ptr<CFlashPictureSlot> GetFlashPictureSlot() const { return m_pFlashSlot; }

    // --- The commit thread's side ----------------------------------------------------------
    // Draws into the slot the flash picture of the save that has just become durable, where the
    // output thread has not drawn it yet (it may be slow to wake) and would draw it ahead
    // itself: it is between two schedules, with no flash loop under way and no signal or full
    // redraw waiting. Never waits for the output: a pass under way leaves the drawing to the
    // output thread. Call it holding GetLock() of the live configuration (the record stays
    // listed meanwhile), before telling the slot that the save is durable.
    void DrawFlashAheadHere();
    // Whether DrawFlashAheadHere would draw now (the same conditions; never waits either), so
    // that the commit thread decodes the durable state only where some output may draw it.
    bool MayDrawFlashAheadHere();

    // For the running half, which reports through this port's status and opens its line.
    using CQxCommPort::ReportStatus;
    using CQxCommPort::SetLastOpenError;

  private:
    // The running half, made by the installed CPortRuns at the first Open (on the owner's
    // thread) and kept until the record goes; null before, and without a table. Read by any
    // thread once made (m_pRun), never replaced.
    IOutputRun* RunMade() const { return m_pRun.load(std::memory_order_acquire); }

    CZelTenConfiguration* m_pConfig = nullptr;
    // Made with the record, never shared with a copy; emptied at Open.
    const std::shared_ptr<CFlashPictureSlot> m_pFlashSlot;
    std::unique_ptr<IOutputRun> m_pRunOwned;
    std::atomic<IOutputRun*> m_pRun{nullptr};
};

// One output type as the schedule of a running output runs it: an entry of the behaviour table of
// outputs/ (OutputTypes()), whose names are those of kOutputTypeNames[nOutputType].
struct OutputType {
    int nOutputType = kOutputRtd;
    // TRUE: the drivers are reached through the driver library's connection (declared at Open
    // and again after every restore); FALSE: the output writes its own line.
    bool bDriverConnection = false;
    // Declares the drivers on the connection run.nPort; null: nothing to declare.
    bool (*pfnDeclareDrivers)(IZelMdp& lib, OutputContext& context) = nullptr;
    // One pass drawing `shown`; true when it wrote a picture (false: the same picture as the
    // last, not asked for again).
    bool (*pfnDraw)(const OutputPass& pass, const ShownSnapshot& shown,
                    OutputContext& context) = nullptr;
    // Draws a flash ahead of its save's end (null: this type's flashes are drawn after it).
    void (*pfnFlashAhead)(OutputContext& context) = nullptr;
    // The redraw rule. Redrawn once a second outside flash loops: on a serial line, and over a
    // network line. Every type is also redrawn at once when a save changes what it shows.
    bool bSecondRedrawSerial = false;
    bool bSecondRedrawNetwork = false;
    // Redrawn every 5 s over a network line (a controller that missed a picture gets it again).
    bool bSlowRefreshNetwork = false;
};

struct OutputTypeTable {
    std::vector<OutputType> types;

    const OutputType* Find(int nOutputType) const {
        for (const OutputType& type : types)
            if (type.nOutputType == nOutputType) return &type;
        return nullptr;
    }
};
