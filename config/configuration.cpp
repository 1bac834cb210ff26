// The store: accessors, lists, copying, the run-time links, and the members that forward to the
// pieces it owns (the saver, the shown state, the commit thread).
#include "config/configuration.h"

#include <algorithm>
#include <iostream>
#include <limits>

#include "config/port_runs.h"
#include "devices/zelmdp.h"
#include "platform/clock.h"
#include "platform/trace_points.h"

using Lock = std::lock_guard<std::recursive_mutex>;

namespace {
// A copy of a field: a port list is copied record by record, each on the heap of its own.
template <typename T>
void CopyField(T& to, const T& from) {
    to = from;
}
template <typename T>
void CopyField(std::vector<std::unique_ptr<T>>& to, const std::vector<std::unique_ptr<T>>& from) {
    to.clear();
    to.reserve(from.size());
    for (const auto& record : from) to.push_back(std::make_unique<T>(*record));
}

// Makes target hold the source's records: the records that stay are assigned in place (a
// running port keeps running at its address), the source's further records are moved over, and
// the surplus ones go to `removed`. The source's list is left empty.
template <typename T>
void TakeOverRecords(std::vector<std::unique_ptr<T>>& target,
                     std::vector<std::unique_ptr<T>>& source,
                     std::vector<std::unique_ptr<T>>& removed) {
    while (target.size() > source.size()) {
        removed.push_back(std::move(target.back()));
        target.pop_back();
    }
    for (std::size_t i = 0; i < target.size(); ++i) *target[i] = *source[i];
    for (std::size_t i = target.size(); i < source.size(); ++i)
        target.push_back(std::move(source[i]));
    source.clear();
}

template <typename T>
void TakeAll(std::vector<std::unique_ptr<T>>& list, std::vector<std::unique_ptr<T>>& removed) {
    for (auto& record : list) removed.push_back(std::move(record));
    list.clear();
}
}  // namespace

// A field taken over from a copy (operator=); port records that leave go to `removed`, to be
// closed once the lock is released.
template <typename T>
void CZelTenConfiguration::TakeField(T& to, T& from, RemovedPorts&) {
    to = std::move(from);
}
void CZelTenConfiguration::TakeField(std::vector<std::unique_ptr<CZelTenPortInput>>& to,
                                     std::vector<std::unique_ptr<CZelTenPortInput>>& from,
                                     RemovedPorts& removed) {
    TakeOverRecords(to, from, removed.inputs);
}
void CZelTenConfiguration::TakeField(std::vector<std::unique_ptr<CZelTenPortOutput>>& to,
                                     std::vector<std::unique_ptr<CZelTenPortOutput>>& from,
                                     RemovedPorts& removed) {
    TakeOverRecords(to, from, removed.outputs);
}

// A record list emptied.
template <typename T>
void CZelTenConfiguration::EmptyList(std::vector<T>& list, RemovedPorts&) {
    list.clear();
}
void CZelTenConfiguration::EmptyList(std::vector<std::unique_ptr<CZelTenPortInput>>& list,
                                     RemovedPorts& removed) {
    TakeAll(list, removed.inputs);
}
void CZelTenConfiguration::EmptyList(std::vector<std::unique_ptr<CZelTenPortOutput>>& list,
                                     RemovedPorts& removed) {
    TakeAll(list, removed.outputs);
}

CZelTenConfiguration::CZelTenConfiguration() = default;

CZelTenConfiguration::CZelTenConfiguration(const CZelTenConfiguration& other)
    : CZelTenConfiguration(other, CopyOnly{}) {}

CZelTenConfiguration::CZelTenConfiguration(const CZelTenConfiguration& other, CopyOnly)
    : CZelTenConfiguration() {
    // No other thread knows this object yet: only the source is locked, so a copy never holds
    // two configurations' locks (a working copy is made from the live configuration and later
    // assigned back to it, the two orders of one pair).
    Lock source(other.m_csLock);
    ForEachField<Stored>([&](const auto& f) { CopyField(f.Of(StoredFields()), f.Of(other)); });
}

CZelTenConfiguration& CZelTenConfiguration::operator=(const CZelTenConfiguration& other) {
    if (this == &other) return *this;
    // The source copied under its own lock first, then taken over under ours: never both locks
    // at once. Both the copy and the removed records go after the lock has been released.
    CZelTenConfiguration copy(other, CopyOnly{});
    RemovedPorts removed;
    Lock lock(m_csLock);
    ForEachField<Stored>([&](const auto& f) {
        TakeField(f.Of(StoredFields()), f.Of(copy.StoredFields()), removed);
    });
    return *this;
}

CZelTenConfiguration::~CZelTenConfiguration() {
    // Inputs still open (their owner, the port supervisor, has closed them already in the
    // program) first, so that no request comes after the commit thread's last save; the commit
    // thread before the retries, as its saves may arm them.
    for (int i = 0; i < GetNumInputs(); ++i) GetInputPtr(i)->Close();
    m_commits.Stop();
    m_saver.StopRetries();
    RemoveAll();
}

void CZelTenConfiguration::SetDefaults() {
    const Stored defaults;
    RemovedPorts removed;
    Lock lock(m_csLock);
    ForEachField<Stored>([&](const auto& f) {
        if constexpr (kIsRecordList<FieldTypeOf<decltype(f)>>)
            EmptyList(f.Of(StoredFields()), removed);
        else
            f.Of(StoredFields()) = f.Of(defaults);
    });
}

void CZelTenConfiguration::RemoveAll() {
    // The records are closed as they are destroyed, after the lock has been released (inputs
    // first): a port thread waiting for the lock must be able to end.
    RemovedPorts removed;
    Lock lock(m_csLock);
    ForEachField<Stored>([&](const auto& f) {
        if constexpr (kIsRecordList<FieldTypeOf<decltype(f)>>)
            EmptyList(f.Of(StoredFields()), removed);
    });
}

void CZelTenConfiguration::CopyOptionsFrom(const CZelTenConfiguration& other) {
    if (this == &other) return;
    Stored options;
    {
        Lock source(other.m_csLock);
        ForEachField<Stored>([&](const auto& f) {
            if constexpr (!kIsRecordList<FieldTypeOf<decltype(f)>>) f.Of(options) = f.Of(other);
        });
    }
    Lock lock(m_csLock);
    ForEachField<Stored>([&](const auto& f) {
        if constexpr (!kIsRecordList<FieldTypeOf<decltype(f)>>)
            f.Of(StoredFields()) = std::move(f.Of(options));
    });
}

#define ZELTEN_SCALAR(Name, member)                      \
    int CZelTenConfiguration::Get##Name() const {        \
        Lock lock(m_csLock);                             \
        return member;                                   \
    }                                                    \
    BOOL CZelTenConfiguration::Set##Name(const int& v) { \
        Lock lock(m_csLock);                             \
        member = v;                                      \
        return TRUE;                                     \
    }
ZELTEN_SCALAR(NumDsplyPositions, m_nNumDsplyPositions)
ZELTEN_SCALAR(MaxSetScore, m_nMaxSetScore)
ZELTEN_SCALAR(ControllerType, m_nControllerType)
ZELTEN_SCALAR(ScoringSystem, m_nScoringSystem)
ZELTEN_SCALAR(HomeTeamScore, m_nHomeTeamScore)
ZELTEN_SCALAR(VisitorTeamScore, m_nVisitorTeamScore)
#undef ZELTEN_SCALAR

#define ZELTEN_TEXT(Name, member)                                \
    std::string CZelTenConfiguration::Get##Name() const {        \
        Lock lock(m_csLock);                                     \
        return member;                                           \
    }                                                            \
    BOOL CZelTenConfiguration::Set##Name(const std::string& v) { \
        Lock lock(m_csLock);                                     \
        member = v;                                              \
        return TRUE;                                             \
    }
ZELTEN_TEXT(HomeTeamName, m_strHomeTeamName)
ZELTEN_TEXT(VisitorTeamName, m_strVisitorTeamName)
ZELTEN_TEXT(HomeIndicator, m_strHomeIndicator)
ZELTEN_TEXT(VisitorIndicator, m_strVisitorIndicator)
#undef ZELTEN_TEXT

namespace {
// Team scores run 0..9 on the switch controllers; only 9 wraps (and a stored value that cannot
// grow any further).
int NextTeamScore(int score) {
    return (score == 9 || score == std::numeric_limits<int>::max()) ? 0 : score + 1;
}
}  // namespace

BOOL CZelTenConfiguration::IncHomeTeamScore() {
    Lock lock(m_csLock);
    m_nHomeTeamScore = NextTeamScore(m_nHomeTeamScore);
    return TRUE;
}

BOOL CZelTenConfiguration::IncVisitorTeamScore() {
    Lock lock(m_csLock);
    m_nVisitorTeamScore = NextTeamScore(m_nVisitorTeamScore);
    return TRUE;
}

// --- Display positions ---------------------------------------------------------------------

CZelTenDsplyPosition& CZelTenConfiguration::DefaultDsplyPosition() {
    static CZelTenDsplyPosition record;
    return record;
}
CZelTenPortInput& CZelTenConfiguration::DefaultInput() {
    static CZelTenPortInput record;
    return record;
}
CZelTenPortOutput& CZelTenConfiguration::DefaultOutput() {
    static CZelTenPortOutput record;
    return record;
}

CZelTenDsplyPosition CZelTenConfiguration::GetDsplyPosition(int index) const {
    Lock lock(m_csLock);
    // The count is checked, and the list size too: a list shorter than the count (a damaged
    // file) must never be indexed past its end.
    if (index < 0 || index >= m_nNumDsplyPositions ||
        static_cast<std::size_t>(index) >= m_arrDsplyPositions.size())
        return CZelTenDsplyPosition();
    return m_arrDsplyPositions[index];
}

CZelTenDsplyPosition* CZelTenConfiguration::GetDsplyPositionPtr(int index) {
    Lock lock(m_csLock);
    if (index < 0 || index >= m_nNumDsplyPositions ||
        static_cast<std::size_t>(index) >= m_arrDsplyPositions.size())
        return &DefaultDsplyPosition();
    return &m_arrDsplyPositions[index];
}

BOOL CZelTenConfiguration::SetDsplyPosition(int index, const CZelTenDsplyPosition& dp) {
    Lock lock(m_csLock);
    if (index >= 0 && static_cast<std::size_t>(index) < m_arrDsplyPositions.size())
        m_arrDsplyPositions[index] = dp;
    return TRUE;
}

BOOL CZelTenConfiguration::AddDsplyPosition() {
    Lock lock(m_csLock);
    m_arrDsplyPositions.emplace_back();
    return TRUE;
}

BOOL CZelTenConfiguration::RemoveDsplyPositions(int index, int count) {
    Lock lock(m_csLock);
    const int size = static_cast<int>(m_arrDsplyPositions.size());
    if (index < 0 || count <= 0 || index >= size) return TRUE;
    const int end = std::min(size, index + count);
    m_arrDsplyPositions.erase(m_arrDsplyPositions.begin() + index,
                              m_arrDsplyPositions.begin() + end);
    return TRUE;
}

BOOL CZelTenConfiguration::ClearAllDsplyPositions() {
    Lock lock(m_csLock);
    for (std::size_t i = 0; i < m_arrDsplyPositions.size(); ++i)
        SetDsplyPosition(static_cast<int>(i), CZelTenDsplyPosition());
    return TRUE;
}

int CZelTenConfiguration::FindDsplyPositionByController(int nController) const {
    if (GetNumDsplyPositions() < 1) return -1;
    for (int i = 0; i < GetNumDsplyPositions(); ++i) {
        const CZelTenDsplyPosition dp = GetDsplyPosition(i);
        if (dp.GetController() == nController && dp.GetEnabled()) return i;
    }
    return -1;
}

// --- Inputs and outputs --------------------------------------------------------------------

int CZelTenConfiguration::GetNumInputs() const {
    Lock lock(m_csLock);
    return static_cast<int>(m_arrInputs.size());
}

int CZelTenConfiguration::GetNumOutputs() const {
    Lock lock(m_csLock);
    return static_cast<int>(m_arrOutputs.size());
}

CZelTenPortInput CZelTenConfiguration::GetInput(int index) const {
    Lock lock(m_csLock);
    if (index < 0 || index >= static_cast<int>(m_arrInputs.size())) return DefaultInput();
    return *m_arrInputs[index];
}

CZelTenPortOutput CZelTenConfiguration::GetOutput(int index) const {
    Lock lock(m_csLock);
    if (index < 0 || index >= static_cast<int>(m_arrOutputs.size())) return DefaultOutput();
    return *m_arrOutputs[index];
}

CZelTenPortInput* CZelTenConfiguration::GetInputPtr(int index) {
    Lock lock(m_csLock);
    if (index < 0 || index >= static_cast<int>(m_arrInputs.size())) return &DefaultInput();
    return m_arrInputs[index].get();
}

CZelTenPortOutput* CZelTenConfiguration::GetOutputPtr(int index) {
    Lock lock(m_csLock);
    if (index < 0 || index >= static_cast<int>(m_arrOutputs.size())) return &DefaultOutput();
    return m_arrOutputs[index].get();
}

namespace {
// Index -1 appends a new record; a good index assigns the record there in place.
template <typename T>
void SetRecord(std::vector<std::unique_ptr<T>>& list, int index, const T& rec) {
    if (index == -1)
        list.push_back(std::make_unique<T>(rec));
    else if (index >= 0 && static_cast<std::size_t>(index) < list.size())
        *list[index] = rec;
}
template <typename T>
void TakeRecord(std::vector<std::unique_ptr<T>>& list, int index,
                std::vector<std::unique_ptr<T>>& removed) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return;
    removed.push_back(std::move(list[index]));
    list.erase(list.begin() + index);
}
template <typename T>
void RemoveElement(std::vector<T>& list, int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < list.size())
        list.erase(list.begin() + index);
}
}  // namespace

BOOL CZelTenConfiguration::SetInput(int index, const CZelTenPortInput& rec) {
    Lock lock(m_csLock);
    SetRecord(m_arrInputs, index, rec);
    return TRUE;
}

BOOL CZelTenConfiguration::SetOutput(int index, const CZelTenPortOutput& rec) {
    Lock lock(m_csLock);
    SetRecord(m_arrOutputs, index, rec);
    return TRUE;
}

BOOL CZelTenConfiguration::RemoveInput(int index) {
    RemovedPorts removed;
    Lock lock(m_csLock);
    TakeRecord(m_arrInputs, index, removed.inputs);
    return TRUE;
}

BOOL CZelTenConfiguration::RemoveOutput(int index) {
    RemovedPorts removed;
    Lock lock(m_csLock);
    TakeRecord(m_arrOutputs, index, removed.outputs);
    return TRUE;
}

namespace {
template <typename T>
void Rearrange(std::vector<std::unique_ptr<T>>& list,
               const std::vector<CZelTenConfiguration::PortListEntry<T>>& entries,
               std::vector<std::unique_ptr<T>>& taken) {
    std::vector<std::unique_ptr<T>> next;
    next.reserve(entries.size());
    for (const auto& entry : entries) {
        const bool listed = entry.nKeep >= 0 && static_cast<std::size_t>(entry.nKeep) < list.size();
        if (listed && list[static_cast<std::size_t>(entry.nKeep)])
            next.push_back(std::move(list[static_cast<std::size_t>(entry.nKeep)]));
        else
            next.push_back(std::make_unique<T>(entry.record));
    }
    for (auto& record : list)
        if (record) taken.push_back(std::move(record));
    list = std::move(next);
}
}  // namespace

CZelTenConfiguration::TakenPorts CZelTenConfiguration::RearrangePorts(
    const std::vector<PortListEntry<CZelTenPortInput>>* pInputs,
    const std::vector<PortListEntry<CZelTenPortOutput>>* pOutputs) {
    TakenPorts taken;
    Lock lock(m_csLock);
    if (pInputs) Rearrange(m_arrInputs, *pInputs, taken.inputs);
    if (pOutputs) Rearrange(m_arrOutputs, *pOutputs, taken.outputs);
    return taken;
}

// --- Players -------------------------------------------------------------------------------

int CZelTenConfiguration::GetNumPlayers() const {
    Lock lock(m_csLock);
    return static_cast<int>(m_arrPlayers.size());
}

CZelTenPlayer CZelTenConfiguration::GetPlayer(int index) const {
    Lock lock(m_csLock);
    if (index < 0 || index >= static_cast<int>(m_arrPlayers.size())) return CZelTenPlayer();
    return m_arrPlayers[index];
}

int CZelTenConfiguration::InsertPlayer(int index, const CZelTenPlayer& player) {
    int position = index;
    if (index == -1) {
        // Byte-wise, case-sensitive: upper-case names sort before lower-case ones, and an equal
        // name goes after the names already there.
        const std::string name = player.GetName();
        const int size = GetNumPlayers();
        position = size;
        for (int i = 0; i < size; ++i) {
            const std::string existing = GetPlayer(i).GetName();
            if (std::string_view(existing).compare(name) > 0) {
                position = i;
                break;
            }
        }
    }
    Lock lock(m_csLock);
    position = std::clamp(position, 0, static_cast<int>(m_arrPlayers.size()));
    m_arrPlayers.insert(m_arrPlayers.begin() + position, player);
    return position;
}

BOOL CZelTenConfiguration::RemovePlayer(int index) {
    Lock lock(m_csLock);
    RemoveElement(m_arrPlayers, index);
    return TRUE;
}

BOOL CZelTenConfiguration::ClearPlayers() {
    Lock lock(m_csLock);
    m_arrPlayers.clear();
    return TRUE;
}

int CZelTenConfiguration::GetNextPlayerNumber() const {
    Lock lock(m_csLock);
    int best = 0;
    for (const CZelTenPlayer& p : m_arrPlayers)
        if (best < p.GetNumber()) best = p.GetNumber();
    if (best < std::numeric_limits<int>::max()) return best + 1;
    // The highest number there is (a file may hold it): the lowest free number instead, which
    // exists because the list is far shorter than the range.
    std::vector<int> used;
    for (const CZelTenPlayer& p : m_arrPlayers)
        if (p.GetNumber() > 0) used.push_back(p.GetNumber());
    std::sort(used.begin(), used.end());
    int next = 1;
    for (int n : used) {
        if (n > next) break;
        if (n == next) ++next;
    }
    return next;
}

int CZelTenConfiguration::FindPlayerByNumber(int nNumber) const {
    Lock lock(m_csLock);
    for (std::size_t i = 0; i < m_arrPlayers.size(); ++i)
        if (m_arrPlayers[i].GetNumber() == nNumber) return static_cast<int>(i);
    return -1;
}

int CZelTenConfiguration::FindPlayerNumberByName(const std::string& name) const {
    Lock lock(m_csLock);
    for (const CZelTenPlayer& p : m_arrPlayers)
        if (p.GetName() == name) return p.GetNumber();
    return -1;
}

// --- Run-time links ------------------------------------------------------------------------

void CZelTenConfiguration::SetRefreshSink(std::function<void()> sink) {
    m_refreshSink = std::move(sink);
}

void CZelTenConfiguration::PostRefresh() const {
    if (m_refreshSink) m_refreshSink();
}

void CZelTenConfiguration::SignalOutputs(int nDsplyPosition, int nFlashItem) {
    bool marked = false;
    {
        std::lock_guard lock(GetLock());
        for (int i = 0; i < GetNumOutputs(); ++i) {
            marked |= GetOutputPtr(i)->MarkFlash(nDsplyPosition, nFlashItem) != FALSE;
        }
        TracePoint(ETracePoint::kOutputsSignalled, nDsplyPosition);
    }
    // One wake for every output, last and with no lock held: the output thread takes the
    // configuration's lock for its pass and must not find it still held here.
    if (marked) WakeOutputs();
}

void CZelTenConfiguration::SetFlashSink(std::function<void(const FlashSignal&)> sink) {
    m_commits.SetFlashSink(std::move(sink));
}

void CZelTenConfiguration::SetErrorSink(std::function<void(const std::string&)> sink) {
    m_errorSink = std::move(sink);
}

void CZelTenConfiguration::ReportError(const std::string& message) const {
    if (m_errorSink)
        m_errorSink(message);
    else
        std::cerr << message << std::endl;
}

void CZelTenConfiguration::SetDataDirectory(std::filesystem::path dir) {
    Lock lock(m_csLock);
    m_dataDir = std::move(dir);
}
std::filesystem::path CZelTenConfiguration::GetDataDirectory() const {
    Lock lock(m_csLock);
    return m_dataDir;
}
std::filesystem::path CZelTenConfiguration::GetFilePath() const {
    Lock lock(m_csLock);
    return m_dataDir / kConfigFileName;
}

void CZelTenConfiguration::SetDriverLibrary(IZelMdp* pLibrary) { m_pDriverLibrary = pLibrary; }
IZelMdp& CZelTenConfiguration::GetDriverLibrary() const {
    return m_pDriverLibrary ? *m_pDriverLibrary : ZelMdpLibrary();
}

void CZelTenConfiguration::SetClock(const IClock* pClock) { m_pClock = pClock; }
const IClock& CZelTenConfiguration::GetClock() const {
    return m_pClock ? *m_pClock : SystemClock();
}

// --- Saving and what the boards show (the pieces) ------------------------------------------

BOOL CZelTenConfiguration::SaveToFile() { return m_saver.Save(1) ? TRUE : FALSE; }

void CZelTenConfiguration::SetSaveRetryTiming(std::chrono::milliseconds retry,
                                              std::chrono::milliseconds repeat) {
    m_saver.SetRetryTiming(retry, repeat);
}

bool CZelTenConfiguration::IsSaveFailing() const { return m_saver.IsFailing(); }

void CZelTenConfiguration::StopSaveRetries() {
    m_commits.Stop();
    m_saver.StopRetries();
}

void CZelTenConfiguration::DiscardNextSave() { m_saver.DiscardNextSave(); }

std::shared_ptr<const CZelTenConfiguration> CZelTenConfiguration::GetShownState(
    std::uint64_t* pGeneration) {
    if (std::shared_ptr<const CZelTenConfiguration> durable = m_shown.Durable(pGeneration))
        return durable;
    // While saves fail, and before the first save: the live state, newer than every durable one.
    if (pGeneration != nullptr) *pGeneration = m_saver.GetRequestCount();
    return std::make_shared<const CZelTenConfiguration>(*this);
}
