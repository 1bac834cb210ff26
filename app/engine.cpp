// Start-up and shut-down of the venue.
#include "app/engine.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <system_error>

#include "config/config_file.h"
#include "ports/port_report.h"

Engine::Engine(std::filesystem::path dataDir) : m_dataDir(std::move(dataDir)) {
    m_config.SetDataDirectory(m_dataDir);
    // The file code's messages name the file themselves.
    m_config.SetErrorSink([this](const std::string& message) { Report(message); });
    m_ports.SetMessageSink([this](const std::string& message) { Report(message); });
    // An operator's change, with the courts right before and after it: the history credits what
    // came before to the courts and the change to its source.
    m_changes.AddListener([this](const ChangeNotice& notice) {
        if (m_history) {
            auto state = [](const MatchState& s) {
                return HistoryLog::State{s.courts, s.nHomeTeamScore, s.nVisitorTeamScore};
            };
            m_history->NoteOperatorChange(notice.applied.strSource, state(notice.before),
                                          state(notice.after));
        }
        CallListeners();
    });
    // Without a window nothing redraws: the refresh only counts court messages.
    m_config.SetRefreshSink([this] {
        m_nRefreshes.fetch_add(1);
        if (m_history) m_history->NoteCourtChange();
        CallListeners();
    });
}

int Engine::AddRefreshListener(std::function<void()> listener) {
    std::lock_guard<std::mutex> lock(m_listenerLock);
    const int id = m_nNextListenerId++;
    m_listeners.emplace_back(id, std::move(listener));
    return id;
}

void Engine::RemoveRefreshListener(int id) {
    std::lock_guard<std::mutex> lock(m_listenerLock);
    std::erase_if(m_listeners, [id](const auto& entry) { return entry.first == id; });
}

void Engine::CallListeners() {
    // Held while the listeners run, so that RemoveRefreshListener returns only once no call of
    // the removed listener is still under way.
    std::lock_guard<std::mutex> lock(m_listenerLock);
    for (const auto& entry : m_listeners) entry.second();
}

Engine::~Engine() {
    Stop();
    // A retry reports through this engine's sink, whose members go before the configuration.
    m_config.StopSaveRetries();
}

void Engine::SetMessageSink(std::function<void(const std::string&)> sink) {
    std::lock_guard<std::mutex> lock(m_sinkLock);
    m_sink = std::move(sink);
}

void Engine::Report(const std::string& message) const {
    std::lock_guard<std::mutex> lock(m_sinkLock);
    if (m_sink)
        m_sink(message);
    else
        std::cerr << message << std::endl;
}

bool Engine::Start() {
    if (m_bStarted) return false;
    m_folderLock = CDataFolderLock::TryAcquire(m_dataDir);
    if (m_folderLock.GetState() == CDataFolderLock::State::kHeldByOther) {
        // The other engine writes the same file and drives the same boards: touching either
        // would undo what it shows and saves.
        m_report = StartReport();
        m_report.bRefused = true;
        m_report.strRefusal = m_folderLock.DescribeHolder();
        Report(m_report.strRefusal);
        return false;
    }
    if (!m_folderLock.IsHeld())
        Report("The data folder " + m_dataDir.string() + " cannot be locked (" +
               m_folderLock.GetError() +
               "); a second ZelTennis started in it would not be refused.");
    LoadAndSave();
    // The history starts from the state loaded, before the first court message can arrive.
    m_history = std::make_unique<HistoryLog>(m_config, m_dataDir);
    m_history->SetErrorSink([this](const std::string& message) { Report(message); });
    m_history->Start();
    StartPorts();
    return true;
}

void Engine::LoadAndSave() {
    m_report = StartReport();
    std::error_code ec;
    m_report.bFileFound = std::filesystem::exists(m_config.GetFilePath(), ec);
    // The file as found, before the load and the start-up save change anything.
    m_backups = std::make_unique<CConfigBackupKeeper>(m_dataDir,
                                                      [this] { return m_config.GetSaveCount(); });
    if (m_backupNow) m_backups->SetTimeSource(m_backupNow);
    m_backups->SetErrorSink([this](const std::string& message) { Report(message); });
    m_backups->BackUpAtStart();

    m_report.bFileLoaded = m_config.LoadFromFile();
    // A damaged file, or one of another version, has been kept aside and reported by the file
    // code; one that could not even be opened is still in place.
    m_report.keptAside = m_config.GetLastKeptAsidePath();
    m_report.bFileDamaged = m_config.WasLoadedFileDamaged();
    if (!m_report.bFileLoaded && m_report.bFileFound && m_report.keptAside.empty())
        KeepUnreadableFile();
    ResetRunState();
    m_report.bFileSaved = m_config.SaveToFile();
    m_backups->Start();
}

void Engine::StartPorts() {
    // Every output, then every input, under the supervisor's one policy (ports/port_supervisor.h);
    // what did not open has been reported through the message sink.
    const PortsReport ports = m_ports.OpenAll();
    m_bStarted = true;
    m_report.nNumDsplyPositions = m_config.GetNumDsplyPositions();
    m_report.nNumInputs = ports.nNumInputs;
    m_report.nOpenInputs = ports.nOpenInputs;
    m_report.nNumOutputs = ports.nNumOutputs;
    m_report.nOpenOutputs = ports.nOpenOutputs;
    m_report.portsNotOpen = ports.portsNotOpen;
    // A line that works today may reach another adapter after a replug.
    for (const std::string& note : DescribeNumberedDevices(m_config)) Report(note);
}

RestoreResult Engine::RestoreBackupWhileRunning(const std::string& name) {
    using namespace std::chrono;
    const std::int64_t now =
        m_backupNow ? m_backupNow()
                    : duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // The file goes back in place first (the one there kept in backups/); the folder stays this
    // engine's all along.
    RestoreResult result = RestoreBackup(m_dataDir, name, now);
    if (!m_bStarted || !result.bRestored) return result;
    // Then the running venue takes it over as one change: every setting and record as the
    // backup holds it, the courts' run state afresh as at a start. Only the ports whose records
    // differ are restarted; court messages meanwhile are not lost (a court that scored after the
    // file went back is the backup's state plus that score, saved).
    std::vector<std::uint8_t> bytes;
    {
        std::ifstream in(m_config.GetFilePath(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    CZelTenConfiguration restored;
    if (DecodeConfigurationFile(bytes, restored).status != ConfigDecodeStatus::kLoaded) {
        Report("The restored configuration file " + m_config.GetFilePath().string() +
               " cannot be read back; the venue runs on as it was.");
        return result;
    }
    std::vector<CZelTenDsplyPosition> courts;
    for (int i = 0; i < restored.GetNumDsplyPositions(); ++i) {
        CZelTenDsplyPosition dp = restored.GetDsplyPosition(i);
        dp.ResetRunState();
        courts.push_back(dp);
    }
    const ChangeService::Snapshot running = m_changes.TakeSnapshot();
    VenueChange change = SettingsChange(*running.config, restored);
    change.strSource = "Restore Backup";
    change.settings.Set("numDsplyPositions", restored.GetNumDsplyPositions());
    change.courts = WholeCourts(courts);
    change.homeTeamScore = restored.GetHomeTeamScore();
    change.visitorTeamScore = restored.GetVisitorTeamScore();
    m_changes.Submit(change);
    return result;
}

void Engine::Stop() {
    if (!m_bStarted) return;
    m_ports.ShutDownDirectOutputs();
    m_ports.CloseAll();
    // Every change has been saved as it came, unless saves were failing: one last try.
    if (m_config.IsSaveFailing()) m_config.SaveToFile();
    // The next save's file made ready ahead (full size on a memory file system) goes too.
    m_config.DiscardNextSave();
    // After the ports: the last court messages are in the history too.
    if (m_history) m_history->Stop();
    if (m_backups) m_backups->Stop();
    m_bStarted = false;
    m_folderLock.Release();
}

void Engine::ResetRunState() {
    // No port is open yet, but the lock is the rule for changes through a record pointer.
    std::lock_guard<std::recursive_mutex> lock(m_config.GetLock());
    for (int i = 0; i < m_config.GetNumDsplyPositions(); ++i) {
        m_config.GetDsplyPositionPtr(i)->ResetRunState();
    }
}

void Engine::KeepUnreadableFile() {
    // The start-up save is about to write the defaults over a file that may hold the venue's
    // settings and a match (one this user may not read, for instance); keep it under another
    // name for whoever can repair it.
    const std::filesystem::path file = m_config.GetFilePath();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::filesystem::path target = file;
    target += std::string(".unreadable-") + stamp;
    for (int n = 2; std::filesystem::exists(target, ec); ++n) {
        target = file;
        target += std::string(".unreadable-") + stamp + "-" + std::to_string(n);
    }
    std::filesystem::rename(file, target, ec);
    if (ec) {
        Report("The configuration file " + file.string() +
               " could not be read and could not be moved aside (" + ec.message() +
               "); it will be overwritten with the defaults.");
        return;
    }
    m_report.keptAside = target;
    Report("The configuration file " + file.string() + " could not be read; it is kept as " +
           target.string() + " and the program starts with the defaults.");
}
