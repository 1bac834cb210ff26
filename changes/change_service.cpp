/*
 * Applies changes to the live configuration, each as one step that is either refused whole or
 * written whole. Submit checks the change against the log of newer changes and against the values
 * it expects, writes the fields that differ while it builds the matching undo and redo, and then
 * hands over the port work and tells the listeners. The generation, the log and the applied count
 * belong together and are touched only under the live configuration's lock. That lock is released
 * before the listener mutex is taken, while the submit mutex is held throughout.
 */
#include "changes/change_service.h"

#include <algorithm>

#include "config/configuration.h"
#include "ports/port_supervisor.h"

namespace {
using Lock = std::lock_guard<std::recursive_mutex>;

bool Contains(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}
// Keeps the order of first appearance, so the newer keys and sources come out oldest change first,
// as the log is walked.
void AddOnce(std::vector<std::string>& list, const std::string& s) {
    if (!Contains(list, s)) list.push_back(s);
}
}  // namespace

ChangeService::ChangeService(CZelTenConfiguration& live, PortSupervisor& ports)
    : m_live(live), m_ports(ports) {}

ChangeService::Snapshot ChangeService::TakeSnapshot() const {
    Snapshot s;
    // Copied under the live lock (the copy takes it) while the generation cannot move: changes
    // take the same lock.
    Lock lock(m_live.GetLock());
    // The mutex is recursive, so the copy can lock it again on this thread without blocking.
    s.config = std::make_unique<CZelTenConfiguration>(m_live);
    s.nGeneration = m_nGeneration;
    return s;
}

// The number may be out of date once the lock is released. A caller that also needs the matching
// configuration uses TakeSnapshot, which reads both under one lock.
std::uint64_t ChangeService::GetGeneration() const {
    Lock lock(m_live.GetLock());
    return m_nGeneration;
}

std::uint64_t ChangeService::GetAppliedCount() const {
    Lock lock(m_live.GetLock());
    return m_nApplied;
}

MatchState ChangeService::TakeMatchState() const {
    Lock lock(m_live.GetLock());
    return TakeMatchStateLocked();
}

// The caller must hold the live lock. Submit calls it twice inside one locked section, so the two
// states differ by that change alone.
MatchState ChangeService::TakeMatchStateLocked() const {
    MatchState s;
    for (int i = 0; i < m_live.GetNumDsplyPositions(); ++i)
        s.courts.push_back(m_live.GetDsplyPosition(i));
    s.nHomeTeamScore = m_live.GetHomeTeamScore();
    s.nVisitorTeamScore = m_live.GetVisitorTeamScore();
    return s;
}

// Raising the base makes the next Submit skip the log entries already answered for. With base 5
// and an answer given at generation 8 the base becomes 8, so a change 9 that arrives meanwhile is
// still compared.
VenueChange ChangeService::KeepingMine(VenueChange change, const ChangeResult& result) {
    change.nBaseGeneration = result.nGeneration;
    return change;
}

VenueChange ChangeService::KeepingNewer(VenueChange change, const ChangeResult& result) {
    // When the log did not reach back to the base, newerKeys holds every key of the change, so all
    // of them are handed to Drop.
    change.Drop(result.newerKeys);
    change.nBaseGeneration = result.nGeneration;
    return change;
}

// Ids count up from 1 and are not handed out again after a removal. The call waits while listeners
// are running, because Submit holds this mutex around them.
int ChangeService::AddListener(Listener listener) {
    std::lock_guard<std::mutex> lock(m_listenerMutex);
    const int id = m_nNextListener++;
    m_listeners.emplace_back(id, std::move(listener));
    return id;
}

// An unknown id removes nothing. Once this returns the listener is not running and will not be
// called again. It must not be called from inside a listener, whose thread already holds this
// mutex.
void ChangeService::RemoveListener(int id) {
    std::lock_guard<std::mutex> lock(m_listenerMutex);
    std::erase_if(m_listeners, [id](const auto& entry) { return entry.first == id; });
}

ChangeResult ChangeService::Submit(const VenueChange& change,
                                   const std::vector<std::string>& allowedKeys, Settled settled) {
    std::lock_guard<std::mutex> submit(m_submitMutex);
    ChangeResult result;
    // Shared ownership, because the settled callback may use the record on the supervisor's thread
    // after this call has returned. The undo and redo names below refer into it.
    auto applied = std::make_shared<AppliedChange>();
    VenueChange& undo = applied->undo;
    VenueChange& redo = applied->redo;
    PortsPlan plan;
    MatchState before, after;
    {
        Lock lock(m_live.GetLock());
        // Set before any check, so refusals and changes without effect also carry the generation
        // they were judged at.
        result.nGeneration = m_nGeneration;

        // 1. Fields a newer change set: nothing is merged over them unasked.
        if (change.nBaseGeneration != VenueChange::kOnCurrentState &&
            change.nBaseGeneration < m_nGeneration) {
            const std::vector<std::string> keys = change.Keys();
            // The log reaches back far enough when it holds the change right after the base.
            const bool covered =
                !m_log.empty() && m_log.front().nGeneration <= change.nBaseGeneration + 1;
            for (const LogEntry& entry : m_log) {
                // Entries up to the base were already part of what the maker saw. The log holds
                // only changes that went through Submit; values that moved in another way are
                // caught by the expected values in step 2.
                if (entry.nGeneration <= change.nBaseGeneration) continue;
                bool touched = false;
                for (const std::string& key : entry.keys)
                    if (Contains(keys, key)) {
                        AddOnce(result.newerKeys, key);
                        touched = true;
                    }
                if (touched) AddOnce(result.newerSources, entry.strSource);
            }
            // Generations in the log are consecutive. With base 5, a front entry of 6 still covers
            // everything since (6 <= 6), while a front of 7 means that 6 has been popped and its
            // keys are unknown.
            if (!covered) {
                // Too many changes since to tell which fields they set: every one may be newer.
                for (const std::string& key : keys) AddOnce(result.newerKeys, key);
                AddOnce(result.newerSources, "several changes");
            }
            if (!result.newerKeys.empty()) {
                result.outcome = ChangeResult::EOutcome::kChangedMeanwhile;
                return result;
            }
        }

        // 2. Fields that must still hold a value (undo and redo over court messages).
        const int nCourts = m_live.GetNumDsplyPositions();
        for (const CourtSet& set : change.courts) {
            // A court beyond the present count has no value to compare yet. When a change grows 4
            // courts to 6, its sets for courts 4 and 5 pass here and are written after the resize.
            if (!set.expected || set.nCourt < 0 || set.nCourt >= nCourts) continue;
            const int now = GetCourtField(*m_live.GetDsplyPositionPtr(set.nCourt), set.field);
            const std::string key = CourtKey(set.nCourt, set.field);
            if (SameCourtValue(set.field, now, *set.expected) || Contains(allowedKeys, key))
                continue;
            result.moved.push_back({set.nCourt, set.field, now, set.expected});
            result.movedKeys.push_back(key);
        }
        // A team score is checked only when the change both sets it and expects a value. The
        // controller field is just a filler beside court -1; the key at the same index in
        // movedKeys tells which score it is.
        auto teamScoreMoved = [&](const std::optional<int>& value,
                                  const std::optional<int>& expected, int now, const char* key) {
            if (!value || !expected || now == *expected || Contains(allowedKeys, key)) return;
            result.moved.push_back({-1, ECourtField::kController, now, expected});
            result.movedKeys.emplace_back(key);
        };
        teamScoreMoved(change.homeTeamScore, change.expectedHomeTeamScore,
                       m_live.GetHomeTeamScore(), "homeTeamScore");
        teamScoreMoved(change.visitorTeamScore, change.expectedVisitorTeamScore,
                       m_live.GetVisitorTeamScore(), "visitorTeamScore");
        // The fields are all gathered before refusing, so one answer names everything that moved.
        if (!result.moved.empty()) {
            result.outcome = ChangeResult::EOutcome::kNotAsExpected;
            return result;
        }

        // 3. The fields, each only where it differs, with what it held before.
        before = TakeMatchStateLocked();
        // Every refusal lies above this line, so a refused change has written nothing.
        CZelTenConfiguration& c = m_live;
        // The options and texts, each where it differs from the live value.
        ForEachField<CZelTenConfiguration::Stored>([&](const auto& d) {
            using T = FieldTypeOf<decltype(d)>;
            // Only plain numbers and texts are handled here. The player and port lists have their
            // own comparisons and side effects further down.
            if constexpr (std::is_same_v<T, int> || std::is_same_v<T, std::string>) {
                if (!IsSettingField(d) || d.Has(kFieldCount)) return;
                const T* wanted = change.settings.Get<T>(d.pszName);
                T& now = d.Of(c.StoredFields());
                if (!wanted || *wanted == now) return;
                // The old value has to be stored first: `now` refers into the live configuration
                // and is overwritten two lines below.
                undo.settings.Set(d.pszName, now);
                redo.settings.Set(d.pszName, *wanted);
                now = *wanted;
            }
        });
        // The number of display positions: records past it go from the end (undo brings them
        // back whole), missing ones are appended as default records.
        const int* wantedCourts = change.settings.Get<int>("numDsplyPositions");
        if (wantedCourts && *wantedCourts != nCourts && *wantedCourts >= 0) {
            const int n = *wantedCourts;
            undo.settings.Set("numDsplyPositions", nCourts);
            redo.settings.Set("numDsplyPositions", n);
            std::vector<CZelTenDsplyPosition> removed;
            // Copied before the removal below, as undo needs the full records. When courts are
            // added this loop does not run and undo holds only the old count.
            for (int i = n; i < nCourts; ++i) removed.push_back(c.GetDsplyPosition(i));
            for (CourtSet set : WholeCourts(removed)) {
                // The removed records are numbered from 0 and must get their old numbers back.
                // Shrinking 6 courts to 4 turns 0 and 1 into 4 and 5.
                set.nCourt += n;
                undo.courts.push_back(set);
            }
            if (n < nCourts) c.RemoveDsplyPositions(n, nCourts - n);
            for (int i = nCourts; i < n; ++i) c.AddDsplyPosition();
            c.SetNumDsplyPositions(n);
        }
        // Read again after the resize, so the loops below reach added courts and leave removed
        // ones alone.
        const int count = c.GetNumDsplyPositions();

        bool bMaps = false;
        std::vector<std::string> runStateKeys;  // changed, but no part of undo and redo
        // The single path for writing a court field, used both for players taken off the list and
        // for the courts named in the change. A value that counts as the same is neither written
        // nor recorded.
        auto courtField = [&](int court, ECourtField field, int value) {
            CZelTenDsplyPosition* dp = c.GetDsplyPositionPtr(court);
            const int now = GetCourtField(*dp, field);
            if (SameCourtValue(field, now, value)) return;
            SetCourtField(*dp, field, value);
            bMaps = bMaps || IsMapField(field);
            // A controller's selection, page and flash follow the court from here on: an undo
            // that put them back would move the controller under the umpire's hand.
            if (IsRunStateField(field)) {
                runStateKeys.push_back(CourtKey(court, field));
                return;
            }
            // The third member is the value to set, the fourth the one expected. For a field going
            // from 2 to 3, undo sets 2 expecting 3 and redo sets 3 expecting 2.
            undo.courts.push_back({court, field, now, value});
            redo.courts.push_back({court, field, value, now});
        };

        // The player list; a visitor player it takes off the list leaves the courts too (the
        // window shows no name for a number the list does not hold).
        const auto* players = change.settings.Get<std::vector<CZelTenPlayer>>("players");
        if (players && !SamePlayers(*players, PlayersOf(c))) {
            // A copy is needed because the live list is cleared below while the old numbers are
            // still looked up. Inside this block the name hides the match state `before`.
            const std::vector<CZelTenPlayer> before = PlayersOf(c);
            undo.settings.Set("players", before);
            redo.settings.Set("players", *players);
            c.ClearPlayers();
            for (std::size_t i = 0; i < players->size(); ++i)
                c.InsertPlayer(static_cast<int>(i), (*players)[i]);
            auto listed = [](const std::vector<CZelTenPlayer>& list, int number) {
                return std::any_of(list.begin(), list.end(), [number](const CZelTenPlayer& p) {
                    return p.GetNumber() == number;
                });
            };
            for (int i = 0; i < count; ++i)
                for (ECourtField f : {ECourtField::kVisitorPlayer1, ECourtField::kVisitorPlayer2}) {
                    const int number = GetCourtField(*c.GetDsplyPositionPtr(i), f);
                    // Only a number that this change takes off the list is cleared. If the list
                    // goes from 7 and 9 to just 7, a visitor 9 becomes 0, while a 12 that was on
                    // neither list stays.
                    if (number != 0 && listed(before, number) && !listed(*players, number))
                        courtField(i, f, 0);
                }
        }

        // Runs after the player list, so a value the change names for a court wins over the
        // clearing above. Sets for courts outside the new count are ignored.
        for (const CourtSet& set : change.courts)
            if (set.nCourt >= 0 && set.nCourt < count)
                courtField(set.nCourt, set.field, set.nValue);

        // The old score arrives by value, read before the setter runs. The expected values let
        // step 2 refuse a later undo or redo if the score has moved since.
        auto teamScore = [&](const std::optional<int>& value, int now, std::optional<int>& u,
                             std::optional<int>& uExpected, std::optional<int>& r,
                             std::optional<int>& rExpected, auto set) {
            if (!value || *value == now) return;
            u = now;
            uExpected = *value;
            r = *value;
            rExpected = now;
            set(*value);
        };
        teamScore(change.homeTeamScore, c.GetHomeTeamScore(), undo.homeTeamScore,
                  undo.expectedHomeTeamScore, redo.homeTeamScore, redo.expectedHomeTeamScore,
                  [&](int v) { c.SetHomeTeamScore(v); });
        teamScore(change.visitorTeamScore, c.GetVisitorTeamScore(), undo.visitorTeamScore,
                  undo.expectedVisitorTeamScore, redo.visitorTeamScore,
                  redo.expectedVisitorTeamScore, [&](int v) { c.SetVisitorTeamScore(v); });

        // The port lists last: a kept input whose range moved reads the courts set above.
        const std::vector<CZelTenPortInput>* pInputs = nullptr;
        // Each pointer stays null when its list is absent or equal to the live one. Otherwise it
        // points into the caller's change.
        const std::vector<CZelTenPortOutput>* pOutputs = nullptr;
        const auto* inputs = change.settings.Get<std::vector<CZelTenPortInput>>("inputs");
        if (inputs && !SameInputs(*inputs, InputsOf(c))) {
            undo.settings.Set("inputs", InputsOf(c));
            redo.settings.Set("inputs", *inputs);
            pInputs = inputs;
        }
        const auto* outputs = change.settings.Get<std::vector<CZelTenPortOutput>>("outputs");
        if (outputs && !SameOutputs(*outputs, OutputsOf(c))) {
            undo.settings.Set("outputs", OutputsOf(c));
            redo.settings.Set("outputs", *outputs);
            pOutputs = outputs;
        }
        if (pInputs || pOutputs) {
            // The counts are copied out here because the plan itself is moved into CarryOut later.
            plan = m_ports.TakeOver(pInputs, pOutputs);
            applied->nPortsKept = plan.Kept();
            applied->nPortsRestarted = plan.Restarted();
            applied->nPortsOpened = plan.Opened();
            applied->nPortsClosed = plan.Closed();
            applied->nPortsRefused = plan.Refused();
        }
        // Each input's map follows the enabled display positions, as after the editor.
        if (bMaps)
            for (int k = 0; k < c.GetNumInputs(); ++k) c.GetInputPtr(k)->RebuildDsplyPosMap();

        applied->keys = redo.Keys();
        // A change that touched only run state has an empty redo, yet these keys make it count as
        // applied, so it gets a generation and a log entry.
        applied->keys.insert(applied->keys.end(), runStateKeys.begin(), runStateKeys.end());
        if (applied->keys.empty()) return result;  // kNothingChanged: no save, no line, no step
        applied->nGeneration = result.nGeneration = ++m_nGeneration;
        applied->strSource = change.strSource;
        applied->strUndoText = change.strUndoText;
        applied->nUndoMergeId = change.nUndoMergeId;
        ++m_nApplied;
        m_log.push_back({m_nGeneration, change.strSource, applied->keys});
        while (m_log.size() > kLogEntries) m_log.pop_front();
        after = TakeMatchStateLocked();
    }

    // 4. Without the lock: the save on the commit thread (it saves court messages the same way),
    // the ports on the supervisor's thread, then the listeners.
    m_live.RequestCommit({}, 0);
    // With a callback given, CarryOut is called even for an empty plan, since the callback is
    // reached only through it.
    if (!plan.IsEmpty() || settled) {
        CZelTenConfiguration* live = &m_live;
        std::shared_ptr<const AppliedChange> change = applied;
        m_ports.CarryOut(std::move(plan),
                         [live, change, settled = std::move(settled)](const PortsReport& ports) {
                             if (!settled) return;
                             // The wait is done in this callback, so the submitting thread is not
                             // held up, and it must come before IsSaveFailing for the answer to
                             // cover this change's save.
                             live->WaitForCommits();
                             settled(*change, ports, !live->IsSaveFailing());
                         });
    }
    {
        // The notice only refers to locals of this call, so a listener has to copy what it wants
        // to keep. The submit mutex is still held, so listeners hear of changes in generation
        // order.
        const ChangeNotice notice{*applied, before, after};
        std::lock_guard<std::mutex> lock(m_listenerMutex);
        for (const auto& entry : m_listeners) entry.second(notice);
    }
    result.outcome = ChangeResult::EOutcome::kApplied;
    // Moving leaves `applied` null, so this comes after the notice that dereferences it.
    result.applied = std::move(applied);
    return result;
}
