#pragma once
// The Edit menu of the main window: Undo and Redo of the changes to the running venue (Ctrl+Z,
// Ctrl+Shift+Z), named after the command they would undo or redo, over one QUndoStack. Every
// change the change service applies with an undo text becomes a step, the window's own and
// `zeltennis-cfg apply` alike, in the order they were applied, so an undo never reaches past a
// newer change. Before a step overwrites a field that a court message changed since, it asks;
// answered No, nothing changes and the stack stays where it was.
//
// Ownership: a child of the main window, which owns it; it owns the stack (and so the commands)
// and its two actions, and holds a reference to the engine, which outlives the window.
#include <QObject>
#include <QString>

#include "ui/correction_command.h"

class Engine;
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
    CCorrectionMenu(QWidget* window, Engine& engine);

    // Adds Undo and Redo to `menu` and the window (their shortcuts work anywhere in it).
    void AddTo(QMenu* menu);

    // A change applied already (a step when it has an undo text).
    void Record(std::shared_ptr<const AppliedChange> applied);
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
    Engine& m_engine;
    QUndoStack* m_stack;
    QAction* m_actUndo;
    QAction* m_actRedo;
};
