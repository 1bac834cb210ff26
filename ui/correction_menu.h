#pragma once
// The Edit menu of the main window: Undo and Redo of the operator's corrections (Ctrl+Z,
// Ctrl+Shift+Z), named after the command they would undo or redo, over one QUndoStack. Before a
// step overwrites a field that a court message changed since, it asks; answered No, nothing
// changes and the stack stays where it was.
//
// Ownership: a child of the main window, which owns it; it owns the stack (and so the commands)
// and its two actions, and holds a reference to the engine, which outlives the window.
#include <QObject>
#include <QString>

#include "ui/correction_command.h"

class QAction;
class QMenu;
class QUndoStack;
class QWidget;

inline constexpr char kMsgUndoOverwrites[] =
    "Since this correction, a court message has changed %1.\n\n%2 puts back what the correction "
    "%3, and the court's newer score is lost.\n\n\tAre you sure?";

class CCorrectionMenu : public QObject {
    Q_OBJECT
  public:
    CCorrectionMenu(QWidget* window, CZelTenEngine& engine);

    // Adds Undo and Redo to `menu` and the window (their shortcuts work anywhere in it).
    void AddTo(QMenu* menu);

    // A correction made already, from the states right before and right after it; nothing when
    // it changed no field. nId: CCorrectionCommand::kTeamScoreId for the team scores.
    void Record(const QString& text, const CorrectionState& before, const CorrectionState& after,
                int nId = -1);
    // A configuration dialog's OK (named by its title), from the live configuration right
    // before and right after its commit; nothing when the dialog was cancelled (null).
    void RecordDialog(const QString& text, std::shared_ptr<const CZelTenConfiguration> before,
                      std::shared_ptr<const CZelTenConfiguration> after);
    // Forgets every command (after a restore, the fields mean another state).
    void Clear();

    QUndoStack* Stack() const { return m_stack; }
    QAction* UndoAction() const { return m_actUndo; }
    QAction* RedoAction() const { return m_actRedo; }

  public Q_SLOTS:
    // False when nothing was there to do or the operator answered No.
    bool Undo();
    bool Redo();

  private:
    bool Step(bool bUndo);
    void UpdateActions();

    QWidget* m_window;
    CZelTenEngine& m_engine;
    QUndoStack* m_stack;
    QAction* m_actUndo;
    QAction* m_actRedo;
};
