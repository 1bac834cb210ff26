#pragma once
// The one store of everything the system knows: general options, team scores, and the lists of
// inputs, outputs, players and display positions. One instance is live for the whole run and is
// shared by every thread under one re-entrant lock; further instances are working copies.
//
// Ownership of the port records. Each configuration owns its input and output records, each
// on the heap, for as long as the record is in its list: a record never moves while it is
// listed, whatever the lists do around it (appending, assignment of a copy with more ports,
// removing another record). Only records of the live configuration are ever opened, and a
// record that leaves the list (RemoveInput/RemoveOutput, an assignment of a copy with fewer
// ports, SetDefaults, RemoveAll, a load) is closed and destroyed by the operation that removed
// it, after that operation has let go of the lock: closing joins the port's threads, which may
// be waiting for the lock. So call these operations without holding GetLock().
// Who may hold a pointer to a record, and for how long:
// - the thread that changes the lists (the interface thread of the live configuration): a
//   pointer from GetInputPtr/GetOutputPtr until it removes that record itself;
// - any other thread: only while it holds GetLock(), from before the Get...Ptr call until the
//   last use; it never keeps such a pointer beyond that (an input asks for the first output
//   anew each time it needs it);
// - a port's own threads: the port's running half (ports/), which the record owns, from Open
//   until Close, which always runs before the record is destroyed.
// Records in an assignment are copied field by field into the records that stay, so a running
// port keeps its threads and its line; a port reads the fields that may change under it only
// under the lock, or keeps a copy made at Open.
// The stored fields are declared once, in CZelTenConfigurationFields below and in the records'
// own declarations (docs/config-file.md, "Declaring a stored field"); they are this object's,
// guarded by its lock, and StoredFields() hands them to the users that walk the declaration.
//
// This object is the store: the stored fields, m_csLock, the accessors, the body of the file
// (Serialize, configuration_archive.cpp) and its load (LoadFromFile, config_file.cpp, which holds
// the file format), and the run-time links. What it does with them beyond storing is done by the
// pieces it owns as members, each with its own rules in its header, and reached through the
// members below that forward to them:
// - the saver (config_saver.h): snapshots, grouped writes, failure report and retries, the next
//   save's file made ready, the count of saves (SaveToFile, IsSaveFailing, DiscardNextSave ...);
// - the shown state (shown_state.h): what a save made durable, decoded once per save, the decode
//   handed to the output thread, the flash drawn ahead and its hand-off to the outputs' flash
//   picture slots (GetShownState, TakeFlashAhead);
// - the commit thread (commit_thread.h) with the place rule it asks (commit_place.h): one save
//   per batch of court messages, then their flashes and a refresh (RequestCommit,
//   WaitForCommits).
// The running ports are ports/: the records' running halves, made through the table of
// config/port_runs.h, and the port supervisor that opens and closes them. The store only closes
// the records it destroys; the commit thread and the shown state wake the output thread through
// that table.
//
// Lock order of the whole object (a lock is never taken while a later one is held): the update
// lock of an output's running half; m_csLock; then either the saver's write lock (the file) or
// the shown state's lock of the decoded state, never both; then the leaves (the saver's newest
// snapshot, the shown state's durable snapshot and the part it shares with the decode jobs, the
// output clock's lock). Taken alone: the saver's writer slot and the commit thread's lock. Each
// piece's header has its own part of this order.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "config/commit_place.h"
#include "config/commit_thread.h"
#include "config/config_saver.h"
#include "config/player.h"
#include "config/port_input.h"
#include "config/port_output.h"
#include "config/shown_state.h"
#include "match/display_position.h"
#include "platform/stored_fields.h"
#include "platform/win_types.h"

class CArchive;
class IClock;
class IZelMdp;

inline constexpr int kControllerOrvale = 0;
inline constexpr int kControllerBrenmoor = 1;
// The most display positions the General Options offer.
inline constexpr int kMaxDsplyPositions = 40;
inline constexpr char kConfigFileName[] = "ZelTenCfg.dat";
inline constexpr char kErrorReadingConfig[] = "Error reading configuration file.";
inline constexpr char kErrorWritingConfig[] = "Error writing the configuration file.";
inline constexpr char kConfigSavedAgain[] = "Configuration saved again.";

// The stored fields of the configuration, declared once (platform/stored_fields.h): each member
// with its default, and its entry in the table in the order of the file form. Copies, defaults,
// the file, the JSON form, the check and the change service's take-over walk the table; the four
// record lists have each a form of their own there (and the port records are owned on the heap,
// see below). A default-made struct holds the defaults of a new configuration.
struct CZelTenConfigurationFields {
    int m_nNumDsplyPositions = 0;  // the list below holds exactly this many records
    int m_nMaxSetScore = 7;
    std::string m_strHomeTeamName = "Home";
    std::string m_strVisitorTeamName = "Visitor";
    std::string m_strHomeIndicator = "H";
    std::string m_strVisitorIndicator = "V";
    std::vector<std::unique_ptr<CZelTenPortInput>> m_arrInputs;
    std::vector<std::unique_ptr<CZelTenPortOutput>> m_arrOutputs;
    std::vector<CZelTenPlayer> m_arrPlayers;  // in name order (InsertPlayer)
    std::vector<CZelTenDsplyPosition> m_arrDsplyPositions;
    int m_nControllerType = kControllerOrvale;
    int m_nHomeTeamScore = 0;
    int m_nVisitorTeamScore = 0;
    int m_nScoringSystem = kScoringStandard;

    static constexpr auto Fields() {
        using F = CZelTenConfigurationFields;
        // The ranges are what General Options and the main window offer.
        return std::tuple{
            StoredField("numDsplyPositions", "number of display positions",
                        &F::m_nNumDsplyPositions)
                .Flags(kFieldCount),
            StoredField("maxSetScore", "maximum set score", &F::m_nMaxSetScore)
                .Limit(LimitRange(1, 9, " (what General Options offers)")),
            StoredField("homeTeamName", "home team name", &F::m_strHomeTeamName),
            StoredField("visitorTeamName", "visitor team name", &F::m_strVisitorTeamName),
            StoredField("homeIndicator", "home indicator", &F::m_strHomeIndicator)
                .Limit(LimitLength(1, "; the scoreboards show the first")),
            StoredField("visitorIndicator", "visitor indicator", &F::m_strVisitorIndicator)
                .Limit(LimitLength(1, "; the scoreboards show the first")),
            StoredField("inputs", "the inputs", &F::m_arrInputs).Since(2),
            StoredField("outputs", "the outputs", &F::m_arrOutputs).Since(2),
            StoredField("players", "the player list", &F::m_arrPlayers),
            StoredField("dsplyPositions", "the display positions", &F::m_arrDsplyPositions),
            StoredField("controllerType", "controller type", &F::m_nControllerType)
                .Since(5)
                .Limit(LimitTable(2, "controller type", "0 Orvale, 1 Brenmoor")),
            StoredField("homeTeamScore", "home team score", &F::m_nHomeTeamScore)
                .Since(4)
                .Flags(kFieldMatchState)
                .Limit(LimitRange(0, 99)),
            StoredField("visitorTeamScore", "visitor team score", &F::m_nVisitorTeamScore)
                .Since(4)
                .Flags(kFieldMatchState)
                .Limit(LimitRange(0, 99)),
            StoredField("scoringSystem", "scoring system", &F::m_nScoringSystem)
                .Since(6)
                .Limit(LimitTable(3, "scoring system", "0 Standard, 1 No-Ad, 2 Collegiate")),
        };
    }
};
static_assert(DeclaresEveryMember<CZelTenConfigurationFields>());

// A field of the configuration that is one of its record lists (not a scalar, a text or a
// number list).
template <typename T>
inline constexpr bool kIsRecordList = false;
template <typename T>
inline constexpr bool kIsRecordList<std::vector<T>> = true;
template <>
inline constexpr bool kIsRecordList<std::vector<std::int32_t>> = false;

class CZelTenConfiguration : private CZelTenConfigurationFields {
  public:
    using Stored = CZelTenConfigurationFields;
    // The newest file version: the one written.
    static constexpr std::uint32_t kFileVersion = NewestFieldVersion<Stored>();

    CZelTenConfiguration();
    CZelTenConfiguration(const CZelTenConfiguration& other);
    // Copies every stored field; the run-time links (sinks, folder, driver library) stay. Takes
    // one configuration's lock at a time (the source's, then this one's), never both.
    CZelTenConfiguration& operator=(const CZelTenConfiguration& other);
    virtual ~CZelTenConfiguration();

    void SetDefaults();
    void RemoveAll();
    // Every field but the record lists taken from `other` (its lock, then this one's, never
    // both).
    void CopyOptionsFrom(const CZelTenConfiguration& other);

    // The stored fields, for the users that walk the table (the JSON form, the check, the change
    // service). Hold GetLock() from before the call until the last access.
    const Stored& StoredFields() const { return *this; }
    Stored& StoredFields() { return *this; }

    int GetNumDsplyPositions() const;
    BOOL SetNumDsplyPositions(const int& v);
    int GetMaxSetScore() const;
    BOOL SetMaxSetScore(const int& v);
    int GetControllerType() const;
    BOOL SetControllerType(const int& v);
    int GetScoringSystem() const;
    BOOL SetScoringSystem(const int& v);
    int GetHomeTeamScore() const;
    BOOL SetHomeTeamScore(const int& v);
    int GetVisitorTeamScore() const;
    BOOL SetVisitorTeamScore(const int& v);
    BOOL IncHomeTeamScore();
    BOOL IncVisitorTeamScore();
    std::string GetHomeTeamName() const;
    BOOL SetHomeTeamName(const std::string& v);
    std::string GetVisitorTeamName() const;
    BOOL SetVisitorTeamName(const std::string& v);
    std::string GetHomeIndicator() const;
    BOOL SetHomeIndicator(const std::string& v);
    std::string GetVisitorIndicator() const;
    BOOL SetVisitorIndicator(const std::string& v);

    CZelTenDsplyPosition GetDsplyPosition(int index) const;
    // The record inside the list, or the static default record for a bad index. Hold GetLock()
    // from before the call until the last access through the pointer.
    CZelTenDsplyPosition* GetDsplyPositionPtr(int index);
    BOOL SetDsplyPosition(int index, const CZelTenDsplyPosition& dp);
    BOOL AddDsplyPosition();
    BOOL RemoveDsplyPositions(int index, int count);
    BOOL ClearAllDsplyPositions();
    int FindDsplyPositionByController(int nController) const;

    int GetNumInputs() const;
    int GetNumOutputs() const;
    CZelTenPortInput GetInput(int index) const;
    CZelTenPortOutput GetOutput(int index) const;
    CZelTenPortInput* GetInputPtr(int index);
    CZelTenPortOutput* GetOutputPtr(int index);
    BOOL SetInput(int index, const CZelTenPortInput& rec);
    BOOL SetOutput(int index, const CZelTenPortOutput& rec);
    BOOL RemoveInput(int index);
    BOOL RemoveOutput(int index);
    // The port lists made anew in one step, for the port supervisor (ports/). Entry i of a list
    // says what stands at index i afterwards: nKeep >= 0 keeps the record listed at that index
    // now (the same object, so a running port keeps running where its threads look; `record`
    // is not used, the caller adjusts the kept record's fields itself), nKeep -1 (or an index
    // that is not listed, or one kept already) lists a new record, a copy of `record`. Records
    // that no entry keeps leave the list and are handed back as they are, open or not, for the
    // caller to close and destroy without holding the lock. A null list stays as it is.
    template <typename T>
    struct PortListEntry {
        int nKeep = -1;
        T record;
    };
    struct TakenPorts {
        std::vector<std::unique_ptr<CZelTenPortInput>> inputs;
        std::vector<std::unique_ptr<CZelTenPortOutput>> outputs;
    };
    TakenPorts RearrangePorts(const std::vector<PortListEntry<CZelTenPortInput>>* pInputs,
                              const std::vector<PortListEntry<CZelTenPortOutput>>* pOutputs);

    int GetNumPlayers() const;
    CZelTenPlayer GetPlayer(int index) const;
    int InsertPlayer(int index, const CZelTenPlayer& player);
    BOOL RemovePlayer(int index);
    BOOL ClearPlayers();
    int GetNextPlayerNumber() const;
    int FindPlayerByNumber(int nNumber) const;
    int FindPlayerNumberByName(const std::string& name) const;

    // File (ZelTenCfg.dat in the data folder), laid out as docs/config-file.md describes.
    // Serialize reads or writes the body by the archive's direction, under the lock. A read error
    // throws CArchiveException after the display positions have been brought back to the count.
    virtual void Serialize(CArchive& ar);
    // Replaces everything from the file. FALSE without a message when there is no file; FALSE
    // with "Error reading configuration file." when it is damaged, which is then kept aside
    // first. A file of a version this program does not know is kept aside with a message naming
    // both, and the defaults are loaded (TRUE).
    BOOL LoadFromFile();
    // Writes the whole file anew, atomically (the saver, config/config_saver.h); safe from any
    // thread, holding the lock or not (without it, other threads are not held up while the disk
    // is written). A call whose state is already on disk through a save that began after the
    // call returns TRUE without writing. A failure returns FALSE and leaves the previous file
    // whole. It is never silent: the first failure reports "Error writing the configuration
    // file." with the system's reason, then every repeat period (a minute) while saves keep
    // failing a report with the number of changes not yet on disk, and "Configuration saved
    // again." once a save succeeds. After a failure the newest state is written again every
    // retry period (2 s) by a thread of its own, so it reaches the disk once space returns
    // without waiting for the next change.
    BOOL SaveToFile();
    // Periods of the retries and of the repeated report (tests shorten them).
    void SetSaveRetryTiming(std::chrono::milliseconds retry, std::chrono::milliseconds repeat);
    // The last save failed and no save has succeeded since.
    bool IsSaveFailing() const;
    // Ends the commit thread (after a last save of what it still holds, see RequestCommit) and
    // the retries for good (the destructor does it too): an owner whose error sink goes away
    // before this configuration calls it first. Requests made afterwards are committed on the
    // caller's thread.
    void StopSaveRetries();
    // Removes the file made ready for the next save (docs/config-file.md), at a stop: nothing
    // of the saves stays in the folder. The next save that succeeds makes one ready again.
    void DiscardNextSave();
    // Files actually written by SaveToFile.
    std::uint64_t GetSaveCount() const { return m_saver.GetSaveCount(); }
    // What the scoreboards draw (config/shown_state.h): the newest state that a save has made
    // durable, read back from the very bytes written, so that no board shows a change a crash
    // would take back. While saves fail (or before the first save) a copy of the live state
    // instead, so that a broken disk never freezes the boards. Shared and never changed; safe
    // from any thread, with or without the lock held. A change becomes visible here before the
    // SaveToFile that made it durable returns.
    std::shared_ptr<const CZelTenConfiguration> GetShownState() { return GetShownState(nullptr); }
    // The same, with its generation in *pGeneration: the requests the save covers, or for the
    // live state the requests made so far (newer than every durable state).
    std::shared_ptr<const CZelTenConfiguration> GetShownState(std::uint64_t* pGeneration);
    // The flashes of a commit are drawn ahead, while its save runs: the state being saved,
    // decoded on the output thread, with the flashes the commit signals once the save is
    // durable (CFlashPictureSlot puts the pictures on the lines). The newest such state of a
    // generation above nAfter, or an empty one (pState null). Output thread.
    using CFlashAhead = CShownState::FlashAhead;
    CFlashAhead TakeFlashAhead(std::uint64_t nAfter) const {
        return m_shown.TakeFlashAhead(nAfter);
    }
    // The watch of the decodes of durable states for GetShownState (shown_state.h; null: none).
    void SetShownDecodeWatch(IShownDecodeWatch* pWatch) { m_shown.SetDecodeWatch(pWatch); }
    // Where the last damaged or unreadable file was kept by LoadFromFile; empty if none was.
    std::filesystem::path GetLastKeptAsidePath() const;
    // The last LoadFromFile met a damaged file: what it read before the damage was kept, the
    // rest has its defaults.
    bool WasLoadedFileDamaged() const;

    // Which ports are open is not the store's business: the port supervisor (ports/) opens and
    // closes the records. The store only closes the records it destroys.
    // Every output marks the item to flash and wakes its worker.
    void SignalOutputs(int nDsplyPosition, int nFlashItem);

    // --- Saving court messages (the commit thread, config/commit_thread.h) -------------------
    // Hands over what the inputs applied from one received chunk (the changes are in this
    // configuration already) with the flashes its frames asked for, in order, and returns at
    // once. The commit thread ("zel-save", started by the first request) takes every request
    // made so far, makes one SaveToFile (its snapshot, taken after the requests, covers them
    // all), then signals their flashes in order (SignalOutputs) and posts one refresh: a board
    // woken by a flash draws a state that is on disk. While saves are fast and the commit thread
    // has nothing to do, the caller commits itself the same way and returns after it
    // (config/commit_place.h). A failed save is reported as SaveToFile
    // reports it, and the flashes are signalled all the same (the boards draw the live state
    // while saves fail). Safe from any thread; call it without holding GetLock(). At most
    // kMaxPendingFlashes flashes wait: past that an older flash of the same display position
    // (else the oldest) gives way, as a newer flash of one display position replaces an older
    // one on the boards anyway.
    // nMessages: the court messages the chunk applied, counted as that many changes by the save
    // (the report of changes not yet on disk) and by GetCourtMessagesCommitted.
    void RequestCommit(const std::vector<FlashSignal>& flashes, std::uint64_t nMessages) {
        m_commits.Request(flashes, nMessages);
    }
    static constexpr std::size_t kMaxPendingFlashes = CCommitThread::kMaxPendingFlashes;
    // Court messages whose commit (save, flashes, refresh) has ended, since construction.
    std::uint64_t GetCourtMessagesCommitted() const { return m_commits.GetMessagesCommitted(); }
    // Returns once every request made before the call has been saved and signalled. Call it
    // without holding GetLock(), never from a refresh sink. The port supervisor's CloseAll ends
    // with it.
    void WaitForCommits() { m_commits.WaitForCommits(); }

    // The lock that guards every field; re-entrant.
    std::recursive_mutex& GetLock() const { return m_csLock; }

    // --- Run-time links of the live configuration (never copied, never stored) -------------
    // Called after a court message has been applied (the window re-posts it to its event loop).
    void SetRefreshSink(std::function<void()> sink);
    void PostRefresh() const;
    // Told of every flash of a commit once the outputs have been signalled, in order, on the
    // thread that commits (the commit thread, or the caller of RequestCommit while saves are
    // fast; for observers of the boards' flashes). Set it before any input opens.
    void SetFlashSink(std::function<void(const FlashSignal&)> sink);
    // File errors for the operator; without a sink they go to standard error.
    void SetErrorSink(std::function<void(const std::string&)> sink);
    void ReportError(const std::string& message) const;
    // Folder of ZelTenCfg.dat and the input logs; the current directory by default.
    void SetDataDirectory(std::filesystem::path dir);
    std::filesystem::path GetDataDirectory() const;
    std::filesystem::path GetFilePath() const;
    // The scoreboard driver library; the real one by default.
    void SetDriverLibrary(IZelMdp* pLibrary);
    IZelMdp& GetDriverLibrary() const;
    // The time of day for the scoreboards; the system clock by default.
    void SetClock(const IClock* pClock);
    const IClock& GetClock() const;

    // Static default records handed out for bad indexes.
    static CZelTenDsplyPosition& DefaultDsplyPosition();
    static CZelTenPortInput& DefaultInput();
    static CZelTenPortOutput& DefaultOutput();

  private:
    struct CopyOnly {};
    // A copy that locks only the source (this object is not shared yet).
    CZelTenConfiguration(const CZelTenConfiguration& other, CopyOnly);
    // Records taken out of the lists under the lock; declared before the lock guard, so that
    // they are closed and destroyed after it has been released (inputs first, then outputs).
    struct RemovedPorts {
        std::vector<std::unique_ptr<CZelTenPortOutput>> outputs;
        std::vector<std::unique_ptr<CZelTenPortInput>> inputs;
    };
    template <typename T>
    static void TakeField(T& to, T& from, RemovedPorts& removed);
    static void TakeField(std::vector<std::unique_ptr<CZelTenPortInput>>& to,
                          std::vector<std::unique_ptr<CZelTenPortInput>>& from,
                          RemovedPorts& removed);
    static void TakeField(std::vector<std::unique_ptr<CZelTenPortOutput>>& to,
                          std::vector<std::unique_ptr<CZelTenPortOutput>>& from,
                          RemovedPorts& removed);
    template <typename T>
    static void EmptyList(std::vector<T>& list, RemovedPorts& removed);
    static void EmptyList(std::vector<std::unique_ptr<CZelTenPortInput>>& list,
                          RemovedPorts& removed);
    static void EmptyList(std::vector<std::unique_ptr<CZelTenPortOutput>>& list,
                          RemovedPorts& removed);
    void StoreBody(CArchive& ar);
    void LoadBody(CArchive& ar, RemovedPorts& removed);
    // The list holds exactly the count again after a load, even a failed one.
    void RestoreDsplyPositionCount();

    // Guards every stored field (the base above).
    mutable std::recursive_mutex m_csLock;

    std::function<void()> m_refreshSink;
    std::function<void(const std::string&)> m_errorSink;
    std::filesystem::path m_dataDir{"."};
    IZelMdp* m_pDriverLibrary = nullptr;
    const IClock* m_pClock = nullptr;

    // What the last LoadFromFile met (config_file.cpp), under the saver's file lock, which the
    // load holds while it keeps a damaged file aside.
    std::filesystem::path m_keptAside;
    bool m_bLoadedFileDamaged = false;

    // The pieces (never copied), in the order they are made: each refers only to those above
    // it. The destructor stops the commit thread and then the retries before any of them goes.
    CCommitPlace m_commitPlace;  // fed by the saver, asked by the commit thread
    CShownState m_shown{*this};
    CConfigSaver m_saver{*this, m_shown, m_commitPlace};
    CCommitThread m_commits{*this, m_saver, m_shown, m_commitPlace};
};
