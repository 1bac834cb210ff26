/*
 * Steps through changes that are already in force, kept as commands on a QUndoStack. Record pushes
 * them, Undo and Redo both go through Step, and the stack's signals refresh the two actions. Step
 * lets the command write its values first and moves the stack's index only afterwards, so a
 * refusal leaves both untouched.
 */
#include "ui/correction_menu.h"

#include <QAction>
#include <QMenu>
#include <QUndoStack>
#include <QWidget>

#include "app/engine.h"
#include "ui/message_box.h"

CCorrectionMenu::CCorrectionMenu(QWidget* window, Engine& engine)
    : QObject(window), m_window(window), m_engine(engine), m_stack(new QUndoStack(this)) {
    m_actUndo = new QAction(this);
    m_actUndo->setShortcut(QKeySequence::Undo);
    m_actRedo = new QAction(this);
    // Ctrl+Shift+Z on every platform, whatever the platform's own redo key is.
    m_actRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence::Redo});
    connect(m_actUndo, &QAction::triggered, this, &CCorrectionMenu::Undo);
    connect(m_actRedo, &QAction::triggered, this, &CCorrectionMenu::Redo);
    connect(m_stack, &QUndoStack::indexChanged, this, &CCorrectionMenu::UpdateActions);
    connect(m_stack, &QUndoStack::cleanChanged, this, &CCorrectionMenu::UpdateActions);
    UpdateActions();
}

void CCorrectionMenu::AddTo(QMenu* menu) {
    menu->addAction(m_actUndo);
    menu->addAction(m_actRedo);
    m_window->addAction(m_actUndo);
    m_window->addAction(m_actRedo);
}

void CCorrectionMenu::UpdateActions() {
    const QString undo = m_stack->undoText(), redo = m_stack->redoText();
    m_actUndo->setText(undo.isEmpty() ? "&Undo" : "&Undo " + undo);
    m_actRedo->setText(redo.isEmpty() ? "&Redo" : "&Redo " + redo);
    m_actUndo->setEnabled(m_stack->canUndo());
    m_actRedo->setEnabled(m_stack->canRedo());
}

void CCorrectionMenu::Record(std::shared_ptr<const AppliedChange> applied) {
    if (!applied || applied->strUndoText.empty()) return;
    // push() calls the command's redo() at once, although the change is in force already, and
    // deletes the undone steps above the index.
    m_stack->push(new CCorrectionCommand(m_engine.GetChanges(), std::move(applied)));
    UpdateActions();
}

void CCorrectionMenu::Clear() {
    m_stack->clear();
    UpdateActions();
}

bool CCorrectionMenu::Undo() { return Step(true); }
bool CCorrectionMenu::Redo() { return Step(false); }

bool CCorrectionMenu::Step(bool bUndo) {
    // index() is the next command to redo: with 3 commands and index 2, Undo takes command 1 and
    // Redo command 2. At index 0 Undo gets -1, at index 3 Redo gets 3, and both return false.
    const int at = bUndo ? m_stack->index() - 1 : m_stack->index();
    if (at < 0 || at >= m_stack->count()) return false;
    // Only this menu pushes to the stack, and it pushes correction commands only.
    auto* command = const_cast<CCorrectionCommand*>(
        static_cast<const CCorrectionCommand*>(m_stack->command(at)));
    std::vector<std::string> allowed;
    for (;;) {
        const std::vector<CorrectionConflict> conflicts = command->ApplyUnless(bUndo, allowed);
        if (conflicts.empty()) break;
        // Asked without the configuration's lock: the courts go on scoring meanwhile, and a
        // field that changes during the question is asked about again.
        QStringList fields;
        for (const CorrectionConflict& f : conflicts) {
            fields << DescribeField(f);
            allowed.push_back(f.key);
        }
        // The three-argument arg() fills the places in one pass, so a "%1" inside a field's
        // description is not replaced in turn.
        const QString text =
            QString(kMsgUndoOverwrites)
                .arg(fields.join(", "), bUndo ? "Undo" : "Redo", bUndo ? "changed" : "set");
        if (!AskYesNo(m_window, text, QMessageBox::Warning)) return false;
    }
    // The values are written by now, and the stack's undo() or redo() calls the command once more.
    // Set after the question, so that a refusal leaves no skip pending.
    command->SkipNextCall();
    if (bUndo)
        m_stack->undo();
    else
        m_stack->redo();
    UpdateActions();
    return true;
}
