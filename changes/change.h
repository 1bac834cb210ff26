#pragma once
// One change of a running venue as its maker builds it: the fields it sets and nothing else,
// the generation of the state it was made from, and who made it. A configuration dialog's OK,
// `zeltennis-cfg apply`, the Display Position editor's OK, a team-score edit, Clear All, undo,
// redo and Restore Backup each build one and hand it to the change service
// (changes/change_service.h); none of them touches the live configuration itself.
//
// Ownership: a plain value; its port records are closed copies (the service's port supervisor
// decides which live records they keep, restart or add).
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "match/court_fields.h"
#include "config/player.h"
#include "config/port_input.h"
#include "config/port_output.h"

class CZelTenConfiguration;

// One field of one court: the value to set, and for undo and redo the value the field must
// still hold (a court message that changed it since is reported, not overwritten unasked).
struct CZelTenCourtSet {
    int nCourt = 0;  // display position index
    ECourtField field = ECourtField::kController;
    int nValue = 0;
    std::optional<int> expected;
    bool operator==(const CZelTenCourtSet&) const = default;
};

struct CZelTenChange {
    // Made on the state as it is when the service takes it (nothing newer can be in between).
    static constexpr std::uint64_t kOnCurrentState = std::numeric_limits<std::uint64_t>::max();

    // Who made it, as the score history names it: "General Options", "zeltennis-cfg apply",
    // "Display Position editor", "main window", "Undo: Clear All", "Restore Backup".
    std::string strSource;
    // The generation of the state the change was made from (CZelTenChangeService::Snapshot).
    std::uint64_t nBaseGeneration = kOnCurrentState;

    // Settings; each unset one is left as it is.
    std::optional<int> numDsplyPositions, maxSetScore, controllerType, scoringSystem;
    std::optional<std::string> homeTeamName, visitorTeamName, homeIndicator, visitorIndicator;
    std::optional<std::vector<CZelTenPortInput>> inputs;
    std::optional<std::vector<CZelTenPortOutput>> outputs;
    std::optional<std::vector<CZelTenPlayer>> players;

    // The match state: court fields (applied after the number of display positions; a court
    // that does not exist then is left out) and the team scores.
    std::vector<CZelTenCourtSet> courts;
    std::optional<int> homeTeamScore, visitorTeamScore;
    std::optional<int> expectedHomeTeamScore, expectedVisitorTeamScore;  // as CZelTenCourtSet

    // The step on the operator window's undo stack ("General Options", "Team Score"); empty: the
    // change is no step of its own (an undo, a redo, a restore). Steps in a row with the same
    // merge id are one step (the team scores, changed with the arrows).
    std::string strUndoText;
    int nUndoMergeId = -1;

    // The keys of the fields it names, in one order: "homeTeamName", "inputs", "dp2.homeGame",
    // "homeTeamScore", ...: what a newer change is compared by.
    std::vector<std::string> Keys() const;
    // Leaves out the fields of these keys.
    void Drop(const std::vector<std::string>& keys);
    bool IsEmpty() const { return Keys().empty(); }
};

// The key of a court field ("dp2.homeGame": display position index 2), and back.
std::string CourtKey(int nCourt, ECourtField field);
bool ParseCourtKey(const std::string& key, int* pCourt, ECourtField* pField);
// A key in the operator's words: "home team name", "the inputs", "home game score of display
// position 3".
std::string DescribeChangeKey(const std::string& key);

// Every court field of every court 0..nCourts-1 set from `records` (missing ones: the defaults),
// for the changes that put whole records in place (Clear All, a restore).
std::vector<CZelTenCourtSet> WholeCourts(const std::vector<CZelTenDsplyPosition>& records);

// The input records as a change compares them: their port, range and type (the controller map is
// live match state, kept by the supervisor for an input that stays).
bool SameInputs(const std::vector<CZelTenPortInput>& a, const std::vector<CZelTenPortInput>& b);
bool SameOutputs(const std::vector<CZelTenPortOutput>& a, const std::vector<CZelTenPortOutput>& b);
bool SamePlayers(const std::vector<CZelTenPlayer>& a, const std::vector<CZelTenPlayer>& b);

std::vector<CZelTenPortInput> InputsOf(const CZelTenConfiguration& c);
std::vector<CZelTenPortOutput> OutputsOf(const CZelTenConfiguration& c);
std::vector<CZelTenPlayer> PlayersOf(const CZelTenConfiguration& c);

// The settings in which `edited` differs from `base`: what a configuration dialog's OK changes
// (its working copy against the copy it opened with) and what `apply` changes (the file against
// the live state). The match state (courts, team scores) is never part of it. Each
// configuration is read under its own lock, one at a time.
CZelTenChange SettingsChange(const CZelTenConfiguration& base, const CZelTenConfiguration& edited);
