#include "history/history_log.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include "config/configuration.h"

namespace {
// How long a court message waits for the look that records it (see Writer).
constexpr std::chrono::milliseconds kCourtSettle{50};

std::int64_t SystemMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// A program killed in the middle of a line leaves it without its newline; the next line must not
// be glued to it (readers skip the cut line and keep the whole ones after it).
bool EndLine(std::FILE* file) {
    if (std::fseek(file, -1, SEEK_END) != 0) return std::fseek(file, 0, SEEK_END) == 0;  // empty
    const int last = std::fgetc(file);
    if (std::fseek(file, 0, SEEK_END) != 0) return false;
    return last == '\n' || last == EOF || std::fputc('\n', file) != EOF;
}
}  // namespace

HistoryLog::HistoryLog(CZelTenConfiguration& live, std::filesystem::path folder)
    : m_live(live), m_folder(std::move(folder)), m_now(SystemMs) {}

HistoryLog::~HistoryLog() { Stop(); }

void HistoryLog::SetTimeSource(std::function<std::int64_t()> now) { m_now = std::move(now); }

void HistoryLog::SetErrorSink(std::function<void(const std::string&)> sink) {
    m_errorSink = std::move(sink);
}

HistoryLog::Snapshot HistoryLog::Take() const {
    Snapshot s;
    std::lock_guard lock(m_live.GetLock());
    const int n = m_live.GetNumDsplyPositions();
    s.courts.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) s.courts.push_back(m_live.GetDsplyPosition(i));
    s.nHomeTeamScore = m_live.GetHomeTeamScore();
    s.nVisitorTeamScore = m_live.GetVisitorTeamScore();
    return s;
}

void HistoryLog::Start() {
    if (m_thread.joinable()) return;
    m_last = Take();
    {
        std::lock_guard lock(m_mutex);
        m_bStop = false;
    }
    try {
        m_thread = std::thread([this] { Writer(); });
    } catch (const std::system_error& e) {
        // A process limit that leaves no thread costs the history, never the venue.
        if (m_errorSink)
            m_errorSink(std::string("The score history is not kept in this run: no thread could be "
                                    "started for it (") +
                        e.what() + ").");
    }
}

void HistoryLog::Stop() {
    if (!m_thread.joinable()) return;
    {
        std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_one();
    m_thread.join();
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

void HistoryLog::NoteCourtChange() {
    {
        std::lock_guard lock(m_mutex);
        if (m_bCourtDue) return;  // the writer's next look covers this message too
        m_bCourtDue = true;
        ++m_nNoted;
    }
    m_wake.notify_one();
}

void HistoryLog::NoteOperatorChange(const std::string& window, State before, State after) {
    OperatorChange change{std::move(before), std::move(after), window};
    {
        std::lock_guard lock(m_mutex);
        m_operatorChanges.push_back(std::move(change));
        ++m_nNoted;
    }
    m_wake.notify_one();
}

std::uint64_t HistoryLog::RecordsWritten() const {
    std::lock_guard lock(m_mutex);
    return m_nWritten;
}

void HistoryLog::Flush() {
    std::unique_lock lock(m_mutex);
    const std::uint64_t target = m_nNoted;
    // The writer does not wait for further court messages for this one.
    m_nFlushWanted = std::max(m_nFlushWanted, target);
    m_wake.notify_one();
    m_done.wait(lock, [&] { return m_nHandled >= target || !m_thread.joinable(); });
}

CHistorySource HistoryLog::SourceOfCourt(int court) const {
    // The input whose controller map points at the court; the controller is the map entry's.
    CHistorySource source;
    std::lock_guard lock(m_live.GetLock());
    source.nController = m_live.GetDsplyPosition(court).GetController();
    for (int i = 0; i < m_live.GetNumInputs(); ++i) {
        const CZelTenPortInput input = m_live.GetInput(i);
        const std::vector<std::int32_t>& map = input.GetDsplyPosMap();
        for (std::size_t offset = 0; offset < map.size(); ++offset) {
            if (map[offset] != court) continue;
            source.nInput = i + 1;
            source.nController = static_cast<int>(static_cast<long>(input.GetFirstController()) +
                                                  static_cast<long>(offset));
            return source;
        }
    }
    return source;
}

void HistoryLog::Compare(const Snapshot& now, const CHistorySource* operatorSource) {
    std::vector<CHistoryRecord> records;
    const std::int64_t time = m_now();
    const CZelTenDsplyPosition blank;
    for (std::size_t c = 0; c < now.courts.size(); ++c) {
        const CZelTenDsplyPosition& before = c < m_last.courts.size() ? m_last.courts[c] : blank;
        CHistoryRecord r;
        r.changes = DiffCourt(before, now.courts[c]);
        if (r.changes.empty()) continue;
        r.nTimeMs = time;
        r.nCourt = static_cast<int>(c) + 1;
        r.source = operatorSource ? *operatorSource : SourceOfCourt(static_cast<int>(c));
        records.push_back(std::move(r));
    }
    CHistoryRecord teams;
    teams.changes = DiffTeamScores(m_last.nHomeTeamScore, m_last.nVisitorTeamScore,
                                   now.nHomeTeamScore, now.nVisitorTeamScore);
    if (!teams.changes.empty()) {
        teams.nTimeMs = time;
        teams.source = operatorSource ? *operatorSource : CHistorySource{};
        records.push_back(std::move(teams));
    }
    m_last = now;
    if (records.empty()) return;
    Append(records);
    // Also when the file cannot be written: the results show what happened on the courts.
    m_results.Apply(records);
}

void HistoryLog::Append(const std::vector<CHistoryRecord>& records) {
    const std::string name = HistoryFileName(records.front().nTimeMs);
    if (m_file && name != m_fileName) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    bool ok = true;
    if (!m_file) {
        m_file = std::fopen((m_folder / name).c_str(), "a+e");
        m_fileName = name;
        ok = m_file != nullptr && EndLine(m_file);
    }
    ok = ok && m_file != nullptr;
    for (const CHistoryRecord& r : records) {
        if (!ok) break;
        const std::string line = EncodeHistoryRecord(r) + "\n";
        ok = std::fwrite(line.data(), 1, line.size(), m_file) == line.size();
    }
    // Every batch goes to the system at once: a killed program loses nothing written here.
    ok = ok && std::fflush(m_file) == 0;
    if (!ok && !m_bFailing && m_errorSink)
        m_errorSink("The score history " + (m_folder / name).string() + " cannot be written: " +
                    std::strerror(errno) + "; court changes are not recorded until it can.");
    if (ok && m_bFailing && m_errorSink)
        m_errorSink("The score history " + (m_folder / name).string() + " is written again.");
    m_bFailing = !ok;
    if (!ok && m_file) {
        std::fclose(m_file);  // opened anew at the next batch
        m_file = nullptr;
    }
    std::lock_guard lock(m_mutex);
    if (ok) m_nWritten += records.size();
}

void HistoryLog::Writer() {
    // Here rather than in Start: the days of history it reads never hold up the start.
    m_results.Load(m_folder, m_now(), m_last.courts);
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_bStop || m_bCourtDue || !m_operatorChanges.empty(); });
        // A court message is looked at a moment later, not at once: its look takes the live
        // configuration's lock, which the scoreboards' picture of the same message needs right
        // then, and the messages of that moment are all covered by one look.
        if (m_operatorChanges.empty())
            m_wake.wait_for(lock, kCourtSettle, [&] {
                return m_bStop || !m_operatorChanges.empty() || m_nFlushWanted > m_nHandled;
            });
        const bool stopping = m_bStop;
        std::deque<OperatorChange> operatorChanges;
        operatorChanges.swap(m_operatorChanges);
        const bool courtDue = m_bCourtDue;
        m_bCourtDue = false;
        const std::uint64_t noted = m_nNoted;
        lock.unlock();
        // Operator changes in their order, then the courts as they stand now.
        for (const OperatorChange& change : operatorChanges) {
            // Court messages applied before the change and not looked at yet are the courts'.
            Compare(change.before, nullptr);
            CHistorySource source;
            source.kind = CHistorySource::EKind::Operator;
            source.window = change.window;
            Compare(change.state, &source);
        }
        if (courtDue || stopping) Compare(Take(), nullptr);
        lock.lock();
        m_nHandled = noted;
        m_done.notify_all();
        if (stopping && m_operatorChanges.empty() && !m_bCourtDue) return;
    }
}
