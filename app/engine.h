#pragma once
// The running system without its window: owns the live configuration and brings it up and down
// in the one order the venue relies on. The headless program and the operator window both run
// the venue through this class, and tests drive it in-process.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "changes/change_service.h"
#include "config/config_backups.h"
#include "config/configuration.h"
#include "config/data_folder_lock.h"
#include "history/history_log.h"
#include "ports/port_supervisor.h"

// What Start found, for the operator's first look.
struct StartReport {
    // Another engine holds the data folder: nothing was loaded, saved or opened.
    bool bRefused = false;
    std::string strRefusal;   // "Another ZelTennis (process 1234) is running in ..."
    bool bFileFound = false;  // ZelTenCfg.dat was there before the start
    bool bFileLoaded = false;
    bool bFileSaved = false;
    std::filesystem::path keptAside;  // where an unreadable file was moved to, if one was
    // The file was damaged: what was read before the damage is in use, the rest is defaults.
    bool bFileDamaged = false;
    int nNumDsplyPositions = 0;
    int nNumInputs = 0;
    int nOpenInputs = 0;  // with their line up
    int nNumOutputs = 0;
    int nOpenOutputs = 0;  // running with their line up
    // One sentence per port that did not open, outputs first: ports on a port another record
    // uses, ports that cannot open, and ports whose device is not there yet and are tried again.
    std::vector<std::string> portsNotOpen;
};

class Engine {
  public:
    // dataDir holds ZelTenCfg.dat and the input logs.
    explicit Engine(std::filesystem::path dataDir);
    // Stops the ports if they still run.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Messages for the operator: file errors and ports that did not open. Called from any
    // thread (an input thread's save may fail), one whole message per call. Standard error
    // until set; set it before Start.
    void SetMessageSink(std::function<void(const std::string&)> sink);

    // Loads the file, resets every court's run state (selected item 1, controller page 1, no
    // flash), saves, and opens every output, then every input. A missing file gives the
    // defaults; a file that cannot be read is moved aside before the save would overwrite it.
    // A port that does not open is reported and the others run; one whose device or server is
    // not there yet is tried again about once a second and reported "now open" when it comes.
    // FALSE when already started, and when another engine runs in the same data folder
    // (bRefused in the report, the reason reported): the folder is locked for the whole run, see
    // config/data_folder_lock.h.
    bool Start();
    // Switches the directly driven scoreboards off, closes every port and gives the folder up;
    // nothing when not started.
    void Stop();
    bool IsStarted() const { return m_bStarted; }

    const StartReport& GetStartReport() const { return m_report; }
    // Refreshes since the start: one per commit of the commit thread (the court messages that
    // arrived together, or the save of a change; CZelTenConfiguration::GetCourtMessagesCommitted
    // counts the messages themselves).
    std::uint64_t GetRefreshCount() const { return m_nRefreshes.load(); }

    // Listeners of every change of the live configuration (the window, the live feed): called
    // on the thread that made the change (the commit thread after court messages and after the
    // save of a change, the submitting thread at once for a change of the change service),
    // without the configuration's lock held by the engine. A listener must return quickly (queue
    // the work, never wait for a port) and must not add or remove listeners. The id removes it
    // again; remove a listener before whatever it captures goes away.
    int AddRefreshListener(std::function<void()> listener);
    void RemoveRefreshListener(int id);

    // Puts backups/`name` back while the venue runs (the interface thread): restores the file
    // (the current one kept in backups/ first, see RestoreBackup in config/config_backups.h),
    // then hands what it holds to the change service as one change ("Restore Backup" in the
    // history): only the ports whose records differ restart, and the courts' run state starts
    // afresh. A refused restore changes nothing. Not started: only the restore.
    RestoreResult RestoreBackupWhileRunning(const std::string& name);
    // The rotating backups of the run; null before the first start.
    CConfigBackupKeeper* GetBackups() { return m_backups.get(); }
    // The clock of the backups (milliseconds since 1970), for tests; set before Start.
    void SetBackupTimeSource(std::function<std::int64_t()> now) { m_backupNow = std::move(now); }

    // The score history of the run (from Start to Stop); null before the start.
    HistoryLog* GetHistory() { return m_history.get(); }

    CZelTenConfiguration& GetConfiguration() { return m_config; }
    PortSupervisor& GetPorts() { return m_ports; }
    // Every change of the running venue goes through it (changes/change_service.h); the history
    // records each under its source and the listeners hear of it.
    ChangeService& GetChanges() { return m_changes; }
    const std::filesystem::path& GetDataDirectory() const { return m_dataDir; }

  private:
    void Report(const std::string& message) const;
    void CallListeners();
    void LoadAndSave();
    // Routes the line status, opens every port and reports those that did not open.
    void StartPorts();
    void ResetRunState();
    void KeepUnreadableFile();

    std::filesystem::path m_dataDir;
    CZelTenConfiguration m_config;
    std::function<void(const std::string&)> m_sink;
    mutable std::mutex m_sinkLock;
    // The one owner of the open ports; made after the configuration and the sink it reports to,
    // and gone before them.
    PortSupervisor m_ports{m_config};
    // The one way to change the running venue: it tells the history and the listeners.
    ChangeService m_changes{m_config, m_ports};
    std::atomic<std::uint64_t> m_nRefreshes{0};
    mutable std::mutex m_listenerLock;
    std::vector<std::pair<int, std::function<void()>>> m_listeners;  // under m_listenerLock
    int m_nNextListenerId = 1;                                       // under m_listenerLock
    std::unique_ptr<HistoryLog> m_history;
    std::unique_ptr<CConfigBackupKeeper> m_backups;
    std::function<std::int64_t()> m_backupNow;
    CDataFolderLock m_folderLock;  // held from Start to Stop
    StartReport m_report;
    bool m_bStarted = false;
};
