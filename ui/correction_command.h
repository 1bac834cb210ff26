#pragma once
// The one command layer of the operator's corrections (editor OK, team-score edits, Clear All):
// each correction becomes a command on the main window's undo stack that remembers only the
// fields it changed, before and after. Undo puts the before values back and redo the after
// values, into those fields only, so what court messages changed elsewhere stays. A court message
// that changed one of the command's own fields since is a conflict: the window asks before it
// overwrites (ApplyUnless reports it instead of applying).
//
// Ownership: the main window's QUndoStack owns the commands; a command holds a reference to the
// engine (owned by the application, outliving the window and its stack).
#include <QString>
#include <QUndoCommand>
#include <memory>
#include <string>
#include <vector>

#include "match/display_position.h"

class CZelTenEngine;
class CZelTenConfiguration;

// What a correction can change: every court and the two team scores.
struct CorrectionState {
    std::vector<CZelTenDsplyPosition> courts;
    int nHomeTeamScore = 0;
    int nVisitorTeamScore = 0;
};
// A consistent copy, taken under the configuration's lock (the caller may hold it).
CorrectionState TakeCorrectionState(CZelTenConfiguration& config);

// The main window's refresh takes a visitor player whom the player list does not hold off the
// court (number 0); a state taken before that refresh is brought to what it leaves.
void DropUnknownVisitors(CorrectionState& state, CZelTenConfiguration& config);

struct CorrectionField {
    int nCourt = -1;    // display position index; -1 for the team scores
    std::string field;  // the history's field name ("homeGame", "homeTeamScore", ...)
    int nBefore = 0;
    int nAfter = 0;
};
// The fields that differ between two states, courts in index order, then the team scores.
std::vector<CorrectionField> DiffCorrection(const CorrectionState& before,
                                            const CorrectionState& after);
// "home game of court 3", for the operator.
QString DescribeField(const CorrectionField& f);

// The fields a configuration dialog's OK changed on the courts, from the live configuration
// right before and right after its commit: the records of courts it removed (their match state,
// which comes back on undo), and visitor players whom it took off the player list (the main
// window's refresh sets them to 0). Court messages are never among them.
std::vector<CorrectionField> DialogCourtFields(const CZelTenConfiguration& before,
                                               const CZelTenConfiguration& after);

class CCorrectionCommand : public QUndoCommand {
  public:
    enum { kTeamScoreId = 1 };  // consecutive team-score edits are one command

    // A correction that has been made already: the first redo (QUndoStack::push) changes
    // nothing. nId is kTeamScoreId or -1.
    CCorrectionCommand(CZelTenEngine& engine, const QString& text,
                       std::vector<CorrectionField> fields, int nId = -1);

    // A configuration dialog's OK: the settings of the live configuration before and after it
    // (options, names, inputs, outputs, players). Undo commits `before` and redo `after` the way
    // the dialogs do (every port stopped, the settings taken over with the live match state
    // kept, saved, every port opened), before the fields are put back.
    void SetSettings(std::shared_ptr<const CZelTenConfiguration> before,
                     std::shared_ptr<const CZelTenConfiguration> after);

    bool IsEmpty() const { return m_fields.empty() && !m_settingsBefore; }
    const std::vector<CorrectionField>& Fields() const { return m_fields; }

    // Undo (bUndo: the before values) or redo (the after values) under the configuration's lock,
    // unless a field no longer holds the value the correction (or the last redo) left there, or
    // before a redo the value undo left, which means a court message changed it since, and that
    // field (court and name) is not in `allowed`: then nothing changes and those fields are
    // returned with their current values as nBefore/nAfter of the step. Empty result: applied,
    // saved, and told to the engine's listeners and history ("Undo: " or "Redo: " and the text).
    std::vector<CorrectionField> ApplyUnless(bool bUndo,
                                             const std::vector<CorrectionField>& allowed);
    // The stack's next undo() or redo() call only moves its index: ApplyUnless has done the work.
    void SkipNextCall() { m_bSkipNext = true; }

    void undo() override;
    void redo() override;
    int id() const override { return m_nId; }
    bool mergeWith(const QUndoCommand* other) override;

  private:
    // Puts the before (bUndo) or after values into the fields; the caller holds the lock.
    void PutFields(CZelTenConfiguration& config, bool bUndo);

    CZelTenEngine& m_engine;
    std::vector<CorrectionField> m_fields;
    int m_nId;
    bool m_bSkipNext = true;
    std::shared_ptr<const CZelTenConfiguration> m_settingsBefore, m_settingsAfter;
};
