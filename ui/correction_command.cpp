#include "ui/correction_command.h"

#include "ui/qt_text.h"

QString DescribeField(const CorrectionConflict& f) { return ToQt(DescribeChangeKey(f.key)); }

QString DescribeFieldName(const std::string& field) {
    ECourtField f;
    return ToQt(CourtFieldByName(field, &f) ? DescribeCourtField(f) : DescribeChangeKey(field));
}

CCorrectionCommand::CCorrectionCommand(ChangeService& changes,
                                       std::shared_ptr<const AppliedChange> applied)
    : QUndoCommand(ToQt(applied->strUndoText)),
      m_changes(changes),
      m_undo(applied->undo),
      m_redo(applied->redo),
      m_nId(applied->nUndoMergeId == kTeamScoreId ? kTeamScoreId : -1) {}

std::vector<CorrectionConflict> CCorrectionCommand::ApplyUnless(
    bool bUndo, const std::vector<std::string>& allowedKeys) {
    VenueChange change = bUndo ? m_undo : m_redo;
    change.strSource = (bUndo ? "Undo: " : "Redo: ") + text().toStdString();
    // An instruction given now, on the state as it is: not a step of its own.
    change.nBaseGeneration = VenueChange::kOnCurrentState;
    change.strUndoText.clear();
    const ChangeResult r = m_changes.Submit(change, allowedKeys);
    std::vector<CorrectionConflict> conflicts;
    if (r.outcome == ChangeResult::EOutcome::kNotAsExpected)
        for (std::size_t i = 0; i < r.moved.size(); ++i)
            conflicts.push_back({r.movedKeys[i], r.moved[i].nValue});
    return conflicts;
}

void CCorrectionCommand::undo() {
    if (m_bSkipNext) {
        m_bSkipNext = false;
        return;
    }
    ApplyUnless(true, m_undo.Keys());
}

void CCorrectionCommand::redo() {
    if (m_bSkipNext) {
        m_bSkipNext = false;
        return;
    }
    ApplyUnless(false, m_redo.Keys());
}

namespace {
// The later of two team-score steps on one score: undo goes back to before the first, redo on
// to after the second; a score back where it started is no field of the step.
void MergeScore(std::optional<int>& undo, std::optional<int>& undoExpected,
                std::optional<int>& redo, std::optional<int>& redoExpected,
                const std::optional<int>& laterUndoExpected, const std::optional<int>& laterUndo,
                const std::optional<int>& laterRedo) {
    if (!laterRedo) return;
    if (!undo) {
        undo = laterUndo;
        redoExpected = laterUndo;
    }
    redo = laterRedo;
    undoExpected = laterUndoExpected;
    if (undo == redo) {
        undo.reset();
        undoExpected.reset();
        redo.reset();
        redoExpected.reset();
    }
}
}  // namespace

bool CCorrectionCommand::mergeWith(const QUndoCommand* other) {
    if (other->id() != m_nId || m_nId == -1) return false;
    const auto* o = static_cast<const CCorrectionCommand*>(other);
    MergeScore(m_undo.homeTeamScore, m_undo.expectedHomeTeamScore, m_redo.homeTeamScore,
               m_redo.expectedHomeTeamScore, o->m_undo.expectedHomeTeamScore,
               o->m_undo.homeTeamScore, o->m_redo.homeTeamScore);
    MergeScore(m_undo.visitorTeamScore, m_undo.expectedVisitorTeamScore, m_redo.visitorTeamScore,
               m_redo.expectedVisitorTeamScore, o->m_undo.expectedVisitorTeamScore,
               o->m_undo.visitorTeamScore, o->m_redo.visitorTeamScore);
    // Back where it started: the stack drops the command.
    setObsolete(m_redo.IsEmpty());
    return true;
}
