#pragma once
// The operator's undo and redo: every applied change that is a step of its own (a dialog's OK,
// `zeltennis-cfg apply`, the editor's OK, a team-score edit, Clear All) becomes a command on the
// main window's undo stack, holding what the change service says the change set, before and
// after (AppliedChange). Undo hands the before values back to the change service as a new
// change, redo the after values, into those fields only, so what court messages changed
// elsewhere stays. A court message that changed one of the command's own fields since is a
// conflict: the window asks before it overwrites (ApplyUnless reports it instead of applying).
//
// Ownership: the main window's QUndoStack owns the commands; a command holds a reference to the
// change service (owned by the engine, which outlives the window and its stack).
#include <QString>
#include <QUndoCommand>
#include <memory>
#include <string>
#include <vector>

#include "changes/change_service.h"

// A field an undo or redo would overwrite although a court message changed it since.
struct CorrectionConflict {
    std::string key;  // VenueChange::Keys form: "dp0.homeGame", "homeTeamScore"
    int nNow = 0;     // what it holds now
};
// "home game score of display position 3", for the operator.
QString DescribeField(const CorrectionConflict& f);
// A field by the name the history gives it ("homeGame", "homeTeamScore"): "home game score".
QString DescribeFieldName(const std::string& field);

class CCorrectionCommand : public QUndoCommand {
  public:
    enum { kTeamScoreId = 1 };  // consecutive team-score edits are one command

    // A change applied already: the first redo (QUndoStack::push) changes nothing.
    CCorrectionCommand(ChangeService& changes, std::shared_ptr<const AppliedChange> applied);

    const VenueChange& UndoChange() const { return m_undo; }
    const VenueChange& RedoChange() const { return m_redo; }

    // Undo (bUndo: the before values) or redo (the after values) through the change service,
    // unless a field no longer holds the value the change (or the last undo) left there and its
    // key is not in `allowedKeys`: then nothing changes and those fields are returned. Empty
    // result: applied (saved, and told to the history as "Undo: " or "Redo: " and the text).
    std::vector<CorrectionConflict> ApplyUnless(bool bUndo,
                                                const std::vector<std::string>& allowedKeys);
    // The stack's next undo() or redo() call only moves its index: ApplyUnless has done the work.
    void SkipNextCall() { m_bSkipNext = true; }

    void undo() override;
    void redo() override;
    int id() const override { return m_nId; }
    bool mergeWith(const QUndoCommand* other) override;

  private:
    ChangeService& m_changes;
    VenueChange m_undo, m_redo;
    int m_nId;
    bool m_bSkipNext = true;
};
