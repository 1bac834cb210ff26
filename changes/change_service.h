#pragma once
// The one way to change a running venue. Every change (changes/change.h) is handed to Submit,
// which takes them one at a time, in this order:
// 1. Under the live configuration's lock: a change made from an older generation is compared
//    with the changes made since, field by field. When it names none of their fields it is
//    merged as it is; otherwise nothing is done and the fields are returned with who changed
//    them (the maker asks the operator, then submits again keeping theirs or the newer ones).
//    It never silently undoes a newer change. Fields that must still hold a value (undo and
//    redo over what a court message changed) are looked at the same way.
// 2. Still under the lock: the fields are set, in the order of the file (the settings, the
//    number of display positions, the player list, the courts, the team scores, then the port
//    lists, whose records the port supervisor takes over). Only what differs from the live state
//    is set; a change that changes nothing is no change (no save, no history line, no undo step,
//    no new generation).
// 3. Without the lock: the port supervisor carries out what the port lists need (on its own
//    thread), the commit thread saves the file (the same one that saves court messages, so the
//    interface thread never waits for the disk), and the listeners are told: the score history
//    (with the change's own source; court messages applied before it and not yet looked at stay
//    the courts'), the live feed and the window.
//
// Ownership: made by the owner of the live configuration (the engine, a test) with the
// configuration and its port supervisor, both of which outlive it. It keeps a short log of
// the fields the latest changes set (for step 1) and the listeners it is given.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "changes/change.h"

class CZelTenConfiguration;
class PortSupervisor;
struct PortsReport;

// The courts and team scores at one moment.
struct MatchState {
    std::vector<CZelTenDsplyPosition> courts;
    int nHomeTeamScore = 0;
    int nVisitorTeamScore = 0;
};

// A change as the service applied it: what it set, before and after.
struct AppliedChange {
    std::uint64_t nGeneration = 0;  // the generation it made
    std::string strSource;
    std::string strUndoText;
    int nUndoMergeId = -1;
    // Sets back every field it changed: the values before (the court fields and team scores
    // expecting the values it left), and sets them again (expecting the values before). A
    // court's run state (selection, page, flash) is no part of them: it follows the court.
    VenueChange undo;
    VenueChange redo;
    // The keys of the fields it changed (VenueChange::Keys), the run state's too.
    std::vector<std::string> keys;
    // What the port lists needed.
    int nPortsKept = 0, nPortsRestarted = 0, nPortsOpened = 0, nPortsClosed = 0;
    int nPortsRefused = 0;
};

// What the listeners are told of an applied change, on the thread that submitted it.
struct ChangeNotice {
    const AppliedChange& applied;
    // The courts and team scores right before and right after the change (one moment each,
    // under the lock): what differs between the last look of the history and `before` was on
    // the courts already.
    const MatchState& before;
    const MatchState& after;
};

struct ChangeResult {
    enum class EOutcome {
        kApplied,
        kNothingChanged,
        // A newer change set some of the same fields (see `newer`); nothing was done.
        kChangedMeanwhile,
        // Fields no longer hold what the change expected (see `moved`); nothing was done.
        kNotAsExpected,
    };
    EOutcome outcome = EOutcome::kNothingChanged;
    // The generation the answer was made at (a change made after the operator's answer to
    // kChangedMeanwhile is made from it).
    std::uint64_t nGeneration = 0;
    std::shared_ptr<const AppliedChange> applied;  // kApplied
    // kChangedMeanwhile: the keys of the fields both set, and who made the newer changes
    // ("zeltennis-cfg apply"), in the order they came.
    std::vector<std::string> newerKeys;
    std::vector<std::string> newerSources;
    // kNotAsExpected: those fields with the values they hold now (nValue; `expected` is what
    // the change wanted to find). The team scores as court -1, field by key below.
    std::vector<CourtSet> moved;
    std::vector<std::string> movedKeys;
};

class ChangeService {
  public:
    // Told of every applied change (any thread that submits; the interface thread in the
    // programs). A listener must return quickly and must not submit or add listeners.
    using Listener = std::function<void(const ChangeNotice&)>;
    // Told once an applied change's ports have been carried out and its save has ended (on the
    // port supervisor's thread): the change, what its ports did, and whether the file now holds
    // it. Not called for a change that was not applied.
    using Settled =
        std::function<void(const AppliedChange& applied, const PortsReport& ports, bool bSaved)>;

    ChangeService(CZelTenConfiguration& live, PortSupervisor& ports);
    ChangeService(const ChangeService&) = delete;
    ChangeService& operator=(const ChangeService&) = delete;

    CZelTenConfiguration& Live() { return m_live; }

    // A copy of the live configuration and its generation, taken together: what a dialog opens
    // with and makes its change from.
    struct Snapshot {
        std::unique_ptr<CZelTenConfiguration> config;
        std::uint64_t nGeneration = 0;
    };
    Snapshot TakeSnapshot() const;
    std::uint64_t GetGeneration() const;
    // The courts and team scores now, under the lock.
    MatchState TakeMatchState() const;

    // Applies the change (see the file comment). `allowedKeys`: fields whose expected value may
    // have moved and are set all the same (the operator said yes to overwriting them).
    ChangeResult Submit(const VenueChange& change, const std::vector<std::string>& allowedKeys = {},
                        Settled settled = {});

    // A kChangedMeanwhile answered: keep what this change sets over the newer changes, or keep
    // the newer fields (they are left out of it). Either is made from the generation of the
    // answer, so a change that comes while the operator decides is asked about again.
    static VenueChange KeepingMine(VenueChange change, const ChangeResult& result);
    static VenueChange KeepingNewer(VenueChange change, const ChangeResult& result);

    int AddListener(Listener listener);
    void RemoveListener(int id);

    // Changes applied since the service was made.
    std::uint64_t GetAppliedCount() const;

  private:
    struct LogEntry {
        std::uint64_t nGeneration = 0;
        std::string strSource;
        std::vector<std::string> keys;
    };
    static constexpr std::size_t kLogEntries = 256;

    MatchState TakeMatchStateLocked() const;

    CZelTenConfiguration& m_live;
    PortSupervisor& m_ports;
    // One change at a time, from taking it to telling the listeners; taken before the live lock.
    std::mutex m_submitMutex;
    // Under the live configuration's lock.
    std::uint64_t m_nGeneration = 0;
    std::deque<LogEntry> m_log;
    std::uint64_t m_nApplied = 0;

    std::mutex m_listenerMutex;  // taken alone; held while the listeners run
    std::vector<std::pair<int, Listener>> m_listeners;
    int m_nNextListener = 1;
};
