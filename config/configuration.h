#pragma once
// The one store of everything the system knows: general options, team scores, and the lists of
// inputs, outputs, players and display positions. One instance is live for the whole run and is
// shared by every thread under one re-entrant lock; further instances are working copies.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "config/player.h"
#include "config/port_input.h"
#include "config/port_output.h"
#include "match/display_position.h"
#include "platform/failure_report.h"
#include "platform/retry_thread.h"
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

class CZelTenConfiguration {
  public:
    CZelTenConfiguration();
    CZelTenConfiguration(const CZelTenConfiguration& other);
    // Copies every stored field; the run-time links (sinks, folder, driver library) stay.
    CZelTenConfiguration& operator=(const CZelTenConfiguration& other);
    virtual ~CZelTenConfiguration();

    void SetDefaults();
    void RemoveAll();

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
    // Writes the whole file anew, atomically; safe from any thread, holding the lock or not
    // (without it, other threads are not held up while the disk is written). A call whose state
    // is already on disk through a save that began after the call returns TRUE without writing.
    // A failure returns FALSE and leaves the previous file whole. It is never silent: the first
    // failure reports "Error writing the configuration file." with the system's reason, then
    // every repeat period (a minute) while saves keep failing a report with the number of
    // changes not yet on disk, and "Configuration saved again." once a save succeeds. After a
    // failure the newest state is written again every retry period (2 s) by a thread of its
    // own, so it reaches the disk once space returns without waiting for the next change.
    BOOL SaveToFile();
    // Periods of the retries and of the repeated report (tests shorten them).
    void SetSaveRetryTiming(std::chrono::milliseconds retry, std::chrono::milliseconds repeat);
    // The last save failed and no save has succeeded since.
    bool IsSaveFailing() const;
    // Ends the retries for good (the destructor does it too): an owner whose error sink goes
    // away before this configuration calls it first.
    void StopSaveRetries() { m_saveRetry.Stop(); }
    // Files actually written by SaveToFile.
    std::uint64_t GetSaveCount() const { return m_nSaveCount.load(); }
    // Where the last damaged or unreadable file was kept by LoadFromFile; empty if none was.
    std::filesystem::path GetLastKeptAsidePath() const;
    // The last LoadFromFile met a damaged file: what it read before the damage was kept, the
    // rest has its defaults.
    bool WasLoadedFileDamaged() const;

    // Port life-cycle over all ports.
    void OpenAllPorts();
    void CloseAllPorts();
    void CloseDirectOutputs();
    void ShutDownDirectOutputs();
    // Every output marks the item to flash and wakes its worker.
    void SignalOutputs(int nDsplyPosition, int nFlashItem);

    // The lock that guards every field; re-entrant.
    std::recursive_mutex& GetLock() const { return m_csLock; }

    // --- Run-time links of the live configuration (never copied, never stored) -------------
    // Called after a court message has been applied (the window re-posts it to its event loop).
    void SetRefreshSink(std::function<void()> sink);
    void PostRefresh() const;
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
    void StoreBody(CArchive& ar);
    void LoadBody(CArchive& ar);
    // The list holds exactly the count again after a load, even a failed one.
    void RestoreDsplyPositionCount();
    // Saving: the caller holds the writer slot (m_bSaveWriting), which this gives back. Writes
    // the newest snapshot (only while saves fail, when bOnlyWhileFailing) and reports the
    // outcome; true when the file on disk is the newest snapshot.
    bool WriteNewestSnapshot(bool bOnlyWhileFailing);
    // One attempt of the retry thread; true while saves still fail.
    bool RetrySave();
    // Words what the failure report decided and reports it.
    void ReportSaveOutcome(CFailureReport::Say say, const std::string& error,
                           std::uint64_t nNotOnDisk) const;

    int m_nNumDsplyPositions = 0;
    int m_nMaxSetScore = 7;
    std::string m_strHomeTeamName;
    std::string m_strVisitorTeamName;
    std::string m_strHomeIndicator;
    std::string m_strVisitorIndicator;
    std::vector<CZelTenPortInput> m_arrInputs;
    std::vector<CZelTenPortOutput> m_arrOutputs;
    std::vector<CZelTenPlayer> m_arrPlayers;
    std::vector<CZelTenDsplyPosition> m_arrDsplyPositions;
    int m_nControllerType = kControllerOrvale;
    int m_nHomeTeamScore = 0;
    int m_nVisitorTeamScore = 0;
    int m_nScoringSystem = kScoringStandard;
    mutable std::recursive_mutex m_csLock;

    std::function<void()> m_refreshSink;
    std::function<void(const std::string&)> m_errorSink;
    std::filesystem::path m_dataDir{"."};
    IZelMdp* m_pDriverLibrary = nullptr;
    const IClock* m_pClock = nullptr;

    // Saving (never copied). Requests are numbered; a snapshot covers every request made before
    // it was taken. Lock order: m_csLock, then m_writeMutex, then m_pendingMutex; the writer never
    // takes m_csLock. m_saveStateMutex is taken alone: one caller at a time writes, the others
    // wait on m_saveDone until a write covers their request (group commit).
    struct PendingSave {
        std::shared_ptr<const std::vector<std::uint8_t>> pBytes;
        std::filesystem::path path;
        std::uint64_t nCovers = 0;
    };
    std::atomic<std::uint64_t> m_nSaveRequests{0};
    std::mutex m_pendingMutex;
    PendingSave m_pending;  // the newest snapshot, under m_pendingMutex
    mutable std::mutex m_writeMutex;
    std::mutex m_saveStateMutex;
    std::condition_variable m_saveDone;
    bool m_bSaveWriting = false;        // under m_saveStateMutex
    std::uint64_t m_nSavedUpTo = 0;     // under m_saveStateMutex
    CFailureReport m_saveFailure;       // under m_writeMutex
    std::uint64_t m_nOnDiskCovers = 0;  // under m_writeMutex: requests the file on disk holds
    std::atomic<std::uint64_t> m_nSaveCount{0};
    std::filesystem::path m_keptAside;  // under m_writeMutex
    bool m_bLoadedFileDamaged = false;  // under m_writeMutex
    // Stopped first in the destructor, before anything the retries use goes away.
    CRetryThread m_saveRetry{[this] { return RetrySave(); }};
};
